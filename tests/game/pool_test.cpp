// The object pools: start-up contents, hand-out order, growth, taking back, and the effects
// that return themselves once their particles have died.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/AutoDestroyParticle.h"
#include "game/DotManager.h"
#include "game/PoolSystem.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Flags {
    // The order matters, since the tests fill these by position: {true, false, false} is a
    // particle effect, {false, true, false} a wave.
    bool isParticle = false, isWave = false, OnlyDeactivate = false;
};

// A burst of particles that live 0.6 s.
engine::Template effectTemplate(const char* name, Flags flags) {
    // Captures by value because the pool runs the template later, at start-up and again whenever
    // it grows. The name is kept as a pointer, so it has to be a string literal or otherwise
    // outlive the pool.
    return [name, flags](engine::World& world) -> engine::GameObject& {
        auto& root = world.createObject(name);
        auto& ps = root.addComponent<engine::ParticleSystem>();
        ps.settings.duration = 0.1f;
        ps.settings.burstCount = 8;
        // Equal limits leave nothing to chance: every particle lives exactly 0.6 s, so the timing
        // test gets the same result on each run.
        ps.settings.startLifetimeMin = ps.settings.startLifetimeMax = 0.6f;
        auto& autoDestroy = root.addComponent<AutoDestroyParticle>();
        autoDestroy.isParticle = flags.isParticle;
        autoDestroy.isWave = flags.isWave;
        autoDestroy.OnlyDeactivate = flags.OnlyDeactivate;
        return root;
    };
}

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { build({true, false, false}, {false, true, false}); }

    // Builds a pool with the given flags and, beside it, a ring to serve as the parent of squares
    // in play. With a parent outside the pool, a square's parent tells whether it is free.
    void build(Flags particle, Flags wave) {
        world.beginBuild();  // as in a scene: the templates are set before the creation hook
        auto& object = world.createObject("pool");
        pool = &object.addComponent<PoolSystem>();
        pool->squareTemplate = [](engine::World& w) -> engine::GameObject& {
            auto& root = w.createObject("Square");
            root.addComponent<DotManager>();
            return root;
        };
        pool->particleTemplate = effectTemplate("explosion", particle);
        pool->waveParticleTemplate = effectTemplate("wave", wave);
        ring = &world.createObject("ring").transform();
        // Only here does the pool's creation hook run and fill the lists, so the tests find them
        // ready without a frame.
        world.endBuild();
    }

    std::vector<DotManager*> spawnSquares(int n) {
        std::vector<DotManager*> out;
        for (int i = 0; i < n; ++i) out.push_back(pool->SpawnSquare({0, -10, 0}, 0, ring));
        return out;
    }

    engine::World world;
    PoolSystem* pool = nullptr;
    engine::Transform* ring = nullptr;
};

}  // namespace

TEST_F(PoolTest, StartsWithFiftyTenAndTenFreeChildren) {
    ASSERT_EQ(pool->squares.size(), 50u);
    ASSERT_EQ(pool->particles.size(), 10u);
    ASSERT_EQ(pool->waves.size(), 10u);
    for (const auto& s : pool->squares) {
        // The lists hold handles, so each is checked before it is followed.
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->isEnable);
        EXPECT_FALSE(s->gameObject().activeSelf());
        EXPECT_EQ(s->transform().parent(), &pool->transform());
    }
    for (const auto* list : {&pool->particles, &pool->waves})
        for (const auto& o : *list) {
            ASSERT_TRUE(o);
            EXPECT_FALSE(o->activeSelf());
            EXPECT_EQ(o->transform().parent(), &pool->transform());
        }
}

// The search starts from the front each time. Squares 0 and 1 are handed out, 0 is given back, and
// the next request gets 0 again rather than 2.
TEST_F(PoolTest, HandsOutTheFirstFreeSquareInCreationOrder) {
    DotManager* first = pool->SpawnSquare({2, -3, 0}, 45, ring);
    EXPECT_EQ(first, pool->squares[0].get());
    EXPECT_TRUE(first->isEnable);
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_EQ(first->transform().parent(), ring);
    EXPECT_NEAR(first->transform().position().x, 2, 1e-5f);
    EXPECT_NEAR(first->transform().position().y, -3, 1e-5f);
    EXPECT_NEAR(first->transform().rotation(), 45, 1e-4f);

    EXPECT_EQ(pool->SpawnSquare({}, 0, ring), pool->squares[1].get());
    pool->DespawnSquare(first);
    EXPECT_FALSE(first->isEnable);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_EQ(first->transform().parent(), &pool->transform());
    EXPECT_EQ(pool->SpawnSquare({}, 0, ring), first);
}

