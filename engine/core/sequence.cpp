#include "engine/core/sequence.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double kDueTolerance = 1e-6; // so that waits land on exact frames
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> handle) {
    Scheduler& s = *scheduler;
    const bool next = seconds < 0.0;
    s.waiting_.push_back({handle, std::move(owner), next, next ? 0.0 : s.time_ + seconds, s.frame_, s.nextOrder_++});
}

Scheduler::~Scheduler() {
    for (auto& w : waiting_) w.handle.destroy();
}

void Scheduler::resumeDue(double time, long frame) {
    ready_.clear();
    auto due = [&](const Waiting& w) {
        if (w.frameStarted >= frame) return false;
        return w.nextFrame || time >= w.due - kDueTolerance;
    };
    for (auto& w : waiting_)
        if (due(w)) ready_.push_back(w);
    if (ready_.empty()) return;
    std::erase_if(waiting_, due);
    std::stable_sort(ready_.begin(), ready_.end(), [](const Waiting& a, const Waiting& b) {
        if (a.nextFrame != b.nextFrame) return a.nextFrame;
        if (!a.nextFrame && a.due != b.due) return a.due < b.due;
        return a.order < b.order;
    });
    setClock(time, frame);
    // Resuming may start or drop sequences; work on the private ready list, index by index.
    for (std::size_t i = 0; i < ready_.size(); ++i) {
        Waiting w = ready_[i];
        if (w.owner.life && !w.owner.life->object) {
            w.handle.destroy();
            continue;
        }
        w.handle.resume();
    }
    ready_.clear();
}

void Scheduler::dropScene(int sceneId) {
    auto dies = [&](const Waiting& w) { return w.owner.sceneId == sceneId; };
    std::vector<Waiting> dropped;
    for (auto& w : waiting_)
        if (dies(w)) dropped.push_back(w);
    std::erase_if(waiting_, dies);
    for (auto& w : dropped) w.handle.destroy();
}

} // namespace engine
