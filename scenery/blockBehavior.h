#pragma once
// Moves an object back and forth along its own X axis, one step of `speed` per physics step,
// between a far turning point and the world's vertical axis (X = 0): on the left side between
// start X - desiredPosition and 0, on the right side between 0 and start X + desiredPosition.
// Without keepGoing it stops for good at the first turning point.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody2D.h"

class blockBehavior : public engine::Component {
public:
    // Set by the scene.
    bool keepGoing = false;
    bool goLeftSide = false;
    float desiredPosition = 0;  // from the start to the far turning point
    float speed = 0;            // units per physics step; negated at start on the left side
    /// Overwritten by the first-frame hook with the body on this object; not used further.
    engine::Ref<engine::Rigidbody2D> body;
    /// World X and Y at the first frame.
    engine::Vec2 startPosition;
    /// The far turning point.
    engine::Vec2 desiredVector;

    void onStart() override;
    void onPhysicsStep() override;

private:
    engine::Vec2 farPoint() const;
};
