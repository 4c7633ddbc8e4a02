#pragma once
// Animates the renderer's own material for ever in five independent chains: the gradient colours
// "_Color" and "_Color2", the gradient's "_Angle" or split "_Offset", and the texture scroll
// "_UVXOffset" and "_UVYOffset". Each tween's completion starts the next with fresh draws.
#include "engine/core/Handle.h"
#include "engine/render/SpriteRenderer.h"
#include "services/SceneHelper.h"

class ChangeMaterialColor : public SceneHelper {
public:
    /// Overwritten by the first-frame hook with the renderer on this object.
    engine::Ref<engine::Renderer> r;
    /// Set by the scene: the third chain turns "_Angle" (true) or moves "_Offset" (false).
    bool isAngle = false;

    void onStart() override;

private:
    friend struct SceneryChainAccess;  // the tests run one chain on its own

    // One step of each chain; whole-second durations, 3 to 9 s for colours and 5 to 19 s otherwise.
    void AnimColor1();
    void AnimColor2();
    void AnimeOffset();
    void AnimeUVOffsetX();
    void AnimeUVOffsetY();
    /// Tweens a float property of the material, then calls `next` on this component.
    void floatStep(const char* property, float value, int seconds, void (ChangeMaterialColor::*next)());
    void colorStep(const char* property, engine::Color color, int seconds, void (ChangeMaterialColor::*next)());
};
