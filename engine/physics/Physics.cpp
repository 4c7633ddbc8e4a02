#include "engine/physics/Physics.h"

#include <algorithm>

namespace engine {

void Physics::add(Collider2D& collider) { colliders_.push_back(&collider); }
void Physics::remove(Collider2D& collider) { std::erase(colliders_, &collider); }
void Physics::step() {}
void Physics::clear() { colliders_.clear(); }

}  // namespace engine
