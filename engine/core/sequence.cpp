#include "engine/core/sequence.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

namespace {
constexpr double kDueTolerance = 1e-6; // so that waits land on exact frames

// --- the pool of sequence frames ----------------------------------------------------------------
// Frames up to 2 KiB are kept in free lists by size, in steps of 64 bytes; bigger ones, and every
// frame in a sanitizer build (so that a use after free is still caught), go to the heap directly.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif
constexpr std::size_t kFrameGrain = 64, kPooledSizes = 32;

class FramePool {
public:
    ~FramePool() {
        for (Free*& head : heads_)
            while (head) ::operator delete(std::exchange(head, head->next));
        gone_ = true;
    }
    static std::size_t sizeClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }
    // The pool of this thread; none once the thread's pool is gone (a frame freed at exit).
    static FramePool* get() {
        thread_local FramePool pool;
        return gone_ ? nullptr : &pool;
    }
    void* take(std::size_t sizeClass) {
        Free*& head = heads_[sizeClass - 1];
        if (!head) return ::operator new(sizeClass* kFrameGrain);
        return std::exchange(head, head->next);
    }
    void give(void* frame, std::size_t sizeClass) {
        Free*& head = heads_[sizeClass - 1];
        head = new (frame) Free{head};
    }

private:
    struct Free {
        Free* next;
    };
    std::array<Free*, kPooledSizes> heads_{};
    static thread_local bool gone_;
};
thread_local bool FramePool::gone_ = false;

} // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    const std::size_t sizeClass = FramePool::sizeClass(size);
    if (!kPoolFrames || sizeClass > kPooledSizes) return ::operator new(size);
    if (FramePool* pool = FramePool::get()) return pool->take(sizeClass);
    return ::operator new(sizeClass* kFrameGrain);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t sizeClass = FramePool::sizeClass(size);
    if (!kPoolFrames || sizeClass > kPooledSizes) return ::operator delete(frame);
    if (FramePool* pool = FramePool::get()) return pool->give(frame, sizeClass);
    ::operator delete(frame);
}

void sequenceFailed(const Component& script) noexcept {
    script.world().noteFault(World::describe(script), "sequence");
}

void WaitAwaiter::await_suspend(std::coroutine_handle<> handle) {
    Scheduler& s = *scheduler;
    const bool next = seconds < 0.0;
    s.waiting_.push_back(
        {handle, std::move(owner), next, next ? 0.0 : s.time_ + seconds, s.frame_, s.nextOrder_++});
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
    // Every wait has its own order, so this is a total order: a plain sort gives the stable result
    // without the temporary buffer (a heap allocation each frame) that a stable sort takes.
    std::sort(ready_.begin(), ready_.end(), [](const Waiting& a, const Waiting& b) {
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
    // A sequence goes with the scene its object is in now: one kept across loads has left it.
    auto dies = [&](const Waiting& w) {
        const SceneObject* o = w.owner.life ? w.owner.life->object : nullptr;
        return (o && o->scene() ? o->scene()->id() : w.owner.sceneId) == sceneId;
    };
    std::vector<Waiting> dropped;
    for (auto& w : waiting_)
        if (dies(w)) dropped.push_back(w);
    std::erase_if(waiting_, dies);
    for (auto& w : dropped) w.handle.destroy();
}

} // namespace engine
