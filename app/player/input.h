#pragma once
// What the player's hands did since the last frame, in a form that does not know the platform: the
// platform layer (platform/window.cpp) fills it from its events; the UI overlay and the player read it.
#include <array>

#include <glm/glm.hpp>

namespace player {

// A finger on a touch screen, from the frame it went down to the frame it came up (both included).
struct Touch {
    long id = 0;
    glm::vec2 at{0.0f};    // window pixels, y down
    bool pressed = false;  // went down since the last frame
    bool released = false; // came up since the last frame
};

struct InputState {
    // The mouse pointer in window pixels, y down.
    glm::vec2 pointer{0.0f};
    bool pointerDown = false;     // held now
    bool pointerPressed = false;  // went down since the last frame
    bool pointerReleased = false; // went up since the last frame
    // Fingers on a touch screen (the mouse above is the mouse only).
    static constexpr std::size_t kMaxTouches = 10;
    std::array<Touch, kMaxTouches> touches{};
    std::size_t touchCount = 0;
    // The direction keys (WASD and arrows) as a stick: x right, y forward, each -1..1.
    glm::vec2 keyStick{0.0f};
    // Turning the view: pixels the pointer moved with the right button held since the last frame,
    // and the turn keys (E right, Q left) as -1..1.
    glm::vec2 lookDrag{0.0f};
    float lookKeys = 0.0f;
    bool actionPressed = false;    // space or Enter went down
    bool inspectorToggled = false; // F1 went down
    bool closePressed = false;     // Escape went down
    bool quit = false;             // the window was closed
    // The inspector's window is under the pointer / has the keyboard: the game does not get them.
    bool uiWantsPointer = false;
    bool uiWantsKeyboard = false;
};

} // namespace player
