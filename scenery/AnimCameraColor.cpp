#include "scenery/AnimCameraColor.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/tween/TweenManager.h"
#include "services/Constant.h"

namespace {

// Opaque white without a Constant in the scene, as for an empty palette.
engine::Color paletteOf(Constant* constant) {
    return constant ? constant->RandomBrightColor() : engine::Color::white();
}

}  // namespace

void AnimCameraColor::onStart() { AnimColor(); }

void AnimCameraColor::AnimColor() {
    const engine::Color target = paletteOf(constant());
    const int seconds = world().random().range(3, 10);
    engine::Camera* camera = world().mainCamera();
    if (!camera) return;
    // The tween ends with the camera's object; this component may live elsewhere.
    engine::backgroundColorTo(*camera, target, static_cast<float>(seconds))
        .onComplete([this] { AnimColor(); });
}

// The chain's tween lives on the camera, which may outlive this component: end it with us, so the
// callback above never finds `this` gone.
void AnimCameraColor::onDestroy() {
    if (engine::Camera* camera = world().mainCamera()) world().tweens().killTarget(camera);
}
