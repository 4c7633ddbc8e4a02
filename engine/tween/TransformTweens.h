#pragma once
// Tweens of a Transform, on the manager of the transform's World. The target key is the transform
// (killTarget(&transform) stops them all) and the owner is its scene object: destroying the object
// drops its tweens. Each returns the handle for the usual chained settings.
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;

TweenHandle moveLocalY(Transform& t, float to, float duration);
TweenHandle moveLocal(Transform& t, Vec3 to, float duration);
/// Moves the world position.
TweenHandle move(Transform& t, Vec3 toWorld, float duration);
/// Tweens the local scale.
TweenHandle scaleTo(Transform& t, Vec3 to, float duration);
TweenHandle scaleX(Transform& t, float to, float duration);

enum class RotateMode {
    /// The shortest way to the target angle: at most 180 degrees either way.
    Fast,
    /// From the Euler angle as reported (in [0, 360)) numerically to the target, without wrapping,
    /// so 360 degrees and more really turn: from 30 to -450 is 480 degrees clockwise. With
    /// setRelative() the target is the start plus the given angle (+360 or -360 for a lap).
    FastBeyond360,
};

/// Tweens the world rotation about z to euler.z (x and y are ignored in 2D).
TweenHandle rotate(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
/// Tweens the local rotation about z to euler.z.
TweenHandle localRotate(Transform& t, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);

/// Shakes the world position around where it stands when the shake starts: about vibrato
/// direction changes per second (at least 2), each new direction turned 180 degrees plus or minus
/// up to `randomness` degrees from the last, within `strength` on x and y (z stays put). With
/// fadeOut the swings shrink towards 0 at the end; with snapping the offsets are whole units. Ends
/// exactly at the start position. Draws from the manager's generator when the shake starts.
TweenHandle shakePosition(Transform& t, float duration, Vec3 strength = {1, 1, 0}, int vibrato = 10,
                          float randomness = 90, bool snapping = false, bool fadeOut = true);

}  // namespace engine