TEST_F(PoolTest, GrowsByOneWhenDry) {
    // Uses up the whole starting stock, so the next request has to create number 51, at index 50.
    // It comes back already in play.
    spawnSquares(50);
    DotManager* extra = pool->SpawnSquare({}, 0, ring);
    ASSERT_EQ(pool->squares.size(), 51u);
    EXPECT_EQ(extra, pool->squares[50].get());
    EXPECT_TRUE(extra->isEnable);

    for (int i = 0; i < 10; ++i) pool->SpawnParticle({}, 0);
    engine::GameObject* eleventh = pool->SpawnParticle({1, 1, 0}, 0);
    ASSERT_EQ(pool->particles.size(), 11u);
    EXPECT_EQ(eleventh, pool->particles[10].get());
    EXPECT_TRUE(eleventh->activeInHierarchy());
    // Each list grows on its own: the extra particle adds no wave.
    EXPECT_EQ(pool->waves.size(), 10u);
}

TEST_F(PoolTest, DespawnAllTakesBackOnlyWhatIsInPlay) {
    pool->DespawnAllSquares();  // none in play: nothing moves
    for (const auto& s : pool->squares) EXPECT_FALSE(s->isEnable);
    // Shows that the empty call left the order intact. With the two squares spawned next, squares
    // 0, 1 and 2 are in play when DespawnAll runs, together with one particle and one wave.
    EXPECT_EQ(pool->SpawnSquare({}, 0, ring), pool->squares[0].get());

    spawnSquares(2);
    pool->SpawnParticle({}, 0);
    pool->SpawnWave({}, 0);
    pool->DespawnAll();
    for (const auto& s : pool->squares) {
        EXPECT_FALSE(s->isEnable);
        EXPECT_EQ(s->transform().parent(), &pool->transform());
    }
    EXPECT_EQ(ring->childCount(), 0);
    for (const auto* list : {&pool->particles, &pool->waves})
        for (const auto& o : *list) EXPECT_FALSE(o->activeInHierarchy());
}

TEST_F(PoolTest, EffectReturnsWithinHalfASecondOfDying) {
    engine::GameObject* effect = pool->SpawnParticle({0, 0, 0}, 0);
    auto& particles = *effect->getComponent<engine::ParticleSystem>();
    // Negative means not dead yet; the loop fills it in once, at the first frame that finds no
    // live particle.
    double diedAt = -1;
    double t = 0;
    // The limit of 3 s ends the loop even if the effect never returns, and the checks below then
    // fail instead of hanging.
    while (effect->activeInHierarchy() && t < 3) {
        world.frame(kFrame);
        t += kFrame;
        if (diedAt < 0 && !particles.isAlive(true)) diedAt = t;
    }
    ASSERT_GT(diedAt, 0.5);  // alive at the first test, so the routine waited again
    EXPECT_FALSE(effect->activeInHierarchy());
    // The routine looks only every half second, so an effect that dies just after a look waits
    // almost that long. The extra frame allows for time advancing in whole frames.
    EXPECT_LE(t - diedAt, 0.5 + kFrame);
    EXPECT_EQ(effect->transform().parent(), &pool->transform());
    // Free again: the next hand-out takes it first.
    EXPECT_EQ(pool->SpawnParticle({}, 0), effect);
}

TEST(AutoDestroyParticle, WhatTheFlagsDo) {
    struct Case {
        const char* name;
        // Both templates get the same flags, so the outcome depends on the flags and not on which
        // list the effect came from.
        Flags flags;
        bool staysActive;
        bool backToPool;
    };
    const Case cases[] = {
        {"explosion", {true, false, false}, false, true},
        {"wave", {false, true, false}, false, true},
        {"only deactivate wins", {true, true, true}, false, false},
        {"no flag", {false, false, false}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        world.beginBuild();
        auto& poolObject = world.createObject("pool");
        auto& pool = poolObject.addComponent<PoolSystem>();
        pool.particleTemplate = effectTemplate("explosion", c.flags);
        pool.waveParticleTemplate = effectTemplate("wave", c.flags);
        auto& elsewhere = world.createObject("elsewhere");
        world.endBuild();

        // Moved away from the pool's object, so that a despawn shows in the parent.
        engine::GameObject* effect = c.flags.isWave && !c.flags.isParticle ? pool.SpawnWave({}, 0) : pool.SpawnParticle({}, 0);
        effect->transform().setParent(&elsewhere.transform());
        // 120 frames are 2 s, well beyond the 0.6 s life and the half-second wait that may follow
        // it.
        for (int i = 0; i < 120; ++i) world.frame(kFrame);

        EXPECT_EQ(effect->activeSelf(), c.staysActive);
        // Being inactive alone does not prove a return, since OnlyDeactivate also switches the
        // object off. The parent does: only a despawn moves it back under the pool.
        EXPECT_EQ(effect->transform().parent(), c.backToPool ? &pool.transform() : &elsewhere.transform());
    }
}
