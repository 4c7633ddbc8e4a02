/*
 * Records the layer's laid-out position and scale at creation, then rescales from those on each
 * screen change, so repeated changes don't add up.
 */
#include "scenery/StretchToView.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

void StretchToView::onCreate() {
    basePosition_ = transform().localPosition();
    baseScale_ = transform().localScale();
}

void StretchToView::onFrame() {
    const int w = world().input().screenWidth(), h = world().input().screenHeight();
    // The sizes start at -1, so the first frame passes.
    if (w == screenWidth_ && h == screenHeight_) return;
    screenWidth_ = w, screenHeight_ = h;
    if (w <= 0 || h <= 0 || viewHalfHeight <= 0 || coveredHalfWidth <= 0) return;
    const float size = engine::Camera::sizeToShow({viewHalfWidth, viewHalfHeight}, w, h);
    const float taller = size / viewHalfHeight;
    // At size 20 on a square screen with the default extents, this is 20 / 11.25, about 1.78.
    const float wider = std::max(1.0f, size * static_cast<float>(w) / static_cast<float>(h) / coveredHalfWidth);
    transform().setLocalPosition({basePosition_.x, basePosition_.y * taller, basePosition_.z});
    transform().setLocalScale({baseScale_.x * wider, baseScale_.y * taller, baseScale_.z});
}
