#pragma once
// Drive: the coroutine type of the runner's own steps (a scenario, the autopilot). A drive runs
// between the world's frames and suspends itself whenever it wants the world to run a frame
// (`co_await frame`); one drive may await another, so the autopilot is written as plain steps.
//
// The runner resumes the innermost suspended drive before each frame; nothing else resumes one.
//
// Awaiting a drive starts it inside the await; when it ends without waiting for a frame, the awaiting
// drive goes on in the same call instead of being resumed from the inner one's end. So a script of
// many commands that take no frame runs in a loop, and the stack does not grow with it (the end's
// hand-off to the awaiting drive is not relied on to be a tail call, which unoptimised builds do
// not make).
#include <coroutine>
#include <exception>
#include <utility>

namespace game::runner {

class Drive {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;
        bool startingInAwait = false; // the awaiting drive is still inside its await_suspend
        Drive get_return_object() { return Drive(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                const promise_type& p = h.promise();
                if (p.startingInAwait || !p.continuation) return std::noop_coroutine();
                return p.continuation;
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Drive() = default;
    Drive(Drive&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Drive& operator=(Drive&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;
    ~Drive() {
        if (handle_) handle_.destroy();
    }

    bool done() const { return !handle_ || handle_.done(); }
    std::coroutine_handle<> handle() const { return handle_; }
    // Rethrows what ended the drive, if it ended with an exception.
    void rethrow() const {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

    // co_await another drive: it runs until it ends, then this one goes on.
    bool await_ready() const noexcept { return done(); }
    // Runs this drive up to its first frame wait; the awaiting one suspends only when it got there.
    bool await_suspend(std::coroutine_handle<> awaiting) noexcept {
        promise_type& p = handle_.promise();
        p.continuation = awaiting;
        p.startingInAwait = true;
        handle_.resume();
        if (handle_.done()) return false;
        p.startingInAwait = false;
        return true;
    }
    void await_resume() const { rethrow(); }

private:
    explicit Drive(std::coroutine_handle<promise_type> h) : handle_(h) {}
    std::coroutine_handle<promise_type> handle_;
};

// Where the runner keeps the drive that waits for the next frame.
struct FrameSlot {
    std::coroutine_handle<> waiting;
};

// co_await FrameAwaiter{slot}: suspends until the world has run one more frame.
struct FrameAwaiter {
    FrameSlot& slot;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { slot.waiting = h; }
    void await_resume() const noexcept {}
};

} // namespace game::runner
