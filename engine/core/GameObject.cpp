/*
 * Tells the World about changes to an object's active flag and component list once they are made.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : world_(world), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

Life GameObject::life() const { return {&world_.registry(), id_}; }

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_.refreshActivity(*this);
}

void GameObject::attach(std::unique_ptr<Component> c, unsigned hooks) {
    c->owner_ = this;
    c->hooks_ = hooks;
    // Taken before the move, which leaves c null; the component itself stays at the same address.
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_.attached(ref);
}

}  // namespace engine
