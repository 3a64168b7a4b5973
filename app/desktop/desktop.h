#pragma once
// The desktop player: runs a world that the app has set up (scene list added, scene 0 loaded) in a
// window, in real time (the world's frames that are due per shown frame, app/player/frame_pacer.h),
// with sound, the game's UI, touch and keyboard controls, ad screens and the F1 inspector.
//
//   studentday [--size WxH] [--no-vsync] [--stats] [--inspector] [--screenshot FILE --frames N]
//              [--script FILE]
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
class Registry;
} // namespace engine

namespace desktop {

struct Options {
    int width = 1280;
    int height = 720;
    bool vsync = true;
    std::string screenshot; // written at the last frame of --frames, or when the run ends before it
    int frames = 0;         // 0: run until the window is closed or the game quits
    bool fast = false;      // no pacing to real time (set by --screenshot)
    bool stats = false;     // log the frame times and what the drawn frames asked of GL at the end (--stats)
    bool inspector = false; // the inspector open from the start (--inspector; F1 toggles it)
};

// Takes the player's own options out of `args` (the others stay for the caller). Empty when they
// are good; otherwise the message for a usage error.
std::string parseOptions(std::vector<std::string>& args, Options& options);

// Between frames, before each frame: the place for a scenario step (the session's runner). It
// returns false when the script has ended the run.
using BetweenFrames = std::function<bool()>;

// Exit codes: 0 closed or quit, 4 no window could be opened (no display, no OpenGL 3.3), 5 the
// screenshot could not be written.
int run(engine::World& world, const engine::Registry& registry, const Options& options,
        const BetweenFrames& between = {});

// The player's options, as a usage line.
const char* usage();

// True when a window can be opened here.
bool available();

} // namespace desktop
