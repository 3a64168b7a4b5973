#pragma once
// Timed sequences: C++20 coroutines that wait between their steps.
//
//   engine::Sequence EatingIenu() { co_await wait(5.0f); ...; }
//
// A sequence starts eagerly: its steps up to the first wait run inside the caller. The scheduler
// holds it while it waits and resumes it between the frame's updates and its tweens. A sequence
// belongs to the scene of the script that runs it (the persistent root once its object is kept across
// loads) and is destroyed, unfinished, when that scene is unloaded or that script's object destroyed.
// An exception that a step lets out ends the sequence and is logged as a fault of its script (see
// World::contain); the caller of an eager start goes on.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {

class Scheduler;

// Logs the exception in flight as a fault of the script whose sequence let it out.
void sequenceFailed(const Component& script) noexcept;

// The return type of a sequence. It owns nothing: a running sequence belongs to the scheduler.
class Sequence {
public:
    struct promise_type {
        promise_type() = default;
        // A sequence that is a script's member function is handed its script first: a fault names it.
        template <class Self, class... Arguments> explicit promise_type(Self& self, Arguments&&...) noexcept {
            if constexpr (std::is_base_of_v<Component, std::remove_cvref_t<Self>>) script = &self;
        }
        const Component* script = nullptr;
        Sequence get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {
            if (!script) std::terminate(); // a free function: nobody to report it to
            sequenceFailed(*script);
        }
        // Frames come from a pool of the thread, reused once their sequence is over, so that
        // starting a sequence in a game that has run for a while takes no heap allocation.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
};

// Who a waiting sequence belongs to: the scene it dies with and the object whose script runs it.
struct SequenceOwner {
    int sceneId = 0;
    std::shared_ptr<ObjectLife> life;
};

// co_await wait(s): resumes on the first frame whose game time is at least now + s (never the frame
// it was started in). co_await nextFrame(): resumes on the next frame.
struct WaitAwaiter {
    Scheduler* scheduler;
    SequenceOwner owner;
    double seconds; // < 0 means "the next frame"
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}
};

class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Resumes, in order, the next-frame waits and then the time waits that are due at `time`
    // (earliest due first; equal ones in the order they started waiting).
    void resumeDue(double time, long frame);
    // Destroys every waiting sequence of that scene without running further steps.
    void dropScene(int sceneId);
    std::size_t waitingCount() const { return waiting_.size(); }

    // Set by the world before each frame and between frames: the clock that waits start from.
    void setClock(double time, long frame) {
        time_ = time;
        frame_ = frame;
    }

private:
    friend struct WaitAwaiter;
    struct Waiting {
        std::coroutine_handle<> handle;
        SequenceOwner owner;
        bool nextFrame;
        double due;
        long frameStarted;
        long order;
    };
    std::vector<Waiting> waiting_;
    std::vector<Waiting> ready_;
    double time_ = 0.0;
    long frame_ = 0;
    long nextOrder_ = 0;
};

} // namespace engine
