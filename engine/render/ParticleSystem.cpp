/*
 * Runs the particles in a fixed array whose first count_ entries are alive. A step ages and moves
 * those first, then works out how many new ones the running cycle owes and appends them through
 * emit. Playing and stopping switch the emission, and the component hooks drive both, with one
 * step per frame.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// Ages that land on a lifetime within this count as reached, so that a 1 s lifetime ends on the
// 60th frame of 1/60 s despite rounding.
constexpr float kAgeEpsilon = 1e-5f;

// Asks each system about itself alone, since the recursion already visits the objects further
// down.
bool anyAliveBelow(const Transform& t) {
    for (const Transform* child : t.children()) {
        for (const auto& c : child->gameObject().components())
            if (c->is<ParticleSystem>() && static_cast<const ParticleSystem&>(*c).isAlive(false)) return true;
        if (anyAliveBelow(*child)) return true;
    }
    return false;
}

}  // namespace

void ParticleSystem::onCreate() {
    const ObjectId id = gameObject().id();
    setSeed(0x9e3779b97f4a7c15ULL ^ (std::uint64_t{id.index} << 32 | id.generation));
}

void ParticleSystem::onEnable() {
    if (settings.playOnEnable) play();
}

void ParticleSystem::onDisable() { stop(true); }

void ParticleSystem::onFrame() { simulate(world().time().deltaTime()); }

void ParticleSystem::play() {
    if (emitting_) return;
    emitting_ = true;
    cycleTime_ = 0;
    rateDebt_ = 0;
    emit(settings.burstCount);
}

void ParticleSystem::stop(bool clearParticles) {
    emitting_ = false;
    if (clearParticles) count_ = 0;
}

bool ParticleSystem::isAlive(bool withChildren) const {
    // Particles still out count as alive even after emission has stopped, so an effect can finish
    // before it reads as dead.
    if (emitting_ || count_ > 0) return true;
    // A system's state only lives between its enable and disable hooks, so inactive children read
    // as dead without a check of their own.
    return withChildren && anyAliveBelow(transform());
}

float ParticleSystem::sizeOf(const Particle& p) const {
    // A lifetime of zero or less would divide badly, so it reads as the end of the life: t = 1
    // gives endSize.
    const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return lerp(settings.startSize, settings.endSize, t);
}

Color ParticleSystem::colorOf(const Particle& p) const {
    const float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return lerp(settings.startColor, settings.endColor, t);
}

void ParticleSystem::simulate(float seconds) {
    if (seconds <= 0) return;
    // Order within the array does not matter, so the dead are replaced by the last particle.
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<std::size_t>(i)];
        p.age += seconds;
        if (p.age >= p.lifetime - kAgeEpsilon) {
            // The index stays put here, because the particle moved into this slot has not been
            // aged in this step yet. When the dead one is itself the last, it is copied onto
            // itself and the loop ends.
            p = particles_[static_cast<std::size_t>(--count_)];
            continue;
        }
        // Velocity changes before position, so a step already moves with the new speed. From rest
        // with gravity 10, a step of 0.1 s gives -1 and a move of -0.1.
        p.velocity.y -= settings.gravity * seconds;
        p.position = p.position + p.velocity * seconds;
        ++i;
    }
    if (!emitting_) return;

    cycleTime_ += seconds;
    const float duration = std::max(settings.duration, 0.0f);
    // Counts the part of the step that lies inside the cycle. With duration 1, a step of 0.1 s
    // starting at 0.95 counts for 0.05 s.
    const float inCycle = std::min(seconds, std::max(duration - (cycleTime_ - seconds), 0.0f));
    rateDebt_ += settings.ratePerSecond * inCycle;
    // The fraction is carried over: at 30 per second and 1/60 s steps, each step adds 0.5, so
    // about every second step emits one.
    const int owed = static_cast<int>(rateDebt_);
    rateDebt_ -= static_cast<float>(owed);
    emit(owed);

    if (cycleTime_ < duration - kAgeEpsilon) return;
    if (!settings.looping) {
        emitting_ = false;
        return;
    }
    cycleTime_ = duration > 0 ? std::fmod(cycleTime_, duration) : 0.0f;
    emit(settings.burstCount);
}

void ParticleSystem::emit(int n) {
    const Vec2 origin = transform().position().xy();
    // An unrotated object gives 90 degrees, whose cosine and sine point along +y.
    const float facing = transform().rotation() + 90.0f;  // local +y
    const float halfArc = std::clamp(settings.arcDegrees, 0.0f, 360.0f) * 0.5f;
    for (int k = 0; k < n && count_ < kCapacity; ++k) {
        const float angle = (facing + random_.range(-halfArc, halfArc)) * kDegToRad;
        const float speed = random_.range(settings.startSpeedMin, settings.startSpeedMax);
        const float lifetime = random_.range(settings.startLifetimeMin, settings.startLifetimeMax);
        const Vec2 direction{std::cos(angle), std::sin(angle)};
        Vec2 position = origin;
        // The offset follows the flight direction, so a particle starts on the line it flies
        // along. The extra random draw happens only with a radius, so setting one changes the
        // sequence that follows.
        if (settings.spawnRadius > 0) position = position + direction * (settings.spawnRadius * random_.range(0.0f, 1.0f));
        particles_[static_cast<std::size_t>(count_++)] = {position, direction * speed, 0, lifetime};
    }
}

}  // namespace engine
