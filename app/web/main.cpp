// The browser build's entry: the page (page/page.js) reads the stored data folder back, turns the
// URL's parameters into the runner's options and calls main with them. Then the game runs on the
// browser's frames: drawn on the canvas in real time, or with `--headless` on the virtual clock as
// fast as it goes, nothing drawn. The output is the headless runner's, line by line, then `exit N`.
// Sections: the page's game, frames, setting up, the exported functions.
#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/player/audio/mixer.h"
#include "app/player/frame_pacer.h"
#include "app/player/game_view.h"
#include "app/runner/command_line.h"
#include "app/runner/expr.h"
#include "app/runner/value_text.h"
#include "app/session.h"
#include "app/web/canvas.h"
#include "app/web/held_sound.h"
#include "app/web/page.h"
#include "engine/ads/networks.h"
#include "engine/core/log.h"
#include "engine/services/paths.h"
#include "engine/services/settings.h"
#include "engine/ui/layout.h"
#include "frontend/end_screen.h"

namespace {

using namespace game::runner;

// ---- the page's game -----------------------------------------------------------------------------

struct PageGame {
    web::LineBuffer lines;
    std::ostream out{&lines};
    std::ostream err{&lines};
    std::unique_ptr<game::Session> session;
    bool headless = false;
    std::unique_ptr<web::Canvas> canvas;
    std::unique_ptr<player::GameView> view;
    player::Mixer* mixer = nullptr;      // the world's audio backend's, when there is sound
    web::HeldSound* heldSound = nullptr; // that backend until the first frame is shown
    std::vector<float> sound;            // the last block pulled for the page
    std::vector<float> frameMicros;      // how long each world frame took (its update, no drawing)
    std::optional<player::FramePacer> pacer;
    bool drawn = false;
    bool ended = false;
    bool laterScenes = false;  // the scenes after the first are still to be checked
    player::FrameStats mostGl; // the most any drawn frame asked of GL
};

// The page holds one game for as long as it is open; the exported functions reach it here.
PageGame* page = nullptr;

void end(PageGame& p, int code) {
    p.ended = true;
    p.out.flush();
    p.lines.letGo();
    emscripten_cancel_main_loop();
    web::endRun(code);
}

// No picture can be drawn (no WebGL 2, no font): the desktop's exit code for no window.
int failed(PageGame& p, const std::string& error) {
    web::showMessage(error);
    p.err << "error: " << error << "\n";
    end(p, 4);
    return 4;
}

int notStarted(PageGame& p, const game::SessionFailure& failure) {
    const std::string message = printableText(failure.message);
    web::showMessage(message);
    p.err << message << "\n";
    end(p, failure.code);
    return failure.code;
}

int usageError(PageGame& p, const std::string& message) {
    return notStarted(p, {kExitUsage, "studentday: " + message});
}

// ---- frames --------------------------------------------------------------------------------------

// One frame of the world, after the session's steps before it, drawn when `drawn` says so. False
// once the run is over.
bool runFrame(PageGame& p, bool drawn) {
    engine::World& world = p.session->world();
    if (!p.session->betweenFrames()) {
        if (!p.session->runner()) web::showMessage("The game has ended.");
        end(p, p.session->exitCode());
        return false;
    }
    double drawing = 0.0; // ms, left out of the frame's own time
    const std::function<void()> draw = [&] {
        const double started = emscripten_get_now();
        p.view->draw(world, p.canvas->fit(world.settings().resolutionScale()));
        const player::FrameStats& gl = p.view->frameStats();
        p.mostGl.drawCalls = std::max(p.mostGl.drawCalls, gl.drawCalls);
        p.mostGl.triangles = std::max(p.mostGl.triangles, gl.triangles);
        p.mostGl.stateChanges = std::max(p.mostGl.stateChanges, gl.stateChanges);
        if (!p.drawn) web::drawn();
        p.drawn = true;
        drawing = emscripten_get_now() - started;
    };
    const double started = emscripten_get_now();
    world.runFrame(drawn ? draw : std::function<void()>());
    p.frameMicros.push_back(static_cast<float>((emscripten_get_now() - started - drawing) * 1000.0));
    return true;
}

// Headless: frames back to back for a slice of wall time, then the browser gets its turn.
void headlessTick(void* user) {
    auto& p = *static_cast<PageGame*>(user);
    const double until = emscripten_get_now() + 30.0;
    while (!p.ended && emscripten_get_now() < until)
        for (int i = 0; i < 64 && !p.ended; ++i) runFrame(p, false);
}

// A person's page checks the later scenes once the first frame is on the screen, before any input
// or further frame; the lines of the launch wait for it. A failure ends the run as it would have
// before the launch: only the message and the exit code, in silence, the canvas hidden.
bool laterScenesFine(PageGame& p) {
    if (!p.laterScenes || !p.drawn) return true;
    p.laterScenes = false;
    const std::string error = p.session->game().checkLaterScenes();
    if (error.empty()) {
        p.lines.letGo();
        return true;
    }
    p.lines.drop();
    p.mixer = nullptr;
    web::hideCanvas();
    notStarted(p, {kExitUsage, "studentday: " + error});
    return false;
}

// Drawn: the world's frames that real time has made due (a few at most), the last one drawn.
void drawnTick(void* user) {
    auto& p = *static_cast<PageGame*>(user);
    if (!laterScenesFine(p)) return;
    if (p.drawn && p.heldSound) std::exchange(p.heldSound, nullptr)->letGo();
    p.view->handle(p.session->world(), p.canvas->take());
    const int due = p.pacer->due(emscripten_get_now() / 1000.0);
    for (int i = 0; i < due; ++i)
        if (!runFrame(p, i + 1 == due)) return;
}

// ---- setting up ----------------------------------------------------------------------------------

int start(PageGame& p, const std::vector<std::string>& args) {
    auto parsed = parseCommandLine(args);
    if (auto* message = std::get_if<std::string>(&parsed)) return usageError(p, *message);
    AppOptions options = std::get<AppOptions>(std::move(parsed));
    if (!options.rest.empty()) return usageError(p, "unknown option '" + options.rest.front() + "'");
    if (options.hasDesktopQuery) return usageError(p, "the page has no desktop player");
    p.headless = options.headless;
    // A person's first frame waits only for the first scene's check (a run of the runner keeps the
    // whole check first: its lines come after it).
    const bool person = !options.headless && !options.autoplay && !options.script;

    auto prepared = game::Session::prepare(options, {p.out, p.err}, person);
    if (auto* failure = std::get_if<game::SessionFailure>(&prepared)) return notStarted(p, *failure);
    p.session = std::move(std::get<std::unique_ptr<game::Session>>(prepared));
    if (person) p.lines.hold();
    engine::World& world = p.session->world();
    engine::setDataWrittenHook([](const std::filesystem::path&) { web::syncData(); });
    world.settings().setStartingQuality(web::startingQuality());

    // Taps and screen places are measured on the canvas (headless, on the runner's own view).
    int viewWidth = options.viewWidth, viewHeight = options.viewHeight;
    if (!p.headless) {
        p.canvas = std::make_unique<web::Canvas>();
        std::string error;
        const float scale = world.settings().resolutionScale();
        if (!p.canvas->open(scale, error)) return failed(p, error);
        const player::Surface surface = p.canvas->fit(scale);
        viewWidth = surface.width;
        viewHeight = surface.height;
    }
    // The view and the sound are there before the first scene starts its music.
    if (p.canvas) {
        p.view = std::make_unique<player::GameView>();
        std::string error;
        if (!p.view->init(engine::resourceFolder(), error)) return failed(p, error);
        p.view->setTouchScreen(web::touchScreen());
        if (const int rate = web::audioRate(); rate > 0) {
            auto sound = std::make_unique<web::HeldSound>(std::make_unique<player::Mixer>(rate));
            p.mixer = &sound->mixer();
            p.heldSound = sound.get();
            world.audio().setBackend(std::move(sound));
        }
    }
    if (auto failure = p.session->start(viewWidth, viewHeight)) return notStarted(p, *failure);
    // A person closes full-screen ads; a scenario or the autopilot keeps the runner's own rule.
    if (p.view && !p.session->runner()) p.view->takeOverAds(world);
    // A page cannot close itself: a person leaving the game is shown its end screen.
    if (!p.session->runner()) world.setQuitHandler([&world] { return game::EndScreen::show(world); });
    p.laterScenes = person;
    p.pacer.emplace(world.frameStep(), emscripten_get_now() / 1000.0);
    web::running();
    if (p.headless) {
        emscripten_set_main_loop_arg(headlessTick, &p, 0, false);
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    } else {
        emscripten_set_main_loop_arg(drawnTick, &p, 0, false);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    page = new PageGame();
    return start(*page, std::vector<std::string>(argv + 1, argv + argc));
}

// ---- the exported functions ----------------------------------------------------------------------

// window.studentday.eval: an expression's value as `print` shows it, or "error: WHY".
extern "C" EMSCRIPTEN_KEEPALIVE const char* studentday_eval(const char* text) {
    static std::string result;
    if (!page || !page->session) return (result = "error: the game is not running").c_str();
    const std::string_view written(text);
    const ExprParse parsed = parseExpr(written);
    if (!parsed.expr || parsed.length != written.size())
        return (result = "error: " + (parsed.error.empty() ? "not one expression" : parsed.error)).c_str();
    if (std::string why = checkExpr(*parsed.expr, page->session->registry()); !why.empty())
        return (result = "error: " + why).c_str();
    try {
        engine::UiView view; // the canvas, as drawn; headless, the runner's view
        if (page->canvas) {
            const player::Surface surface =
                page->canvas->fit(page->session->world().settings().resolutionScale());
            view.size = {static_cast<float>(surface.width), static_cast<float>(surface.height)};
        }
        result = formatValue(evaluate(*parsed.expr, page->session->world(), page->session->registry(), view));
    } catch (const EvalError& e) {
        result = "error: " + e.message;
    }
    return result.c_str();
}

// window.studentday.adClose: where the full-screen ad's close button is drawn, `(x, y, w, h)` in
// canvas pixels as `.screenRect` gives them, or `none` when no full-screen ad is drawn.
extern "C" EMSCRIPTEN_KEEPALIVE const char* studentday_ad_close() {
    static std::string result;
    result = "none";
    if (page && page->view && page->session && page->session->world().adNetworks().fullScreenOnScreen()) {
        const engine::PixelRect& r = page->view->adScreen().closeButton();
        if (r.size().x > 0) result = formatValue(glm::vec4{r.min.x, r.min.y, r.size().x, r.size().y});
    }
    return result.c_str();
}

// window.studentday.frameMean: the mean time in microseconds of the last `count` world frames' work
// (the update, without drawing), for scripts/bench; 0 before any. A mean, not a median: a page's
// clock may be coarser than one frame, and its rounding evens out over many.
extern "C" EMSCRIPTEN_KEEPALIVE double studentday_frame_mean(int count) {
    if (!page || page->frameMicros.empty() || count <= 0) return 0.0;
    const auto& all = page->frameMicros;
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(count), all.size());
    double sum = 0.0;
    for (auto it = all.end() - static_cast<std::ptrdiff_t>(n); it != all.end(); ++it) sum += *it;
    return sum / static_cast<double>(n);
}

// window.studentday.renderStats: what the last drawn frame asked of WebGL, and the most any drawn
// frame asked, as JSON: {"drawCalls", "triangles", "stateChanges", "most": {the same}}; null before
// a frame is drawn.
extern "C" EMSCRIPTEN_KEEPALIVE const char* studentday_render_stats() {
    static std::string result;
    if (!page || !page->view || !page->drawn) return (result = "null").c_str();
    const auto json = [](const player::FrameStats& s) {
        return "{\"drawCalls\":" + std::to_string(s.drawCalls) +
               ",\"triangles\":" + std::to_string(s.triangles) +
               ",\"stateChanges\":" + std::to_string(s.stateChanges);
    };
    result = json(page->view->frameStats()) + ",\"most\":" + json(page->mostGl) + "}}";
    return result.c_str();
}

// The page's audio callback: `frames` stereo frames of the mix, interleaved.
extern "C" EMSCRIPTEN_KEEPALIVE const float* studentday_audio_pull(int frames) {
    if (!page || !page->mixer || frames <= 0 || frames > 16384) return nullptr;
    page->sound.resize(static_cast<std::size_t>(frames) * 2);
    page->mixer->pull(page->sound.data(), static_cast<std::size_t>(frames));
    return page->sound.data();
}
