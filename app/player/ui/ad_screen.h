#pragma once
// The ad networks' screens: a banner as a strip at the top of the window, a full-screen ad as a
// card marked "Ad" over everything with a close button in its corner; neither shows a network's
// placement identifier. While a full-screen ad is up it takes
// all input; its close button closes it through the ad networks.
#include <glm/glm.hpp>

#include "app/player/input.h"
#include "app/player/ui/draw_list.h"
#include "engine/ui/layout.h"

namespace engine {
class World;
}

namespace player {

// Where a banner is drawn on a view of `screen` pixels: a strip across the top (or the foot), as wide
// as a phone banner or the view.
engine::PixelRect bannerStrip(glm::vec2 screen, bool atBottom);

class AdScreen {
public:
    // Stops the networks closing full-screen ads by themselves (a person closes them here).
    void takeOver(engine::World& world);
    void release(engine::World& world);
    void draw(engine::World& world, glm::vec2 screen, DrawList& list);
    // Between frames: true while a full-screen ad is up (the game gets no input then).
    bool handle(engine::World& world, const InputState& input);
    // On a touch screen its words name no keys.
    void setTouchScreen(bool touch) { touchScreen_ = touch; }
    // Where the last drawn frame put the close button.
    const engine::PixelRect& closeButton() const { return close_; }

private:
    engine::PixelRect close_;
    bool fullScreen_ = false;
    bool touchScreen_ = false;
};

} // namespace player
