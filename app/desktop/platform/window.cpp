/*
 * Owns the SDL window, its OpenGL context and the ImGui back ends, and turns SDL's events into the
 * player's input state. open() must succeed before the other members that use the window are
 * called. A frame then runs poll, beginUi, the caller's drawing, endUi and present. Positions are
 * handed over in drawable pixels, whatever units SDL reports them in. The destructor also cleans
 * up after an open() that stopped halfway.
 */
#include "app/desktop/platform/window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

namespace desktop {

// Goes in the reverse order of open(), because the ImGui back end still needs the GL context to
// free its objects. Each step tests how far open() got.
Window::~Window() {
    if (imgui_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::open(const std::string& title, int width, int height, bool vsync, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("no window: ") + SDL_GetError();
        // Video is shut down here because the destructor, finding neither a window nor a context,
        // will not do it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        // The window is left in place; the destructor destroys it and shuts video down.
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Keeps ImGui from saving window positions to a settings file.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // Set last, so the destructor shuts ImGui down only after the whole setup has run.
    imgui_ = true;
    return true;
}

void Window::poll(player::InputState& input) {
    // These describe a single poll and start afresh each time. pointerDown and quit are not reset,
    // so they last across polls.
    input.pointerPressed = input.pointerReleased = false;
    input.lookDrag = glm::vec2{0.0f};
    input.actionPressed = input.inspectorToggled = input.closePressed = false;
    // Fingers that came up last time are gone; the others are no longer new.
    std::size_t kept = 0;
    // Packs the surviving touches to the front. With a released finger in slot 0 and a held one in
    // slot 1, the held one moves to slot 0 and touchCount drops from 2 to 1. A released touch has
    // thus been visible for exactly one poll.
    for (std::size_t i = 0; i < input.touchCount; ++i) {
        if (input.touches[i].released) continue;
        input.touches[kept] = input.touches[i];
        input.touches[kept].pressed = false;
        ++kept;
    }
    input.touchCount = kept;
    auto finger = [&](const SDL_TouchFingerEvent& f) -> player::Touch* {
        for (std::size_t i = 0; i < input.touchCount; ++i)
            if (input.touches[i].id == static_cast<long>(f.fingerId)) return &input.touches[i];
        return nullptr;
    };
    auto fingerAt = [&](const SDL_TouchFingerEvent& f) {
        // SDL gives finger positions as fractions of the window, so 0.5 across a 2560-pixel
        // drawable is 1280. They are pixels already and must not go through `scale` below.
        return glm::vec2{f.x * static_cast<float>(width_), f.y * static_cast<float>(height_)};
    };
    glm::vec2 pressedAt{-1.0f};
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
        case SDL_QUIT:
            input.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) input.quit = true;
            break;
        case SDL_FINGERDOWN:
            // A finger beyond kMaxTouches is dropped; its later motion and release then find no
            // entry and are ignored.
            if (input.touchCount < player::InputState::kMaxTouches && !finger(e.tfinger))
                input.touches[input.touchCount++] = {static_cast<long>(e.tfinger.fingerId),
                                                     fingerAt(e.tfinger), true, false};
            break;
        case SDL_FINGERMOTION:
            if (player::Touch* t = finger(e.tfinger)) t->at = fingerAt(e.tfinger);
            break;
        case SDL_FINGERUP:
            if (player::Touch* t = finger(e.tfinger)) {
                t->at = fingerAt(e.tfinger);
                t->released = true;
            }
            break;
        // Mouse events that SDL makes up from fingers are left out: the fingers come on their own.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            pressedAt = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            input.pointerDown = input.pointerPressed = true;
            break;
        case SDL_MOUSEMOTION:
            // Looking around is a drag with the right button held. Motions within one poll add up:
            // (3, 0) and (2, 1) give (5, 1).
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_RMASK))
                input.lookDrag +=
                    glm::vec2{static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)};
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
            input.pointerDown = false;
            input.pointerReleased = true;
            break;
        case SDL_KEYDOWN:
            // Skips the system's key repeat, so holding a key counts as one press.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F1) input.inspectorToggled = true;
            if (e.key.keysym.sym == SDLK_ESCAPE) input.closePressed = true;
            if (e.key.keysym.sym == SDLK_SPACE || e.key.keysym.sym == SDLK_RETURN ||
                e.key.keysym.sym == SDLK_KP_ENTER)
                input.actionPressed = true;
            break;
        default:
            break;
        }
    }
    // Window coordinates are in points; the drawable may have more pixels (high-density screens).
    int pointsW = 0, pointsH = 0;
    SDL_GetWindowSize(window_, &pointsW, &pointsH);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    // For example, 1280 points over 2560 pixels give 2, and a mouse at 100 is reported at 200. A
    // zero size leaves the scale at 1 and avoids dividing by zero.
    glm::vec2 scale{1.0f};
    if (pointsW > 0 && pointsH > 0)
        scale = {static_cast<float>(width_) / static_cast<float>(pointsW),
                 static_cast<float>(height_) / static_cast<float>(pointsH)};
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    // A press is placed where it happened, even when the pointer has moved on since.
    input.pointer =
        (input.pointerPressed ? pressedAt : glm::vec2{static_cast<float>(x), static_cast<float>(y)}) * scale;

    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    auto held = [&](SDL_Scancode a, SDL_Scancode b) { return keys[a] || keys[b]; };
    // Opposite keys cancel out: D alone gives 1, A alone -1 and both 0. A diagonal gives (1, 1),
    // which is longer than 1.
    input.keyStick = {static_cast<float>(held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT)) -
                          static_cast<float>(held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT)),
                      static_cast<float>(held(SDL_SCANCODE_W, SDL_SCANCODE_UP)) -
                          static_cast<float>(held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN))};
    input.lookKeys = static_cast<float>(keys[SDL_SCANCODE_E]) - static_cast<float>(keys[SDL_SCANCODE_Q]);
    input.lookDrag *= scale;
    const ImGuiIO& io = ImGui::GetIO();
    // These only tell the caller that ImGui wants the input; the fields above are filled in all
    // the same.
    input.uiWantsPointer = io.WantCaptureMouse;
    input.uiWantsKeyboard = io.WantCaptureKeyboard;
}

void Window::beginUi() {
    // The back ends go first because ImGui::NewFrame uses the display size and input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void Window::endUi() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Window::present() {
    SDL_GL_SwapWindow(window_);
}

double Window::now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void Window::sleep(double seconds) {
    // Cut to whole milliseconds: 0.0025 s waits 2 ms. Zero or negative times return at once, which
    // also keeps a negative value out of the unsigned conversion.
    if (seconds > 0) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
}

bool desktopAvailable() {
    // SDL counts subsystem starts, so this pair leaves an already open window's video running. No
    // context is tried here, so a lack of OpenGL 3.3 shows up only in Window::open.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

} // namespace desktop
