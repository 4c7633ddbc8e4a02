/*
 * Registers colliders with the world's Physics from creation to destruction and computes their
 * world shapes on demand from the current transform.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace engine {

void Collider2D::onCreate() { world().physics().add(*this); }
void Collider2D::onDestroy() { world().physics().remove(*this); }

WorldShape BoxCollider2D::worldShape() const {
    const Affine2& m = transform().localToWorld();
    const Vec2 center = m.apply({offset.x, offset.y, 0}).xy();
    // The box is a centre plus two half edges: size (2, 1) gives (1, 0) and (0, 0.5) before
    // mapping.
    return WorldShape::box(center, m.applyVector({size.x * 0.5f, 0}), m.applyVector({0, size.y * 0.5f}));
}

WorldShape CircleCollider2D::worldShape() const {
    const Vec2 center = transform().localToWorld().apply({offset.x, offset.y, 0}).xy();
    const Vec3 s = transform().lossyScale();
    // Scale (2, -3) with radius 0.5 gives 1.5.
    return WorldShape::circle(center, radius * std::max(std::fabs(s.x), std::fabs(s.y)));
}

}  // namespace engine
