#pragma once
// The game's only source of player input. Every frame it turns touches (on a phone) or the
// primary mouse button (anywhere else), and the play key (Space or Up), into two class-wide
// events carrying the screen position in pixels as (x, y, 0); the key's position is the screen's
// centre. The listener lists belong to the run (RunContext): they outlive every InputTouch and
// every scene load. Presses the UI claimed (PointerRouter.h) never get here.
//
// On a phone at most one touch event is raised per frame: the first touch, in index order, that
// has ended or begun and has a listener for it; Ended is tested before Began. Cancelled touches
// raise nothing. Off a phone the mouse button and the key are one control: the first of them down
// presses, the last up releases. A press and a release in one frame raise both, the press first.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class InputTouch : public engine::Component {
public:
    /// A listener: one method on one object, compared as such, so Unsubscribe finds "the same
    /// method on the same object". Build it with Of<&Class::Method>(object).
    struct OnTouchDown {
        void* target = nullptr;
        void (*call)(void*, engine::Vec3) = nullptr;

        bool operator==(const OnTouchDown&) const = default;
        explicit operator bool() const { return call != nullptr; }
        void operator()(engine::Vec3 pos) const { call(target, pos); }

        template <auto Method, class T>
        static OnTouchDown Of(T* object) {
            return {object, &Thunk<Method, T>};
        }

    private:
        template <auto Method, class T>
        static void Thunk(void* object, engine::Vec3 pos) {
            (static_cast<T*>(object)->*Method)(pos);
        }
    };
    /// Declared with the same shape; neither event uses it.
    using OnTouchUp = OnTouchDown;

    /// An ordered list of listeners.
    class TouchEvent {
    public:
        /// Appends; the same listener twice is called twice. An empty listener changes nothing.
        void Subscribe(OnTouchDown listener);
        /// Removes the last entry equal to listener; nothing when it is not there.
        void Unsubscribe(OnTouchDown listener);
        bool HasListeners() const { return !listeners_.empty(); }
        int ListenerCount() const { return static_cast<int>(listeners_.size()); }
        /// Calls the listeners in order with the list as it was when the raise began.
        void Raise(engine::Vec3 pos) const;

    private:
        std::vector<OnTouchDown> listeners_;
        mutable std::vector<OnTouchDown> snapshot_;
        mutable bool raising_ = false;
    };

    /// One of the run's two lists, reached class-wide as onTouchDown and onTouchUp.
    class RunTouchEvent {
    public:
        explicit RunTouchEvent(bool down) : down_(down) {}
        void Subscribe(OnTouchDown listener) const { list().Subscribe(listener); }
        void Unsubscribe(OnTouchDown listener) const { list().Unsubscribe(listener); }
        bool HasListeners() const { return list().HasListeners(); }
        int ListenerCount() const { return list().ListenerCount(); }
        void Raise(engine::Vec3 pos) const { list().Raise(pos); }

    private:
        TouchEvent& list() const;
        bool down_;
    };

    static const RunTouchEvent onTouchDown;
    static const RunTouchEvent onTouchUp;

    /// While true this instance raises nothing (the rate prompt's popup). Set by the scene.
    bool BLOCK_INPUT = false;

    void onFrame() override;
};

// The listener types under their plain names as well.
using OnTouchDown = InputTouch::OnTouchDown;
using OnTouchUp = InputTouch::OnTouchUp;
