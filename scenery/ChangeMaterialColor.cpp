/*
 * Starts five chains that each animate one property of the renderer's material. A chain method
 * draws an end value and a duration and passes them, with a pointer to itself, to floatStep or
 * colorStep; the tween's completion calls that pointer and so draws again. The chains share the
 * renderer `r` and nothing else, so their durations drift apart freely.
 */
#include "scenery/ChangeMaterialColor.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderTweens.h"
#include "services/Constant.h"

namespace {

// Opaque white without a Constant in the scene, as for an empty palette.
engine::Color paletteOf(Constant* constant) {
    return constant ? constant->RandomBrightColor() : engine::Color::white();
}

}  // namespace

void ChangeMaterialColor::onStart() {
    // Must come before the chains start: without a renderer each would stop at its first step, and
    // nothing starts them again.
    r = gameObject().getComponent<engine::Renderer>();
    AnimColor1();
    AnimColor2();
    AnimeOffset();
    AnimeUVOffsetX();
    AnimeUVOffsetY();
}

// Each step draws its end value first and its duration last.

void ChangeMaterialColor::AnimColor1() {
    engine::Color c = paletteOf(constant());
    // The upper bound of a whole-number range is excluded, so this draws 0 or 1: about half the
    // steps get a translucent colour, the others keep the palette's alpha.
    if (world().random().range(0, 2) == 0) c.a = world().random().range(0.4f, 0.6f);
    colorStep("_Color", c, world().random().range(3, 10), &ChangeMaterialColor::AnimColor1);
}

void ChangeMaterialColor::AnimColor2() {
    engine::Color c = paletteOf(constant());
    c.a = world().random().range(0.4f, 0.6f);
    colorStep("_Color2", c, world().random().range(3, 10), &ChangeMaterialColor::AnimColor2);
}

void ChangeMaterialColor::AnimeOffset() {
    // Just one branch is evaluated, so either mode takes a single draw here.
    const float value = isAngle ? world().random().range(-360.0f, 360.0f) : world().random().range(-1.0f, 1.0f);
    floatStep(isAngle ? "_Angle" : "_Offset", value, world().random().range(5, 20), &ChangeMaterialColor::AnimeOffset);
}

void ChangeMaterialColor::AnimeUVOffsetX() {
    const float value = world().random().range(-0.5f, 0.5f);
    floatStep("_UVXOffset", value, world().random().range(5, 20), &ChangeMaterialColor::AnimeUVOffsetX);
}

void ChangeMaterialColor::AnimeUVOffsetY() {
    const float value = world().random().range(-0.5f, 0.5f);
    floatStep("_UVYOffset", value, world().random().range(5, 20), &ChangeMaterialColor::AnimeUVOffsetY);
}

// The material belongs to this object's renderer, so its tweens end with this component: `this`
// is safe in their callbacks.

void ChangeMaterialColor::floatStep(const char* property, float value, int seconds,
                                    void (ChangeMaterialColor::*next)()) {
    // Without a renderer no tween starts, so `next` is never called and the chain ends.
    if (!r) return;
    engine::materialFloatTo(r->material(), property, value, static_cast<float>(seconds))
        .onComplete([this, next] { (this->*next)(); });
}

void ChangeMaterialColor::colorStep(const char* property, engine::Color color, int seconds,
                                    void (ChangeMaterialColor::*next)()) {
    if (!r) return;
    engine::materialColorTo(r->material(), property, color, static_cast<float>(seconds))
        .onComplete([this, next] { (this->*next)(); });
}
