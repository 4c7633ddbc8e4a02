#pragma once
// Trigger colliders. A collider's shape is given in its object's local units and placed by the
// transform's world map (rotation, uneven and negative scale). Every collider is a trigger: the
// physics step reports begun contacts through Component::onTriggerBegin on both sides.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Shapes.h"

namespace engine {

class Collider2D : public Component {
public:
    using ComponentSelf = Collider2D;  // found as a Collider2D from its derived classes
    using ComponentParent = Component;
    /// Centre of the shape relative to the object's pivot, local units.
    Vec2 offset;

    /// The shape where the transform puts it now.
    virtual WorldShape worldShape() const = 0;

    // Joining and leaving the physics step; a collider takes part from its creation hook to its
    // destroy hook, and only while it is enabled and its object active in the scene.
    void onCreate() final;
    void onDestroy() final;

private:
    friend class Physics;
    std::uint32_t serial_ = 0;  // registration number, 0 while not registered; never reused
};

class BoxCollider2D final : public Collider2D {
public:
    using ComponentSelf = BoxCollider2D;
    using ComponentParent = Collider2D;
    Vec2 size{1, 1};  // local units
    WorldShape worldShape() const override;
};

class CircleCollider2D final : public Collider2D {
public:
    using ComponentSelf = CircleCollider2D;
    using ComponentParent = Collider2D;
    /// Local units; under uneven scale the larger absolute axis scale applies.
    float radius = 0.5f;
    WorldShape worldShape() const override;
};

}  // namespace engine
