#pragma once
// Sways four scenery layers for ever: each layer's X and Y run their own chain of InOutBack
// tweens to a random place over a random (not whole) number of seconds.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

class AnimateMontain : public engine::Component {
public:
    // Set by the scene: the four layers.
    engine::Ref<engine::Transform> m1_1, m1_2, m2, m3;

    void onStart() override;
    void onDestroy() override;

private:
    friend struct SceneryChainAccess;  // the tests run one chain on its own

    // m1_1 and m1_2 move in local X and Y; m2 and m3 in world X and local Y.
    void DOMovem1_1X();
    void DOMovem1_1Y();
    void DOMovem1_2X();
    void DOMovem1_2Y();
    void DOMovem2X();
    void DOMovem2Y();
    void DOMovem3X();
    void DOMovem3Y();

    enum class Axis { LocalX, WorldX, LocalY };
    /// Draws the end between lo and hi, then the duration between minSeconds and maxSeconds, and
    /// tweens that coordinate of the layer; its completion calls `next`.
    void sway(engine::Transform* layer, Axis axis, float lo, float hi, float minSeconds, float maxSeconds,
              void (AnimateMontain::*next)());
};
