#pragma once
// Timed routines as C++20 coroutines:
//
//   Routine blink() { while (true) { co_await waitSeconds(0.5f); ... } }
//   component.startRoutine(blink());
//
// A routine runs at once up to its first wait; the World resumes it when the wait is over, in the
// step of the frame that the wait names (see World::frame()). Stopping a routine (the component's
// stopAllRoutines, deactivating its object, destroying it) destroys the coroutine; a routine that
// stops itself while running is destroyed when it next suspends.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind { None, ScaledSeconds, RealSeconds, Frame, PhysicsStep };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    float seconds = 0;
};

class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        // Frames come from a small free list, so routines started during play allocate nothing
        // once the first few have been made.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

/// The awaitable behind the wait functions: records what the routine waits for.
struct Wait {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};

/// Wait this many seconds of scaled time (stands still while the time scale is 0).
inline Wait waitSeconds(float s) { return {{WaitKind::ScaledSeconds, s}}; }
/// Wait this many seconds of real time, whatever the time scale.
inline Wait waitRealSeconds(float s) { return {{WaitKind::RealSeconds, s}}; }
/// Resume in the next frame.
inline Wait waitFrame() { return {{WaitKind::Frame, 0}}; }
/// Resume after the next physics step.
inline Wait waitPhysicsStep() { return {{WaitKind::PhysicsStep, 0}}; }

}  // namespace engine
