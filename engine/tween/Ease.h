#pragma once
// Easing curves: progress t in [0, 1] mapped to eased progress. The order of the entries is part
// of the interface: a level stores its ring curve as an index into this list.
namespace engine {

enum class Ease : int {
    Unset = 0,  // what a tween that names no curve gets: evaluates as OutQuad
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,  // overshoot 1.70158
    InBounce, OutBounce, InOutBounce,
    Flash, InFlash, OutFlash, InOutFlash,
    INTERNAL_Zero,
    INTERNAL_Custom,
};

constexpr int kEaseCount = 38;
static_assert(static_cast<int>(Ease::INTERNAL_Custom) == kEaseCount - 1);

using EaseFunction = float (*)(float);

/// The curve's name as listed above ("InOutQuad"); "" for an index outside 0..kEaseCount-1.
const char* easeName(int index);
/// The curve at an index; Unset for an index outside 0..kEaseCount-1.
Ease easeFromIndex(int index);
/// Eased progress. t is clamped to [0, 1]; every curve gives exactly 0 at t = 0 and 1 at t = 1,
/// while Elastic and Back leave [0, 1] in between and Bounce touches the ends on the way.
float evaluateEase(Ease ease, float t);

/// The curve of an ease as a plain function (Unset gives OutQuad), for code that applies one
/// curve many times; evaluate it through evaluateCurve, which keeps the ends exact.
EaseFunction easeFunction(Ease ease);
/// Same result as evaluateEase for the ease the curve came from.
inline float evaluateCurve(EaseFunction curve, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    if (t >= 1.0f) return 1.0f;
    return curve(t);
}

}  // namespace engine
