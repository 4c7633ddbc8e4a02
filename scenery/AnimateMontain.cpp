/*
 * Runs eight endless chains of tweens, one for each coordinate of four layers. Each DOMove method
 * hands sway a layer, an axis, its ranges and a pointer to itself; sway starts one tween whose
 * completion calls that method again, so a chain lives as long as its tweens complete. The two
 * chains of a layer run at the same time with different durations, so each may write its own
 * coordinate and no other. onDestroy stops them through the layer's transform, which is the key
 * they share.
 */
#include "scenery/AnimateMontain.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"

void AnimateMontain::onStart() {
    DOMovem1_1X();
    DOMovem1_1Y();
    DOMovem1_2X();
    DOMovem1_2Y();
    DOMovem2X();
    DOMovem2Y();
    DOMovem3X();
    DOMovem3Y();
}

void AnimateMontain::DOMovem1_1X() {
    sway(m1_1.get(), Axis::LocalX, -3.64f, -1.46f, 10, 20, &AnimateMontain::DOMovem1_1X);
}
void AnimateMontain::DOMovem1_1Y() {
    sway(m1_1.get(), Axis::LocalY, -0.62f, -0.23f, 5, 10, &AnimateMontain::DOMovem1_1Y);
}
void AnimateMontain::DOMovem1_2X() {
    sway(m1_2.get(), Axis::LocalX, 1.91f, 4.18f, 10, 20, &AnimateMontain::DOMovem1_2X);
}
void AnimateMontain::DOMovem1_2Y() {
    sway(m1_2.get(), Axis::LocalY, -0.62f, -0.23f, 5, 10, &AnimateMontain::DOMovem1_2Y);
}
void AnimateMontain::DOMovem2X() { sway(m2.get(), Axis::WorldX, -1.4f, 1.4f, 5, 10, &AnimateMontain::DOMovem2X); }
void AnimateMontain::DOMovem2Y() { sway(m2.get(), Axis::LocalY, -1.25f, -1.03f, 5, 10, &AnimateMontain::DOMovem2Y); }
void AnimateMontain::DOMovem3X() { sway(m3.get(), Axis::WorldX, -0.3f, 0.3f, 5, 10, &AnimateMontain::DOMovem3X); }
void AnimateMontain::DOMovem3Y() { sway(m3.get(), Axis::LocalY, -1.74f, 0.0f, 10, 20, &AnimateMontain::DOMovem3Y); }

void AnimateMontain::sway(engine::Transform* layer, Axis axis, float lo, float hi, float minSeconds, float maxSeconds,
                          void (AnimateMontain::*next)()) {
    // Both draws come before the null check, so an unset layer uses up as many random values as a
    // set one.
    const float end = world().random().range(lo, hi);
    const float seconds = world().random().range(minSeconds, maxSeconds);
    // No tween means no completion, so the chain of an unset layer ends here.
    if (!layer) return;
    engine::Transform& t = *layer;
    engine::TweenHandle tween;
    switch (axis) {
        case Axis::LocalY:
            tween = engine::moveLocalY(t, end, seconds);
            break;
        case Axis::LocalX:
            // Keyed and owned like the transform builders: killTarget(&t) stops it too.
            tween = world().tweens().toFloat(
                &t, t.life(), [&t] { return t.localPosition().x; },
                [&t](float x) {
                    // Reads the position afresh at each update, so the Y written meanwhile by the
                    // layer's other chain survives.
                    engine::Vec3 p = t.localPosition();
                    p.x = x;
                    t.setLocalPosition(p);
                },
                end, seconds);
            break;
        case Axis::WorldX:
            tween = world().tweens().toFloat(
                &t, t.life(), [&t] { return t.position().x; },
                [&t](float x) {
                    engine::Vec3 p = t.position();
                    p.x = x;
                    t.setPosition(p);
                },
                end, seconds);
            break;
    }
    // The tween ends with the layer's object, and onDestroy kills the layers' tweens, so `this` is
    // alive whenever the callback runs.
    tween.setEase(engine::Ease::InOutBack).onComplete([this, next] { (this->*next)(); });
}

void AnimateMontain::onDestroy() {
    // Lists pointers, so no Ref is copied; one kill per layer covers both its X and Y chain.
    for (const auto* layer : {&m1_1, &m1_2, &m2, &m3})
        if (*layer) world().tweens().killTarget(layer->get());
}
