// The page's canvas. Sections: the context and its size, the events, the input between frames.
#include "app/web/canvas.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

namespace web {
namespace {

constexpr const char* kCanvas = "#canvas";

// The html5 calls take plain functions, so the Canvas comes in through user.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* canvas = static_cast<Canvas*>(user);
    const bool down = type == EMSCRIPTEN_EVENT_TOUCHSTART;
    const bool up = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event also lists fingers that did nothing. Without this skip, lifting one finger
        // would release the others, as down and up hold for the whole event.
        if (!t.isChanged) continue;
        canvas->touch(t.identifier, static_cast<float>(t.targetX), static_cast<float>(t.targetY), down, up);
    }
    return EM_TRUE; // no scrolling, zooming or mouse events made up from the fingers
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    // Only the main button presses and releases; moves pass whatever the button field says.
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const int change = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? 1 : type == EMSCRIPTEN_EVENT_MOUSEUP ? -1 : 0;
    static_cast<Canvas*>(user)->mouse(static_cast<float>(e->targetX), static_cast<float>(e->targetY), change);
    return change == 1 ? EM_TRUE : EM_FALSE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    // A held key repeats its keydown. Passing that on would set actionPressed or closePressed
    // again though nobody pressed anew.
    if (e->repeat && type == EMSCRIPTEN_EVENT_KEYDOWN) return EM_TRUE;
    // code names the key's place on the keyboard, not its letter, so the walking keys stay
    // together on other layouts.
    static_cast<Canvas*>(user)->key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_FALSE;
}

} // namespace

// ---- the context and its size --------------------------------------------------------------------

bool Canvas::open(float resolutionScale, std::string& error) {
    // Sized first, the drawing buffer is made once, at its size.
    fit(resolutionScale);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_FALSE; // as on the desktop; the UI smooths its own edges
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    // The drawing uses WebGL 2 alone; turning on each of the browser's extensions cost tens of
    // milliseconds before the first frame.
    attributes.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "this browser has no WebGL 2";
        return false;
    }
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, onMouse);
    // A button let go outside the canvas still ends the press.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
    return true;
}

player::Surface Canvas::fit(float resolutionScale) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
    ratio_ = std::clamp(emscripten_get_device_pixel_ratio() * resolutionScale, 0.5, 4.0);
    const int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio_)));
    const int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio_)));
    if (width != surface_.width || height != surface_.height) {
        emscripten_set_canvas_element_size(kCanvas, width, height);
        surface_ = {width, height};
    }
    return surface_;
}

// Uses the ratio of the last fit(), the one the current buffer was sized with.
glm::vec2 Canvas::toPixels(float cssX, float cssY) const {
    return glm::vec2{cssX, cssY} * static_cast<float>(ratio_);
}

// ---- the events ----------------------------------------------------------------------------------

void Canvas::touch(long id, float cssX, float cssY, bool down, bool up) {
    auto& in = pending_;
    player::Touch* finger = nullptr;
    for (std::size_t i = 0; i < in.touchCount; ++i)
        if (in.touches[i].id == id) finger = &in.touches[i];
    if (down && !finger) {
        // With the table full a new finger is dropped; its later moves and release find no entry
        // and are ignored below.
        if (in.touchCount >= player::InputState::kMaxTouches) return;
        in.touches[in.touchCount++] = {id, toPixels(cssX, cssY), true, false};
        return;
    }
    if (!finger) return;
    finger->at = toPixels(cssX, cssY);
    // The entry stays until take(), so a tap that begins and ends between two frames still shows
    // up, both pressed and released.
    if (up) finger->released = true;
}

void Canvas::mouse(float cssX, float cssY, int change) {
    auto& in = pending_;
    const glm::vec2 at = toPixels(cssX, cssY);
    if (change == 1) {
        in.pointerDown = in.pointerPressed = true;
    } else if (change == -1) {
        // Releases come from the whole window; one whose press did not start on the canvas is
        // ignored.
        if (!in.pointerDown) return;
        in.pointerDown = false;
        in.pointerReleased = true;
    }
    // A press is placed where it happened, even when the pointer moves on before the frame.
    if (!(in.pointerPressed && change == 0)) in.pointer = at;
}

void Canvas::key(const std::string& code, bool down) {
    if (down) {
        held_.insert(code);
        // The two flags stay set until take(), even if the key is up again by then.
        if (code == "Escape") pending_.closePressed = true;
        if (code == "Space" || code == "Enter" || code == "NumpadEnter") pending_.actionPressed = true;
    } else {
        held_.erase(code);
    }
    auto heldAny = [&](const char* a, const char* b) { return held_.count(a) || held_.count(b); };
    // Worked out anew from the held keys: D with A gives 0, D with the right arrow still 1, and
    // letting go of one of those two keeps 1. Up is positive, and a diagonal is (1, 1), not
    // shortened.
    pending_.keyStick = {
        static_cast<float>(heldAny("KeyD", "ArrowRight")) - static_cast<float>(heldAny("KeyA", "ArrowLeft")),
        static_cast<float>(heldAny("KeyW", "ArrowUp")) - static_cast<float>(heldAny("KeyS", "ArrowDown"))};
}

// ---- the input between frames --------------------------------------------------------------------

player::InputState Canvas::take() {
    // Copied before the clearing below, so the caller sees the presses and releases. What lasts,
    // such as pointerDown and keyStick, carries over in pending_.
    const player::InputState now = pending_;
    auto& in = pending_;
    in.pointerPressed = in.pointerReleased = false;
    in.actionPressed = in.closePressed = false;
    // Fingers that came up are gone from the next frame; the others are no longer new.
    std::size_t kept = 0;
    // Closes the gaps in place; kept never passes i, so no unread entry is overwritten. With the
    // first of two fingers released, the second moves to slot 0 and the count becomes 1.
    for (std::size_t i = 0; i < in.touchCount; ++i) {
        if (in.touches[i].released) continue;
        in.touches[kept] = in.touches[i];
        in.touches[kept].pressed = false;
        ++kept;
    }
    in.touchCount = kept;
    return now;
}

} // namespace web
