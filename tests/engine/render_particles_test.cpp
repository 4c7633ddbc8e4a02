// Particle systems: the alive test the pools rely on, on the simulated clock.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

void frames(World& world, int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
}

// Built in a scope of its own, so that the settings are in place when it plays on enable.
ParticleSystem& burst(World& world, const char* name, float lifetime, Transform* parent = nullptr) {
    world.beginBuild();
    GameObject& o = world.createObject(name, parent);
    auto& ps = o.addComponent<ParticleSystem>();
    ps.settings.duration = 0.1f;
    ps.settings.burstCount = 8;
    ps.settings.startLifetimeMin = ps.settings.startLifetimeMax = lifetime;
    ps.settings.gravity = 9.8f;
    world.endBuild();
    return ps;
}

}  // namespace

TEST(ParticleSystem, AliveUntilTheLastParticleDies) {
    World world;
    ParticleSystem& ps = burst(world, "explosion", 1.0f);  // played on enable: the burst is out
    EXPECT_EQ(ps.particleCount(), 8);

    frames(world, 6);  // the 0.1 s emission cycle is over
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_EQ(ps.particleCount(), 8);
    frames(world, 53);  // 59 frames: just short of the 1 s lifetime
    EXPECT_TRUE(ps.isAlive());
    frames(world, 1);
    EXPECT_FALSE(ps.isAlive());
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST(ParticleSystem, ChildrenCountWhenAsked) {
    World world;
    world.beginBuild();
    ParticleSystem& root = burst(world, "wave", 0.5f);
    GameObject& middle = world.createObject("middle", &root.transform());  // no system of its own
    ParticleSystem& grandchild = burst(world, "sparks", 1.5f, &middle.transform());
    world.endBuild();

    frames(world, 60);
    EXPECT_FALSE(root.isAlive(false));
    EXPECT_TRUE(root.isAlive());
    EXPECT_TRUE(grandchild.isAlive());
    frames(world, 30);
    EXPECT_FALSE(root.isAlive());
}

TEST(ParticleSystem, LoopingStopAndDeactivation) {
    World world;
    ParticleSystem& ps = burst(world, "smoke", 0.5f);
    ps.settings.looping = true;
    ps.settings.ratePerSecond = 30;
    ps.stop(true);
    ps.play();  // again, looping now

    frames(world, 600);  // ten seconds: still going, and never beyond the fixed capacity
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_GT(ps.particleCount(), 8);
    EXPECT_LE(ps.particleCount(), ParticleSystem::kCapacity);

    ps.stop();  // emission ends, the particles out live on
    EXPECT_TRUE(ps.isAlive());
    frames(world, 30);
    EXPECT_FALSE(ps.isAlive());

    // Deactivating clears at once; activating plays again from a fresh burst.
    ps.play();
    ps.gameObject().setActive(false);
    EXPECT_FALSE(ps.isAlive());
    ps.gameObject().setActive(true);
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_EQ(ps.particleCount(), 8);
}

TEST(ParticleSystem, FrozenWhileTimeStands) {
    World world;
    ParticleSystem& ps = burst(world, "explosion", 0.5f);
    const Vec2 before = ps.particle(0).position;
    world.time().setTimeScale(0);
    frames(world, 120);
    EXPECT_TRUE(ps.isAlive());
    EXPECT_EQ(ps.particle(0).position, before);
    world.time().setTimeScale(1);
    frames(world, 30);
    EXPECT_FALSE(ps.isAlive());
}

TEST(ParticleSystem, LeavesTheSharedRandomSequenceAlone) {
    World world;
    for (int i = 0; i < 3; ++i) burst(world, "explosion", 0.5f);
    frames(world, 10);
    Random fresh;
    EXPECT_EQ(world.random().next(), fresh.next());
}
