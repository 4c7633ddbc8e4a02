#pragma once
// The first lesson: on level 1, until the first press of each attempt, "Hold to rise, let go to
// fall" and a pressing finger show near the runner. The first press fades them out over
// fadeSeconds of game time; they come back at once with the next attempt at level 1, and never
// again once level 2 has been reached (the highest level stored is 2 or more). The pause screen
// hides it while it is up.
#include "engine/core/Handle.h"
#include "services/SceneHelper.h"

namespace engine {
class CanvasGroup;
}

class HowToPlayHint : public SceneHelper {
public:
    float fadeSeconds = 0.4f;
    /// Fades the hint's labels and finger. Set by the scene.
    engine::Ref<engine::CanvasGroup> group;

    /// The hint is wanted now (it may still be fading in or out).
    bool Wanted();

    void onStart() override;
    /// After the frame's presses and set-ups: a press or a new attempt shows in its own frame.
    void onGui() override;
};
