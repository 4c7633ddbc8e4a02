#pragma once
// Covers the whole screen with a texture in the GUI pass and fades it by fadespeed alpha per
// second (out while fadeDir is -1). The change is applied on every GUI pass, a full frame's worth
// each; the cover goes on being drawn once transparent.
#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

class fade : public engine::Component {
public:
    // Set by the scene.
    engine::SpritePtr fadeTexture;
    float fadespeed = 0;  // alpha per second; 0 keeps the cover as it is
    /// Among the GUI quads; lower draws in front.
    int drawDepth = -1000;
    /// The cover's opacity, kept within 0..1.
    float alpha = 1;
    /// -1 fades out, +1 fades in.
    float fadeDir = -1;

    void onGui() override;
};
