#pragma once
// Trigger contacts. Colliders join in their creation hook and leave in their destroy hook. Each
// physics step (World calls step() after the physics-step hooks):
//   1. takes every registered collider that is enabled, on an object active in the scene and not
//      being destroyed, with its world shape;
//   2. finds the overlapping pairs, skipping pairs on one object and pairs with no enabled body
//      (Rigidbody2D on the collider's object) on either side;
//   3. a pair that overlaps now and was not an overlapping pair at the previous step has begun;
//      once detection is done, every begun pair is delivered in registration order (the earlier
//      registered collider is side A): onTriggerBegin(B) on each enabled component of A's object,
//      then onTriggerBegin(A) on each enabled component of B's object. Before every single call
//      both colliders must still be enabled and active, so a hook may deactivate, disable or
//      destroy anything. Lasting and ending contacts call nothing.
// The pair sets and scratch lists are reused from step to step, so a steady scene allocates nothing.
#include <cstdint>
#include <vector>

#include "engine/physics/Shapes.h"

namespace engine {

class Collider2D;

class Physics {
public:
    void add(Collider2D& collider);
    void remove(Collider2D& collider);
    /// One step: find begun contacts, then deliver them in a fixed order.
    void step();
    /// Forgets every collider and contact (scene load).
    void clear();

    int colliderCount() const;
    /// Overlapping pairs found by the last step, whether they began then or earlier.
    int contactCount() const { return static_cast<int>(previous_.size()); }
    /// Whether the two colliders' shapes overlap where their transforms put them now.
    static bool overlaps(const Collider2D& a, const Collider2D& b);

private:
    struct Entry {
        Collider2D* collider;
        WorldShape shape;
        bool body;
    };
    struct Pair {  // registration serials, first < second
        std::uint32_t first, second;
        auto operator<=>(const Pair&) const = default;
    };
    struct Begun {
        Collider2D* a;  // null once removed during delivery
        Collider2D* b;
    };
    void deliver(std::size_t index, bool toSideA);

    std::vector<Collider2D*> colliders_;  // registration order; a removal during a step leaves a null
    std::vector<Entry> entries_;
    std::vector<Pair> previous_, current_;  // both sorted, since entries_ is in serial order
    std::vector<Begun> begun_;
    std::uint32_t nextSerial_ = 1;
    bool stepping_ = false;
    bool removedWhileStepping_ = false;
};

}  // namespace engine
