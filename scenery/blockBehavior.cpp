#include "scenery/blockBehavior.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

void blockBehavior::onStart() {
    body = gameObject().getComponent<engine::Rigidbody2D>();
    startPosition = transform().position().xy();
    desiredVector = farPoint();
    if (goLeftSide) speed = -speed;
}

engine::Vec2 blockBehavior::farPoint() const {
    return {goLeftSide ? startPosition.x - desiredPosition : startPosition.x + desiredPosition, startPosition.y};
}

void blockBehavior::onPhysicsStep() {
    // Picks up a change of desiredPosition; a turning point that happens to equal +-desiredPosition
    // is kept as it is.
    if (desiredVector.x != desiredPosition && desiredVector.x != -desiredPosition) desiredVector = farPoint();
    engine::Vec3 p = transform().position();
    const bool turn = goLeftSide ? (p.x < desiredVector.x || p.x > 0) : (p.x > desiredVector.x || p.x < 0);
    if (turn) speed = keepGoing ? -speed : 0;
    // Along the object's own X axis: its rotation counts, its scale does not.
    const float r = transform().rotation() * engine::kDegToRad;
    p.x += std::cos(r) * speed;
    p.y += std::sin(r) * speed;
    transform().setPosition(p);
}
