#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 perpendicular(Vec2 v) { return {-v.y, v.x}; }

float distanceSquaredToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float length2 = dot(ab, ab);
    const float t = length2 > 0 ? std::clamp(dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    const Vec2 d = p - (a + ab * t);
    return dot(d, d);
}

// Either winding; a box flattened to a line or a point (zero scale) contains nothing, so only
// the distance to its edges decides.
bool contains(const WorldShape& box, Vec2 p) {
    const Vec2* c = box.corners;
    if (cross(c[1] - c[0], c[3] - c[0]) == 0.0f) return false;
    bool left = false, right = false;
    for (int i = 0; i < 4; ++i) {
        const float side = cross(c[(i + 1) % 4] - c[i], p - c[i]);
        left = left || side > 0;
        right = right || side < 0;
    }
    return !(left && right);
}

bool circleCircle(const WorldShape& a, const WorldShape& b) {
    const Vec2 d = b.center - a.center;
    const float r = a.radius + b.radius;
    return dot(d, d) <= r * r;
}

bool circleBox(const WorldShape& circle, const WorldShape& box) {
    // A circle clear of the box's bounding circle, by more than any rounding of the exact test
    // below, cannot touch it: most pairs of a step are such, and this is their one look.
    const Vec2 d = circle.center - box.center;
    const Vec2 half0 = box.corners[0] - box.center, half1 = box.corners[1] - box.center;
    const float reach = circle.radius + std::sqrt(std::max(dot(half0, half0), dot(half1, half1)));
    const float clear = reach + 1e-3f + 1e-5f * (std::fabs(box.center.x) + std::fabs(box.center.y) + reach);
    if (dot(d, d) > clear * clear) return false;
    if (contains(box, circle.center)) return true;
    const float r2 = circle.radius * circle.radius;
    for (int i = 0; i < 4; ++i)
        if (distanceSquaredToSegment(circle.center, box.corners[i], box.corners[(i + 1) % 4]) <= r2) return true;
    return false;
}

// A zero axis (a box with a zero side) projects everything onto 0 and never separates.
bool separatedAlong(Vec2 axis, const WorldShape& a, const WorldShape& b) {
    float minA = dot(axis, a.corners[0]), maxA = minA;
    float minB = dot(axis, b.corners[0]), maxB = minB;
    for (int i = 1; i < 4; ++i) {
        const float pa = dot(axis, a.corners[i]), pb = dot(axis, b.corners[i]);
        minA = std::min(minA, pa), maxA = std::max(maxA, pa);
        minB = std::min(minB, pb), maxB = std::max(maxB, pb);
    }
    return maxA < minB || maxB < minA;
}

bool boxBox(const WorldShape& a, const WorldShape& b) {
    // The edge normals of both parallelograms are the only candidate separating axes.
    for (const WorldShape* s : {&a, &b})
        for (int i = 0; i < 2; ++i)
            if (separatedAlong(perpendicular(s->corners[i + 1] - s->corners[i]), a, b)) return false;
    return true;
}

}  // namespace

WorldShape WorldShape::circle(Vec2 center, float radius) {
    WorldShape s;
    s.kind = Kind::Circle;
    s.center = center;
    s.radius = radius;
    return s;
}

WorldShape WorldShape::box(Vec2 center, Vec2 halfAxisX, Vec2 halfAxisY) {
    WorldShape s;
    s.kind = Kind::Box;
    s.center = center;
    s.corners[0] = center - halfAxisX - halfAxisY;
    s.corners[1] = center + halfAxisX - halfAxisY;
    s.corners[2] = center + halfAxisX + halfAxisY;
    s.corners[3] = center - halfAxisX + halfAxisY;
    return s;
}

bool overlaps(const WorldShape& a, const WorldShape& b) {
    using K = WorldShape::Kind;
    if (a.kind == K::Circle) return b.kind == K::Circle ? circleCircle(a, b) : circleBox(a, b);
    return b.kind == K::Circle ? circleBox(b, a) : boxBox(a, b);
}

}  // namespace engine
