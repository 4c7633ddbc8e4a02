#pragma once
// Tween builders for UI state. Each tween's target key is the component it writes, so
// killTarget(&group) or killTarget(&image) stops it; it is dropped when the object is destroyed.
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class CanvasGroup;
class Image;

/// Tweens the group's alpha to `alpha` over `duration` seconds.
TweenHandle fadeAlpha(CanvasGroup& group, float alpha, float duration);
/// Tweens the image's colour, alpha included, to `color` over `duration` seconds.
TweenHandle colorTo(Image& image, Color color, float duration);

}  // namespace engine
