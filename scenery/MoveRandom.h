#pragma once
// Lets an object wander for ever within 10 % of its starting local X and Y (measured from the
// local origin), at local Z 1, over 3 to 9 whole seconds per move.
#include "engine/core/Component.h"

class MoveRandom : public engine::Component {
public:
    /// Overwritten by the first-frame hook with the object's local X and Y.
    float x = 0, y = 0;

    void onStart() override;

private:
    void DOMove();
};
