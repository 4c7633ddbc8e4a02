#pragma once
// Spins an object for ever by random large turns: each step is a one-tween sequence to a Z angle
// of 360 to 519 degrees, positive or negative, over 3 to 10 seconds, turning beyond 360.
#include "engine/core/Component.h"
#include "engine/tween/Sequence.h"

class RotationBackgroundRandom : public engine::Component {
public:
    /// The sequence playing now; empty before the first step.
    engine::SequenceHandle sequence;

    void onStart() override;

private:
    void SequenceLogic();
};
