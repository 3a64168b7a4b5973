#pragma once
// The platform window: an SDL2 window with an OpenGL 3.3 core context, Dear ImGui's SDL2 and
// OpenGL 3 back ends, and the translation of SDL's events into a player::InputState. Nothing outside
// platform/ includes SDL.
#include <string>

#include "app/player/input.h"

struct SDL_Window;

namespace desktop {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window (hidden ones still render, for screenshots); false with the reason in `error`.
    bool open(const std::string& title, int width, int height, bool vsync, std::string& error);
    // Reads every pending event; `input` keeps what is held and resets what happened once.
    void poll(player::InputState& input);
    // Starts an ImGui frame; the caller then builds its windows and draw lists.
    void beginUi();
    // Renders ImGui's draw data over what is on the back buffer.
    void endUi();
    void present();
    int width() const { return width_; }
    int height() const { return height_; }
    // Seconds since an arbitrary start, for pacing.
    static double now();
    static void sleep(double seconds);

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool imgui_ = false;
    int width_ = 0, height_ = 0;
};

// True when a window can be opened here (a display is reachable and SDL's video starts).
bool desktopAvailable();

} // namespace desktop
