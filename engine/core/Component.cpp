/*
 * Passes a component's requests on to its object and its World, which keeps the routines and timed
 * calls; all of it needs owner_, which is null until GameObject::attach, so none works in a
 * component's constructor.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }
Life Component::life() const { return owner_->life(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already changed here, so the World reads the new state.
    owner_->world().syncEnabled(*this);
}

void Component::startRoutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }
void Component::stopAllRoutines() { world().stopRoutines(*this); }
void Component::invoke(Callback<void()> fn, float delaySeconds) {
    world().addInvoke(*this, std::move(fn), delaySeconds, 0, false);
}
void Component::invokeRepeating(Callback<void()> fn, float delaySeconds, float intervalSeconds) {
    world().addInvoke(*this, std::move(fn), delaySeconds, intervalSeconds, true);
}
void Component::cancelInvokes() { world().cancelInvokes(*this); }

}  // namespace engine
