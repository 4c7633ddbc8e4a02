#pragma once
// World-space collider shapes and their exact overlap tests. A box is kept as its four corners,
// going round: under parents that rotate and scale unevenly it becomes a parallelogram, which the
// separating-axis test handles like any convex quad. Shapes that only touch count as overlapping.
#include "engine/core/Math.h"

namespace engine {

struct WorldShape {
    enum class Kind { Circle, Box };
    Kind kind = Kind::Circle;
    Vec2 center;
    float radius = 0;  // circles only
    Vec2 corners[4];   // boxes only

    static WorldShape circle(Vec2 center, float radius);
    /// A box from its centre and the images of its half extents along local x and y.
    static WorldShape box(Vec2 center, Vec2 halfAxisX, Vec2 halfAxisY);
};

bool overlaps(const WorldShape& a, const WorldShape& b);

}  // namespace engine
