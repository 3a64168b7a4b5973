#pragma once
// FramePacer: how many of the world's fixed-step frames real time has made due. A player asks it
// once per shown frame, runs that many and draws the last; the first frame is due at once, and a
// long stall (a hidden tab, a debugger, a slow machine) is not caught up all at once.
#include <algorithm>

namespace player {

class FramePacer {
public:
    static constexpr double kMostOwed = 0.25; // seconds of game time caught up after a stall
    static constexpr int kMostFrames = 4;     // world frames per shown frame

    FramePacer(double step, double now) : step_(step), last_(now), owed_(step) {}

    // The frames due at `now` (seconds of real time).
    int due(double now) {
        owed_ = std::min(owed_ + std::max(now - last_, 0.0), kMostOwed);
        last_ = now;
        int frames = 0;
        for (; owed_ >= step_ - 1e-6 && frames < kMostFrames; ++frames) owed_ -= step_;
        return frames;
    }
    // Seconds of real time until the next frame is due.
    double untilNext() const { return std::max(step_ - owed_, 0.0); }

private:
    double step_;
    double last_;
    double owed_;
};

} // namespace player
