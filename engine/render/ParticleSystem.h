#pragma once
// A simple particle effect simulated in world space on scaled time (frozen while the time scale is
// 0). One emission cycle lasts `duration`: a burst at its start, plus `ratePerSecond` spread over
// it; a looping system starts the next cycle at once, the others stop emitting. Particles fly
// from the object's world position, age, fall under gravity and die at the end of their lifetime.
//
// Draws come from the system's own generator (seeded from its object's id), so effects never
// move the game's shared random sequence. Deactivating the object (or disabling the component)
// stops the system and clears its particles; enabling it plays again when playOnEnable is set.
#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/render/Sprite.h"

namespace engine {

struct ParticleSettings {
    float duration = 1;       // seconds of one emission cycle
    bool looping = false;
    bool playOnEnable = true;
    int burstCount = 10;      // particles at the start of every cycle
    float ratePerSecond = 0;  // particles spread evenly over the cycle
    float startLifetimeMin = 1, startLifetimeMax = 1;  // seconds
    float startSpeedMin = 1, startSpeedMax = 2;        // world units per second
    float startSize = 0.2f, endSize = 0.2f;            // world units, eased linearly over a lifetime
    Color startColor = Color::white(), endColor = Color::white();
    float gravity = 0;        // world units per second squared, towards -y
    float arcDegrees = 360;   // directions spread over this arc, centred on the object's local +y
    float spawnRadius = 0;    // world units around the object's position
};

struct Particle {
    Vec2 position;  // world units
    Vec2 velocity;  // world units per second
    float age = 0, lifetime = 1;  // seconds
};

class ParticleSystem : public Component {
public:
    static constexpr int kCapacity = 256;  // further emissions are dropped

    ParticleSettings settings;
    SpritePtr sprite;  // the picture of one particle; none draws a plain dot
    int sortingOrder = 0;

    /// Starts a new emission cycle with its burst, unless one is running.
    void play();
    /// Stops emitting; the particles out live on unless `clearParticles`.
    void stop(bool clearParticles = false);
    void clear() { count_ = 0; }
    bool isEmitting() const { return emitting_; }
    /// Still emitting or still showing particles; with children, any particle system on the
    /// objects below counts too.
    bool isAlive(bool withChildren = true) const;

    int particleCount() const { return count_; }
    const Particle& particle(int i) const { return particles_[static_cast<std::size_t>(i)]; }
    float sizeOf(const Particle& p) const;
    Color colorOf(const Particle& p) const;

    void setSeed(std::uint64_t seed) { random_.setSeed(seed); }
    /// Advances the simulation by `seconds`; onFrame calls it with the frame's scaled duration.
    void simulate(float seconds);

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    void emit(int n);

    std::array<Particle, kCapacity> particles_{};
    int count_ = 0;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float rateDebt_ = 0;  // fractional particles owed by ratePerSecond
    Random random_;
};

}  // namespace engine
