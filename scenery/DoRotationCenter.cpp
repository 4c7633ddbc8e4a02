/*
 * Sets its own rotation from `t`; an empty `t` leaves it alone.
 */
#include "scenery/DoRotationCenter.h"

void DoRotationCenter::onFrame() {
    if (t) transform().setRotation(t->rotation());
}
