// The runner's looks (blink, walk, jump) and the slash copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/GuyAnim.h"
#include "game/PlayerManager.h"
#include "game/SlashDestroyer.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class GuyAnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& root = world.createObject("PLAYER");
        auto& body = world.createObject("body", &root.transform());
        anim = &body.addComponent<GuyAnim>();
        auto& animator = body.addComponent<engine::Animator>();
        animator.addState("Idle", {});
        animator.addState("GuyAnimLegs", {});
        anim->animator = animator;
        anim->particle = world.createObject("particle", &body.transform());
        for (const char* name : {"head", "legs"})
            anim->listSpriteRenderer.emplace_back(
                world.createObject(name, &body.transform()).addComponent<engine::SpriteRenderer>());
        auto& hitbox = world.createObject("hitbox", &root.transform());
        hitbox.setTag("Player");
        collider = &hitbox.addComponent<engine::CircleCollider2D>();
        anim->m_collider = collider;
    }

    engine::SpriteRenderer& sprite(int i) { return *anim->listSpriteRenderer[static_cast<std::size_t>(i)]; }
    int blinkTweens(int i) { return world.tweens().countTarget(&sprite(i)); }

    engine::World world;
    GuyAnim* anim = nullptr;
    engine::CircleCollider2D* collider = nullptr;
};

}  // namespace

TEST_F(GuyAnimTest, BlinkTwiceLeavesOneTweenPerSprite) {
    anim->transform().setLocalRotation(30);
    anim->MakeItBlink();
    anim->MakeItBlink();
    EXPECT_EQ(blinkTweens(0), 1);
    EXPECT_EQ(blinkTweens(1), 1);
    EXPECT_TRUE(collider->enabled());
    EXPECT_EQ(anim->transform().localRotation(), 0);

    // The pulse: 0.3 after 0.1 s, back to opaque after 0.2 s, and on until stopped. A tween made
    // between frames starts at the next update.
    world.frame(kFrame);
    for (int i = 0; i < 6; ++i) world.frame(kFrame);
    EXPECT_NEAR(sprite(0).color.a, 0.3f, 1e-3f);
    for (int i = 0; i < 6; ++i) world.frame(kFrame);
    EXPECT_NEAR(sprite(0).color.a, 1, 1e-3f);
    for (int i = 0; i < 6; ++i) world.frame(kFrame);
    EXPECT_NEAR(sprite(1).color.a, 0.3f, 1e-3f);

    anim->StopBlink();
    EXPECT_EQ(blinkTweens(0), 0);
    EXPECT_EQ(blinkTweens(1), 0);
    EXPECT_EQ(sprite(0).color.a, 1);
    EXPECT_EQ(sprite(1).color.a, 1);
}

TEST_F(GuyAnimTest, StopBlinkWithNoneRunning) {
    sprite(0).color = {0.2f, 0.4f, 0.6f, 0.25f};
    collider->setEnabled(false);
    anim->StopBlink();
    EXPECT_EQ(sprite(0).color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_TRUE(collider->enabled());
}

TEST_F(GuyAnimTest, HalfTransparentSpriteStartsItsPulseFromOpaque) {
    sprite(0).color = engine::Color::white().withAlpha(0.5f);
    anim->MakeItBlink();
    EXPECT_EQ(sprite(0).color.a, 1);
    world.frame(kFrame);  // starts
    world.frame(kFrame);
    // One frame into a fall from 1 to 0.3; from 0.5 it would already be below 0.5.
    EXPECT_GT(sprite(0).color.a, 0.5f);
    EXPECT_LT(sprite(0).color.a, 1);
}

TEST_F(GuyAnimTest, EmptyListBlinksNothingAndEndsHittable) {
    anim->listSpriteRenderer.clear();
    collider->setEnabled(false);
    anim->MakeItBlink();
    EXPECT_EQ(world.tweens().activeCount(), 0);
    EXPECT_TRUE(collider->enabled());
}

TEST_F(GuyAnimTest, Poses) {
    struct Case {
        const char* name;
        std::vector<void (GuyAnim::*)()> calls;
        const char* state;
        bool particleShown;
    };
    const Case cases[] = {
        {"jump", {&GuyAnim::DoJump}, "Idle", true},
        {"walk after jump", {&GuyAnim::DoJump, &GuyAnim::DoWalk}, "GuyAnimLegs", false},
        {"stop after jump keeps the effect", {&GuyAnim::DoJump, &GuyAnim::StopAll}, "Idle", true},
        {"stop after walk", {&GuyAnim::DoWalk, &GuyAnim::StopAll}, "Idle", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Through a local: GCC 12's vptr check misreads `this` in (member->*pointer)() when the
        // fixture is in an unnamed namespace, and the sanitizer build would stop here.
        GuyAnim* const a = anim;
        for (auto call : c.calls) (a->*call)();
        EXPECT_EQ(anim->animator->currentState(), c.state);
        EXPECT_EQ(anim->particle->activeSelf(), c.particleShown);
    }
}

TEST(PlayerManager, TwoSlashesMakeTwoCopiesEachRemovedByItsOwnCall) {
    engine::World world;
    auto& anchor = world.createObject("slash anchor");
    anchor.transform().setPosition({1, 2, 0});
    anchor.transform().setRotation(40);
    auto& runner = world.createObject("runner");
    auto& player = runner.addComponent<PlayerManager>();
    player.parent = anchor.transform();
    player.SlashAnimGO = [](engine::World& w) -> engine::GameObject& {
        auto& root = w.createObject("slash");
        root.addComponent<SlashDestroyer>();
        w.createObject("blade", &root.transform());
        return root;
    };

    player.PlaySlash();
    player.PlaySlash();
    ASSERT_EQ(anchor.transform().childCount(), 2);
    std::vector<SlashDestroyer*> copies;
    for (engine::Transform* t : anchor.transform().children()) {
        EXPECT_EQ(t->localPosition(), (engine::Vec3{0, 0, 0}));
        EXPECT_EQ(t->localRotation(), 0);
        EXPECT_EQ(t->localScale(), (engine::Vec3{2, 2, 1}));
        copies.push_back(t->gameObject().getComponent<SlashDestroyer>());
    }

    copies[0]->DetroyMe();
    world.frame(kFrame);
    ASSERT_EQ(anchor.transform().childCount(), 1);
    EXPECT_EQ(anchor.transform().child(0)->gameObject().getComponent<SlashDestroyer>(), copies[1]);
    copies[1]->DetroyMe();
    world.frame(kFrame);
    EXPECT_EQ(anchor.transform().childCount(), 0);
    EXPECT_EQ(world.find("blade"), nullptr);
}
