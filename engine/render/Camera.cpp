/*
 * Converts between screen pixels and world units for an orthographic view. Both directions pass
 * through view space, the offset from the camera along its own axes: screenToWorld() scales, turns
 * and then adds the eye, and worldToScreen() undoes those steps in reverse. A screen without a
 * positive size gets a fallback answer before anything is divided by it.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace engine {

namespace {
Vec2 rotate(Vec2 v, float degrees) {
    const float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}
}  // namespace

float Camera::sizeToShow(Vec2 half, int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return half.y;
    // Half {4, 3} on a 1000 x 2000 screen needs 8: the width asks for 4 * 2000 / 1000, more than
    // the height's 3.
    return std::max(half.y, half.x * static_cast<float>(screenHeight) / static_cast<float>(screenWidth));
}

Vec2 Camera::halfExtents(int screenWidth, int screenHeight) const {
    if (screenWidth <= 0 || screenHeight <= 0) return {orthographicSize, orthographicSize};
    return {orthographicSize * static_cast<float>(screenWidth) / static_cast<float>(screenHeight), orthographicSize};
}

Vec3 Camera::screenToWorld(Vec3 screenPixels, int screenWidth, int screenHeight) const {
    const Vec3 eye = transform().position();
    if (screenWidth <= 0 || screenHeight <= 0) return {eye.x, eye.y, eye.z + screenPixels.z};
    const Vec2 half = halfExtents(screenWidth, screenHeight);
    // Pixels become -1..1 across the screen, then world units: with size 5 on 200 x 100 the half
    // width is 10, so x = 150 gives 0.5 * 10 = 5.
    const Vec2 view{(screenPixels.x / static_cast<float>(screenWidth) * 2 - 1) * half.x,
                    (screenPixels.y / static_cast<float>(screenHeight) * 2 - 1) * half.y};
    const Vec2 w = rotate(view, transform().rotation());
    return {eye.x + w.x, eye.y + w.y, eye.z + screenPixels.z};
}

Vec2 Camera::worldToScreen(Vec3 world, int screenWidth, int screenHeight) const {
    if (screenWidth <= 0 || screenHeight <= 0) return {};
    const Vec3 eye = transform().position();
    const Vec2 half = halfExtents(screenWidth, screenHeight);
    if (half.x == 0 || half.y == 0) return {screenWidth * 0.5f, screenHeight * 0.5f};  // zoomed to a point
    // The eye is subtracted before turning back, because the view turns about the camera's
    // position.
    const Vec2 view = rotate({world.x - eye.x, world.y - eye.y}, -transform().rotation());
    return {(view.x / half.x + 1) * 0.5f * static_cast<float>(screenWidth),
            (view.y / half.y + 1) * 0.5f * static_cast<float>(screenHeight)};
}

}  // namespace engine
