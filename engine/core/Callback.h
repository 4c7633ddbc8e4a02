#pragma once
// A callable kept in place: the lambda (or any function object) lives inside the Callback itself,
// never on the heap. It is what the tweens and the timed invocations keep from frame to frame, so
// that making one during play allocates nothing:
//
//     Callback<void(float)> set = [&t](float z) { t.setLocalRotation(z); };
//
// A capture larger than kCapacity bytes does not compile: capture a handle or a pointer instead of
// a string, a container or a shared pointer. Like std::function it copies what it holds, calls it
// through a const Callback (a mutable lambda keeps its own state), and reads as false when empty;
// calling an empty one is a fault of the caller.
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
public:
    /// Bytes of capture: `this` and two handles (Ref<T>) with room to spare.
    static constexpr std::size_t kCapacity = 64;

    Callback() = default;
    Callback(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): as std::function
    template <class F, class Stored = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<Stored, Callback> && std::is_invocable_r_v<R, Stored&, Args...>>>
    Callback(F&& f) {  // NOLINT(google-explicit-constructor): a lambda converts to a callback
        static_assert(sizeof(Stored) <= kCapacity,
                      "the capture does not fit a Callback: capture a pointer or a handle, not a string, a container "
                      "or a shared pointer");
        static_assert(alignof(Stored) <= alignof(std::max_align_t), "the capture is over-aligned for a Callback");
        static_assert(std::is_copy_constructible_v<Stored>, "a Callback copies what it holds");
        if constexpr (std::is_pointer_v<Stored> || std::is_member_pointer_v<Stored>)
            if (f == nullptr) return;
        ::new (static_cast<void*>(storage_)) Stored(std::forward<F>(f));
        call_ = &callStored<Stored>;
        if constexpr (!std::is_trivially_copyable_v<Stored>) manage_ = &manageStored<Stored>;
    }

    Callback(const Callback& o) { copyFrom(o); }
    Callback(Callback&& o) noexcept { moveFrom(o); }
    Callback& operator=(const Callback& o) {
        if (this != &o) {
            reset();
            copyFrom(o);
        }
        return *this;
    }
    Callback& operator=(Callback&& o) noexcept {
        if (this != &o) {
            reset();
            moveFrom(o);
        }
        return *this;
    }
    ~Callback() { reset(); }

    explicit operator bool() const { return call_ != nullptr; }
    R operator()(Args... args) const { return call_(storage_, std::forward<Args>(args)...); }

private:
    enum class Op { Copy, Move, Destroy };
    using Call = R (*)(void* stored, Args&&... args);
    using Manage = void (*)(Op op, void* to, void* from);

    template <class F>
    static R callStored(void* stored, Args&&... args) {
        if constexpr (std::is_void_v<R>)
            std::invoke(*static_cast<F*>(stored), std::forward<Args>(args)...);
        else
            return std::invoke(*static_cast<F*>(stored), std::forward<Args>(args)...);
    }

    template <class F>
    static void manageStored(Op op, void* to, void* from) {
        F& source = *static_cast<F*>(from);
        switch (op) {
            case Op::Copy:
                ::new (to) F(source);
                break;
            case Op::Move:
                ::new (to) F(std::move(source));
                source.~F();
                break;
            case Op::Destroy:
                source.~F();
                break;
        }
    }

    void reset() {
        if (manage_) manage_(Op::Destroy, nullptr, storage_);
        call_ = nullptr;
        manage_ = nullptr;
    }
    void copyFrom(const Callback& o) {
        if (o.manage_)
            o.manage_(Op::Copy, storage_, o.storage_);
        else if (o.call_)
            std::memcpy(storage_, o.storage_, kCapacity);
        call_ = o.call_;
        manage_ = o.manage_;
    }
    /// Leaves `o` empty.
    void moveFrom(Callback& o) noexcept {
        if (o.manage_)
            o.manage_(Op::Move, storage_, o.storage_);
        else if (o.call_)
            std::memcpy(storage_, o.storage_, kCapacity);
        call_ = std::exchange(o.call_, nullptr);
        manage_ = std::exchange(o.manage_, nullptr);
    }

    // The call first, right before the capture it reads: a call touches one cache line where the
    // capture is small.
    Call call_ = nullptr;
    Manage manage_ = nullptr;  // null for what is trivially copyable: copied as bytes, nothing to destroy
    // Mutable: a const Callback still calls a mutable lambda, as std::function does.
    alignas(std::max_align_t) mutable unsigned char storage_[kCapacity];
};

}  // namespace engine
