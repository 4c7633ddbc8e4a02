#pragma once
// Handles: how anything refers to a scene object, or to a part of one, across frames.
// A handle is the pair (slot index, generation) in the world's object registry; destroying an
// object bumps its slot's generation, so every handle to it reads as empty from then on.
#include <cstdint>
#include <vector>

namespace engine {

struct ObjectId {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

/// Slot table behind the handles. Owned by the World; handles must not outlive it.
class ObjectRegistry {
public:
    ObjectId allocate();
    void release(ObjectId id);  // the id and every copy of it read as dead afterwards
    bool alive(ObjectId id) const {
        return id.index < generations_.size() && generations_[id.index] == id.generation && (id.generation & 1u);
    }

private:
    std::vector<std::uint32_t> generations_;  // odd while the slot holds a live object
    std::vector<std::uint32_t> free_;
};

/// Liveness of one scene object: what a tween or a routine keeps to know its target still exists.
struct Life {
    const ObjectRegistry* registry = nullptr;
    ObjectId id;
    bool alive() const { return registry && registry->alive(id); }
    bool operator==(const Life&) const = default;
};

/// A reference to a GameObject, a Transform or a component that reads as empty once the object that
/// carries it has been destroyed. T must offer `Life life() const`.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* target) : ptr_(target) {  // NOLINT(google-explicit-constructor): a pointer converts to a handle
        if (target) life_ = target->life();
    }
    Ref(T& target) : Ref(&target) {}  // NOLINT(google-explicit-constructor)

    T* get() const { return ptr_ && life_.alive() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    const Life& life() const { return life_; }
    void reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    Life life_;
};

}  // namespace engine
