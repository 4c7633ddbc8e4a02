#pragma once
// One obstacle square on the ring. Dark squares (isBlack) end the attempt when the runner touches
// them; light ones are slashed. Squares are made by the pool at start-up and only recycled.
//
// Names against roles: a dark square shows the *Destroy* face and line, a light one the *Avoid*
// pair. Each renderer sits on a child object of its own, shown or hidden by activating it.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "services/SceneHelper.h"

namespace engine {
class Transform;
class Collider2D;
}  // namespace engine

class DotManager : public SceneHelper {
public:
    /// In play: true from the pool handing the square out until it takes it back.
    bool isEnable = false;
    /// World distance (x, y) from the square to the pivot it was activated under, measured by
    /// ActivateLine; sets the link lines' length.
    float position = 0;

    // Set in the template. The link lines come in pairs: both present or both absent.
    engine::Ref<engine::SpriteRenderer> lineSpriteLinkToDestroySprite;
    engine::Ref<engine::SpriteRenderer> lineSpriteLinkToAvoidSprite;
    engine::Ref<engine::SpriteRenderer> spriteToDestroy;
    engine::Ref<engine::SpriteRenderer> spriteToAvoid;

    bool isBlack() const { return _isBlack; }
    /// Shows the artwork of the colour and sets the sorting orders; every write of false also
    /// moves the square 0.01 towards the camera (local z), so light squares sit in front.
    void isBlack(bool value);

    /// Places the square at target, measures its distance to CircleBorder's pivot, re-parents it
    /// there at scale 1 and stretches the link lines to X scale position * 50000.
    void ActivateLine(engine::Vec3 target, engine::Transform* CircleBorder);

    void onCreate() override;
    void onTriggerBegin(engine::Collider2D& other) override;

private:
    void Reset();
    void GameOverLogic(engine::Collider2D& col);

    bool _isBlack = false;
};
