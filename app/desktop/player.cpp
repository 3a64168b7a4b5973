// The desktop player's loop. Sections: options, the frame (input, world, drawing), the run.
#include "app/desktop/desktop.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "app/desktop/platform/audio.h"
#include "app/desktop/platform/window.h"
#include "app/desktop/render/screenshot.h"
#include "app/desktop/ui/inspector.h"
#include "app/player/frame_pacer.h"
#include "app/player/game_view.h"
#include "app/player/scene_walk.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/audio.h"
#include "engine/media/audio_source.h"
#include "engine/services/device.h"
#include "engine/services/paths.h"

namespace desktop {
namespace {

// Accepts the text only if all of it is one number: "12" passes, while "12a", " 12", "+12" and an
// empty text fail, as does a value too big for int. After "12a" `out` already holds 12, so callers
// must go by the result.
bool readInt(std::string_view text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

// ---- options -------------------------------------------------------------------------------------

std::string parseOptions(std::vector<std::string>& args, Options& options) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the current option and moves i past it, so the loop does not
        // read the value as an option. Returns false when the option came last.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--no-vsync") {
            options.vsync = false;
        } else if (a == "--stats") {
            options.stats = true;
        } else if (a == "--inspector") {
            options.inspector = true;
        } else if (a == "--screenshot") {
            // An empty name is refused because an empty options.screenshot means that no picture
            // was asked for.
            if (!value(v) || v.empty()) return "--screenshot needs a file name";
            options.screenshot = v;
            options.fast = true;
        } else if (a == "--frames") {
            // Zero is refused because it is the stored default, which stands for a run without a
            // limit.
            if (!value(v) || !readInt(v, options.frames) || options.frames < 1)
                return "--frames needs a whole number of frames, at least 1";
        } else if (a == "--size") {
            const bool given = value(v);
            // For "1280x720" the x is at 4, giving "1280" and "720". A second x, as in
            // "1280x720x2", leaves text that readInt rejects.
            const auto at = v.find('x');
            if (!given || at == std::string::npos ||
                !readInt(std::string_view(v).substr(0, at), options.width) ||
                !readInt(std::string_view(v).substr(at + 1), options.height) || options.width < 64 ||
                options.height < 64 || options.width > 8192 || options.height > 8192)
                return "--size needs WIDTHxHEIGHT, each 64 to 8192";
        } else {
            rest.push_back(a);
        }
    }
    // Checked after the loop, so --frames may come before or after --screenshot.
    if (!options.screenshot.empty() && options.frames == 0) return "--screenshot needs --frames N";
    // Reached only on success. After a usage error args is untouched, though options may already
    // hold some of the values.
    args = std::move(rest);
    return {};
}

bool available() {
    return desktopAvailable();
}

// ---- the run -------------------------------------------------------------------------------------

