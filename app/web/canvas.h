#pragma once
// The page's canvas: a WebGL 2 context on it, its size kept at the CSS size times the device pixel
// ratio, and the html5 events on it (several fingers at once, the mouse, the keys) gathered into
// the player's InputState between frames.
#include <set>
#include <string>

#include "app/player/game_view.h"
#include "app/player/input.h"

namespace web {

class Canvas {
public:
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Fits the canvas (as `fit` does), then makes the WebGL 2 context current and starts taking
    // events; false with the reason.
    bool open(float resolutionScale, std::string& error);
    // Fits the drawing buffer to the canvas's size on the page times the device's pixel ratio and
    // `resolutionScale` (the graphics quality's: fewer pixels for a slow phone); the surface to draw on.
    player::Surface fit(float resolutionScale = 1.0f);
    // What the hands did since the last call (in drawing-buffer pixels, y down).
    player::InputState take();

    // The event handlers' side.
    void touch(long id, float cssX, float cssY, bool down, bool up);
    void mouse(float cssX, float cssY, int change); // change: 1 pressed, -1 released, 0 moved
    void key(const std::string& code, bool down);

private:
    glm::vec2 toPixels(float cssX, float cssY) const;

    player::InputState pending_;
    std::set<std::string> held_;
    double ratio_ = 1.0;
    player::Surface surface_;
};

} // namespace web
