#include "engine/tween/TransformTweens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

TweenManager& tweensOf(Transform& t) { return t.gameObject().world().tweens(); }

TweenHandle rotation(Transform& t, bool world, float to, float duration, RotateMode mode) {
    TweenHandle h =
        world ? tweensOf(t).toFloat(&t, t.life(), [&t] { return t.eulerAngles().z; },
                                    [&t](float z) { t.setRotation(z); }, to, duration)
              : tweensOf(t).toFloat(&t, t.life(), [&t] { return t.localEulerAngles().z; },
                                    [&t](float z) { t.setLocalRotation(z); }, to, duration);
    if (mode == RotateMode::Fast) h.setShortestRotation();
    return h;
}

// A shake plays as a linear 0..1 progress; it is the tween's setter, kept inside the tween. At its
// first write it takes the position as the centre and draws all its turning points from the shared
// generator, so the draws happen when the shake starts. It keeps a copy of the generator as it was
// then and draws the points again from the copy as it needs them, so that it holds no list of them.
struct Shake {
    Transform* transform;
    Random* shared;
    Random drawn;  // the shared generator as the shake started
    Vec2 strength;
    float randomness;
    int segments;
    bool snapping, fadeOut;
    bool started = false;
    Vec3 centre{};

    /// The offset at the end of segment i (the last one is zero): turning point i of those drawn
    /// from `random`, which makes one draw per segment.
    Vec3 point(Random& random, int i) const {
        float angle = random.range(0.0f, 360.0f);
        for (int k = 0; k < i; ++k) angle += 180.0f + random.range(-randomness, randomness);
        if (i + 1 >= segments) return {};
        const float size = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(segments - 1) : 1.0f;
        const float r = angle * kDegToRad;
        return {std::cos(r) * strength.x * size, std::sin(r) * strength.y * size, 0};
    }

    void begin() {
        started = true;
        centre = transform->position();
        drawn = *shared;
        point(*shared, segments - 1);  // the draws of all the segments, as the shake starts
    }

    void operator()(float progress) {
        if (!started) begin();
        if (progress >= 1.0f) {
            transform->setPosition(centre);
            return;
        }
        const float f = std::max(progress, 0.0f) * static_cast<float>(segments);
        const int i = std::min(static_cast<int>(f), segments - 1);
        Random replay = drawn;
        const Vec3 from = i == 0 ? Vec3{} : point(replay, i - 1);
        replay = drawn;
        Vec3 offset = lerp(from, point(replay, i), f - static_cast<float>(i));
        if (snapping) offset = {std::round(offset.x), std::round(offset.y), std::round(offset.z)};
        transform->setPosition(centre + offset);
    }
};

}  // namespace

TweenHandle moveLocalY(Transform& t, float to, float duration) {
    return tweensOf(t).toFloat(
        &t, t.life(), [&t] { return t.localPosition().y; },
        [&t](float y) {
            Vec3 p = t.localPosition();
            p.y = y;
            t.setLocalPosition(p);
        },
        to, duration);
}

TweenHandle moveLocal(Transform& t, Vec3 to, float duration) {
    return tweensOf(t).toVec3(
        &t, t.life(), [&t] { return t.localPosition(); }, [&t](Vec3 p) { t.setLocalPosition(p); }, to, duration);
}

TweenHandle move(Transform& t, Vec3 toWorld, float duration) {
    return tweensOf(t).toVec3(
        &t, t.life(), [&t] { return t.position(); }, [&t](Vec3 p) { t.setPosition(p); }, toWorld, duration);
}

TweenHandle scaleTo(Transform& t, Vec3 to, float duration) {
    return tweensOf(t).toVec3(
        &t, t.life(), [&t] { return t.localScale(); }, [&t](Vec3 s) { t.setLocalScale(s); }, to, duration);
}

TweenHandle scaleX(Transform& t, float to, float duration) {
    return tweensOf(t).toFloat(
        &t, t.life(), [&t] { return t.localScale().x; },
        [&t](float x) {
            Vec3 s = t.localScale();
            s.x = x;
            t.setLocalScale(s);
        },
        to, duration);
}

TweenHandle rotate(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    return rotation(t, true, euler.z, duration, mode);
}

TweenHandle localRotate(Transform& t, Vec3 euler, float duration, RotateMode mode) {
    return rotation(t, false, euler.z, duration, mode);
}

TweenHandle shakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                          bool fadeOut) {
    TweenManager& tweens = tweensOf(t);
    Shake shake{&t, &tweens.random(), Random{}, {strength.x, strength.y}, randomness,
                std::max(2, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration))), snapping, fadeOut};
    return tweens
        .toFloat(&t, t.life(), [] { return 0.0f; }, shake, 1.0f, duration)
        .setEase(Ease::Linear);
}

}  // namespace engine