int run(engine::World& world, const engine::Registry& registry, const Options& options,
        const BetweenFrames& between) {
    // Declared before the view and the inspector, so it is destroyed after them and they never
    // outlive the window that holds the OpenGL context.
    Window window;
    std::string error;
    // Vsync is turned off for a fast run, or each present would wait for the display.
    if (!window.open("Student Day", options.width, options.height, options.vsync && !options.fast, error)) {
        engine::log().error(error);
        return 4;
    }
    player::GameView view;
    if (!view.init(engine::resourceFolder(), error)) {
        engine::log().error(error);
        return 4;
    }
    Inspector inspector(registry);
    if (options.inspector) inspector.toggle();
    // A save that fails is told on the screen, not only in the log.
    engine::setDataNotWrittenHook(
        [&view](const std::filesystem::path& file, const std::string& why) { view.saveFailed(file, why); });
    engine::setDataWrittenHook([&view](const std::filesystem::path& file) { view.saved(file); });

    if (auto card = openSoundCard(error)) {
        // The app launched its first scene before the window opened: what that scene started to
        // play (the music) starts again, now on the sound card.
        std::vector<engine::Ref<engine::AudioSource>> playing;
        // The list has to be gathered before the backend is changed. It holds handles, and each is
        // tested again before play() is called.
        player::walkActive(world, [&](engine::SceneObject& o) {
            for (auto* source : o.getAll<engine::AudioSource>())
                if (source->isPlaying()) playing.emplace_back(source);
        });
        world.audio().setBackend(std::move(card));
        for (auto& source : playing)
            if (auto* s = source.get()) s->play();
    } else {
        engine::log().warning("no sound: " + error);
    }
    world.device().setOpener(engine::xdgOpen);
    // A person closes full-screen ads; a scenario or the autopilot keeps the runner's own rule.
    if (!between) view.takeOverAds(world);

    int shotStatus = 0;
    long rendered = 0;
    bool shot = false;
    // What the drawn frames asked of GL, for --stats: the sums and the most of one frame.
    player::FrameStats glTotal, glMost;
    // Draws the game first and the inspector over it, but does not present: the picture stays on
    // the back buffer, where a screenshot can still be taken.
    auto draw = [&] {
        view.draw(world, {window.width(), window.height()});
        const player::FrameStats& s = view.frameStats();
        glTotal.drawCalls += s.drawCalls;
        glTotal.triangles += s.triangles;
        glTotal.stateChanges += s.stateChanges;
        glMost.drawCalls = std::max(glMost.drawCalls, s.drawCalls);
        glMost.triangles = std::max(glMost.triangles, s.triangles);
        glMost.stateChanges = std::max(glMost.stateChanges, s.stateChanges);
        window.beginUi();
        inspector.draw(world);
        window.endUi();
        ++rendered;
    };
    auto screenshot = [&] {
        shot = true;
        std::string why;
        if (!writeScreenshot(options.screenshot, window.width(), window.height(), why)) {
            engine::log().error(why);
            shotStatus = 5;
        }
    };
    const std::function<void()> drawFrame = [&] {
        draw();
        // `rendered` has just been raised by draw(), so with --frames 3 the picture is taken right
        // after the third drawing.
        if (!options.screenshot.empty() && rendered == options.frames) screenshot();
    };
    // An empty function tells runFrame that this frame needs no drawing.
    const std::function<void()> noPicture;
    player::InputState input;
    player::FramePacer pacer(world.frameStep(), Window::now());
    // `frames` counts steps of the world, `rendered` counts drawings and `shown` counts pictures
    // presented. They differ when several steps are due at once.
    long frames = 0;
    long shown = 0;
    // The work of each shown frame (input, the world, drawing, showing), without the wait for the next.
    std::array<double, 1024> work{};
    double workTotal = 0;
    while (true) {
        const double started = Window::now();
        window.poll(input);
        // Leaves before the world runs again; the statistics, a pending screenshot and the
        // clean-up below still happen.
        if (input.quit) break;
        if (input.inspectorToggled) inspector.toggle();
        // The inspector's window takes what is over it (the input says so).
        view.handle(world, input);
        // The frames that are due, the last one drawn; --screenshot runs one each, as fast as it goes.
        const int due = options.fast ? 1 : pacer.due(started);
        const long renderedBefore = rendered;
        bool over = false;
        for (int i = 0; i < due && !over; ++i) {
            // Asked before every world frame, not once per shown frame, so a scenario has its step
            // even before frames that are not drawn.
            if (between && !between()) {
                over = true;
                break;
            }
            // With three frames due, the first two run without a picture and the third is drawn.
            world.runFrame(i + 1 == due ? drawFrame : noPicture);
            ++frames;
            // Can end a batch early, before the frame that would have been drawn. `rendered` then
            // stays as it was and nothing is presented.
            over = world.quitRequested() || (options.frames > 0 && frames >= options.frames);
        }
        if (rendered > renderedBefore) {
            window.present();
            const double took = Window::now() - started;
            // Used as a ring: the 1025th shown frame has shown at 1024 and overwrites slot 0. The
            // average covers the whole run, the percentile only what is kept here.
            work[static_cast<std::size_t>(shown) % work.size()] = took;
            workTotal += took;
            ++shown;
        }
        // Tested after presenting, so the last picture drawn does reach the window.
        if (over) break;
        if (!options.fast) Window::sleep(pacer.untilNext());
    }
    if (options.stats && shown > 0) {
        // Before the ring is full only the first `shown` slots hold times; sorting more would mix
        // in the initial zeros.
        const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(shown), work.size());
        std::sort(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(kept));
        char line[160];
        // The percentile's index always lies below kept: 1024 gives 972, and 1 gives 0.
        std::snprintf(line, sizeof line,
                      "desktop: %ld frames at %dx%d, %.2f ms each shown on average, %.2f ms at the 95th "
                      "percentile of the last %zu",
                      frames, window.width(), window.height(), 1000 * workTotal / static_cast<double>(shown),
                      1000 * work[kept * 95 / 100], kept);
        engine::log().info(line);
        // At least 1, so the averages below never divide by zero.
        const double drawn = static_cast<double>(std::max(rendered, 1L));
        std::snprintf(
            line, sizeof line,
            "desktop: each drawn frame %.0f draw calls (%d at most), %.0f triangles (%lld at most), "
            "%.0f state changes (%d at most)",
            glTotal.drawCalls / drawn, glMost.drawCalls, static_cast<double>(glTotal.triangles) / drawn,
            glMost.triangles, glTotal.stateChanges / drawn, glMost.stateChanges);
        engine::log().info(line);
    }
    // A run that ended before its last frame (a script's end, the game's quit) is pictured as it is.
    if (!options.screenshot.empty() && !shot) {
        // Calls draw() and not drawFrame, which could take the picture a second time.
        draw();
        screenshot();
    }
    // Undoes what was attached to the world and the engine above, while view still exists, since
    // the world outlives this function.
    world.audio().setBackend(nullptr);
    world.device().setOpener({});
    if (!between) view.releaseAds(world);
    engine::setDataNotWrittenHook({});
    engine::setDataWrittenHook({});
    return shotStatus;
}

} // namespace desktop
