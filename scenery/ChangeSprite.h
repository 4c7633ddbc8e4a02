#pragma once
// Swaps the sprite of the sprite renderer on this object on request.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

class ChangeSprite : public engine::Component {
public:
    /// Overwritten by the first-frame hook with the sprite renderer on this object.
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    void onStart() override;
    void change(engine::SpritePtr differentSprite);
};
