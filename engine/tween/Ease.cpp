#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Math.h"

namespace engine {
namespace {

constexpr float kBackOvershoot = 1.70158f;
constexpr float kHalfPi = kPi * 0.5f;

float linear(float t) { return t; }

float inSine(float t) { return 1.0f - std::cos(t * kHalfPi); }
float outSine(float t) { return std::sin(t * kHalfPi); }
float inOutSine(float t) { return -0.5f * (std::cos(kPi * t) - 1.0f); }

float inQuad(float t) { return t * t; }
float outQuad(float t) { return -t * (t - 2.0f); }
float inOutQuad(float t) { return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t; }

float inCubic(float t) { return t * t * t; }
float outCubic(float t) { const float u = t - 1.0f; return u * u * u + 1.0f; }
float inOutCubic(float t) {
    if (t < 0.5f) return 4.0f * t * t * t;
    const float u = t - 1.0f;
    return 4.0f * u * u * u + 1.0f;
}

float inQuart(float t) { return t * t * t * t; }
float outQuart(float t) { const float u = t - 1.0f; return 1.0f - u * u * u * u; }
float inOutQuart(float t) {
    if (t < 0.5f) return 8.0f * t * t * t * t;
    const float u = t - 1.0f;
    return 1.0f - 8.0f * u * u * u * u;
}

float inQuint(float t) { return t * t * t * t * t; }
float outQuint(float t) { const float u = t - 1.0f; return u * u * u * u * u + 1.0f; }
float inOutQuint(float t) {
    if (t < 0.5f) return 16.0f * t * t * t * t * t;
    const float u = t - 1.0f;
    return 16.0f * u * u * u * u * u + 1.0f;
}

float inExpo(float t) { return std::exp2(10.0f * (t - 1.0f)); }
float outExpo(float t) { return 1.0f - std::exp2(-10.0f * t); }
float inOutExpo(float t) {
    return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
}

float inCirc(float t) { return 1.0f - std::sqrt(1.0f - t * t); }
float outCirc(float t) { const float u = t - 1.0f; return std::sqrt(1.0f - u * u); }
float inOutCirc(float t) {
    if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
    const float u = 2.0f * t - 2.0f;
    return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
}

// Elastic: amplitude 1, period 0.3 of the duration (0.45 for InOut, which spends half as long on
// each end); the phase shift of a quarter period makes the ends land exactly.
float elasticWave(float u, float period) {
    return std::exp2(10.0f * u) * std::sin((u - period * 0.25f) * (2.0f * kPi) / period);
}
float inElastic(float t) { return -elasticWave(t - 1.0f, 0.3f); }
float outElastic(float t) { return 1.0f + elasticWave(-t, 0.3f); }
float inOutElastic(float t) {
    constexpr float period = 0.45f;
    const float u = 2.0f * t - 1.0f;
    return u < 0 ? -0.5f * elasticWave(u, period) : 1.0f + 0.5f * elasticWave(-u, period);
}

float inBack(float t) { return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot); }
float outBack(float t) {
    const float u = t - 1.0f;
    return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
}
float inOutBack(float t) {
    constexpr float s = kBackOvershoot * 1.525f;
    float u = 2.0f * t;
    if (u < 1.0f) return 0.5f * u * u * ((s + 1.0f) * u - s);
    u -= 2.0f;
    return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
}

float outBounce(float t) {
    constexpr float k = 7.5625f, w = 2.75f;
    if (t < 1.0f / w) return k * t * t;
    if (t < 2.0f / w) { t -= 1.5f / w; return k * t * t + 0.75f; }
    if (t < 2.5f / w) { t -= 2.25f / w; return k * t * t + 0.9375f; }
    t -= 2.625f / w;
    return k * t * t + 0.984375f;
}
float inBounce(float t) { return 1.0f - outBounce(1.0f - t); }
float inOutBounce(float t) {
    return t < 0.5f ? 0.5f * inBounce(2.0f * t) : 0.5f * outBounce(2.0f * t - 1.0f) + 0.5f;
}

// The Flash family swings the value between start and end in five half waves of a cosine over a
// warped time w(t): it reaches the end three times, falls back to the start twice, and lands on
// the end at t = 1. Flash runs on w = t (evenly spaced flashes); InFlash on w = t^2 (flashes bunch
// up towards the end); OutFlash on w = 1 - (1 - t)^2 (bunched at the start, OutFlash(t) =
// 1 - InFlash(1 - t)); InOutFlash on a time that runs fast at both ends and slowly in the middle.
constexpr float kFlashHalfWaves = 5.0f;  // odd, so that w = 1 ends on the end value
float flashWave(float w) { return 0.5f * (1.0f - std::cos(kFlashHalfWaves * kPi * w)); }
float flash(float t) { return flashWave(t); }
float inFlash(float t) { return flashWave(t * t); }
float outFlash(float t) { return flashWave(1.0f - (1.0f - t) * (1.0f - t)); }
float inOutFlash(float t) {
    const float u = 2.0f * t - 1.0f;  // -1..1
    return flashWave(0.5f + 0.5f * (u < 0 ? -u * u : u * u));
}

// Indexed by the curve number. Unset is OutQuad; the two INTERNAL entries only keep their places
// in the list and evaluate as Linear.
constexpr EaseFunction kCurves[] = {
    outQuad,  linear,                                    //
    inSine,   outSine,    inOutSine,                     //
    inQuad,   outQuad,    inOutQuad,                     //
    inCubic,  outCubic,   inOutCubic,                    //
    inQuart,  outQuart,   inOutQuart,                    //
    inQuint,  outQuint,   inOutQuint,                    //
    inExpo,   outExpo,    inOutExpo,                     //
    inCirc,   outCirc,    inOutCirc,                     //
    inElastic, outElastic, inOutElastic,                 //
    inBack,   outBack,    inOutBack,                     //
    inBounce, outBounce,  inOutBounce,                   //
    flash,    inFlash,    outFlash,   inOutFlash,        //
    linear,   linear,                                    //
};
static_assert(sizeof(kCurves) / sizeof(kCurves[0]) == kEaseCount);

constexpr const char* kNames[] = {
    "Unset",     "Linear",     "InSine",       "OutSine",    "InOutSine",  "InQuad",     "OutQuad",
    "InOutQuad", "InCubic",    "OutCubic",     "InOutCubic", "InQuart",    "OutQuart",   "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",     "OutExpo",    "InOutExpo",  "InCirc",
    "OutCirc",   "InOutCirc",  "InElastic",    "OutElastic", "InOutElastic", "InBack",   "OutBack",
    "InOutBack", "InBounce",   "OutBounce",    "InOutBounce", "Flash",     "InFlash",    "OutFlash",
    "InOutFlash", "INTERNAL_Zero", "INTERNAL_Custom",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kEaseCount);

}  // namespace

const char* easeName(int index) { return index >= 0 && index < kEaseCount ? kNames[index] : ""; }

Ease easeFromIndex(int index) { return index >= 0 && index < kEaseCount ? static_cast<Ease>(index) : Ease::Unset; }

EaseFunction easeFunction(Ease ease) {
    const int i = static_cast<int>(ease);
    return kCurves[i >= 0 && i < kEaseCount ? i : 0];
}

float evaluateEase(Ease ease, float t) { return evaluateCurve(easeFunction(ease), t); }

}  // namespace engine
