#pragma once
// Placement of a scene object: 2D position with a z for depth, a rotation about z and a scale
// (a negative x flips). World placement is the parent's world map applied to the local one; the
// world rotation is the sum of the angles up the chain and the world scale their product, as
// reported by eulerAngles() and lossyScale().
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    Life life() const;

    // Local placement, in the parent's space.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    /// Local rotation about z in degrees, as last written (not wrapped).
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees);
    /// Local Euler angles (0, 0, z) with z reported in [0, 360).
    Vec3 localEulerAngles() const { return {0, 0, wrapDegrees(localRotation_)}; }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(e.z); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);

    // World placement.
    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;  // world angle about z, not wrapped
    void setRotation(float worldDegrees);
    Vec3 eulerAngles() const { return {0, 0, wrapDegrees(rotation())}; }
    void setEulerAngles(Vec3 e) { setRotation(e.z); }
    Vec3 lossyScale() const;
    const Affine2& localToWorld() const;
    Vec3 transformPoint(Vec3 local) const { return localToWorld().apply(local); }
    Vec3 inverseTransformPoint(Vec3 world) const { return localToWorld().inverse().apply(world); }

    // Hierarchy. Changing the parent keeps the world position, rotation and scale.
    Transform* parent() const { return parent_; }
    void setParent(Transform* newParent);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_[static_cast<std::size_t>(i)]; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    /// Depth-first search of the subtree below this transform by object name.
    Transform* find(const char* name) const;
    bool isChildOf(const Transform& ancestor) const;

private:
    friend class World;
    void markDirty() const;
    void detachFromParent();

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_;
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
    mutable Affine2 local_, world_;
    mutable bool localDirty_ = true;  // local_ is to be made again from the local position, rotation and scale
    mutable bool dirty_ = true;       // invariant: a dirty transform has only dirty descendants
};

}  // namespace engine
