/*
 * Keeps a tree of placements and works out world maps lazily. Setters store local values and mark
 * the subtree dirty; localToWorld() rebuilds a map on the next read, pulling its parent's first.
 * World setters convert through the parent and end in the local ones. Parent pointers and child
 * lists mirror each other, so both must change together.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Life Transform::life() const { return owner_.life(); }

void Transform::markDirty() const {
    if (dirty_) return;  // the invariant says the subtree is dirty already
    dirty_ = true;
    for (Transform* c : children_) c->markDirty();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    localDirty_ = true;
    markDirty();
}

void Transform::setLocalRotation(float degrees) {
    localRotation_ = degrees;
    localDirty_ = true;
    markDirty();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    localDirty_ = true;
    markDirty();
}

const Affine2& Transform::localToWorld() const {
    if (dirty_) {
        // A child of a moving parent is dirty every frame while its own place stays the same.
        if (localDirty_) {
            local_ = Affine2::trs(localPosition_, localRotation_, localScale_);
            localDirty_ = false;
        }
        // The recursion cleans the ancestors before this one. A clean transform under a dirty
        // parent would go stale, since markDirty() stops at the parent.
        world_ = parent_ ? parent_->localToWorld() * local_ : local_;
        dirty_ = false;
    }
    return world_;
}

Vec3 Transform::position() const {
    const Affine2& m = localToWorld();
    return {m.tx, m.ty, m.tz};
}

void Transform::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? parent_->localToWorld().inverse().apply(world) : world);
}

float Transform::rotation() const { return parent_ ? parent_->rotation() + localRotation_ : localRotation_; }

void Transform::setRotation(float worldDegrees) {
    // Under a parent at 30 degrees, a world angle of 90 is stored as 60.
    setLocalRotation(parent_ ? worldDegrees - parent_->rotation() : worldDegrees);
}

Vec3 Transform::lossyScale() const { return parent_ ? scaled(parent_->lossyScale(), localScale_) : localScale_; }

// A parent axis scaled to zero yields 0 instead of infinity or NaN; a world scale of 6 under 2
// gives 3.
static float safeDivide(float v, float by) { return by == 0.0f ? 0.0f : v / by; }

void Transform::setParent(Transform* newParent) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->isChildOf(*this)) return;  // would make a cycle
    // Read all three before unlinking, because they are computed through the old parent chain.
    const Vec3 worldPosition = position();
    const float worldRotation = rotation();
    const Vec3 worldScale = lossyScale();
    detachFromParent();
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);

    if (parent_) {
        const Vec3 ps = parent_->lossyScale();
        localScale_ = {safeDivide(worldScale.x, ps.x), safeDivide(worldScale.y, ps.y), safeDivide(worldScale.z, ps.z)};
    } else {
        localScale_ = worldScale;
    }
    localDirty_ = true;
    dirty_ = false;  // force markDirty to walk the subtree
    markDirty();
    setRotation(worldRotation);
    setPosition(worldPosition);
    // The new parent may be active where the old one was not, or the other way round.
    owner_.world().refreshActivity(owner_);
}

void Transform::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    // Erasing keeps the order of the remaining siblings, which siblingIndex() reports.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal, so the size itself means last place: among three siblings, index
    // 9 becomes 2.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// A match deep under the first child wins over the second child itself. Inactive objects are
// searched too, but this transform is not.
Transform* Transform::find(const char* name) const {
    for (Transform* c : children_) {
        if (c->owner_.name() == name) return c;
        if (Transform* deeper = c->find(name)) return deeper;
    }
    return nullptr;
}

// The walk starts at this transform, so it counts as its own child.
bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

}  // namespace engine
