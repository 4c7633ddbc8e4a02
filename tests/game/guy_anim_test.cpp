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

// Builds one runner per test: a PLAYER root with two children, the body that carries GuyAnim, the
// animator and the sprites, and the hitbox with the collider. Tests call GuyAnim directly and step
// its tweens with world.frame. The raw pointers refer to components that live in world, so they
// are good only as long as the fixture is.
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
    // A tilt for MakeItBlink to clear; without it the check for rotation 0 would pass with no work
    // done.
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
    // Six frames of 1/60 s make one 0.1 s half of the pulse, from 1 down to 0.3; the next six lead
    // back to 1.
    for (int i = 0; i < 6; ++i) world.frame(kFrame);
    EXPECT_NEAR(sprite(0).color.a, 0.3f, 1e-3f);
    for (int i = 0; i < 6; ++i) world.frame(kFrame);
    EXPECT_NEAR(sprite(0).color.a, 1, 1e-3f);
    for (int i = 0; i < 6; ++i) world.frame(kFrame);
    EXPECT_NEAR(sprite(1).color.a, 0.3f, 1e-3f);

    // Called at the low point, alpha 0.3, so the exact 1 below has to be written by StopBlink and
    // cannot be left over from the pulse.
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
    // Only alpha is changed: red, green and blue keep the values set above, and the collider comes
    // back on even though no tween was running.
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
    // The runner is not rebuilt between cases, so the particle's state carries over. "stop after
    // walk" begins with it left on by the case before, and the false it expects has to come from
    // the walk, since StopAll leaves the particle alone.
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

TEST(PlayerManager, TwoSlashesPlayTwoCopiesEachPutAwayByItsOwnCallAndPlayedAgain) {
    engine::World world;
    auto& anchor = world.createObject("slash anchor");
    // Moved and turned so that a copy placed in world space instead of relative to the anchor
    // would show a non-zero local position and rotation in inPlay.
    anchor.transform().setPosition({1, 2, 0});
    anchor.transform().setRotation(40);
    auto& runner = world.createObject("runner");
    auto& player = runner.addComponent<PlayerManager>();
    player.parent = anchor.transform();
    int made = 0;
    player.SlashAnimGO = [&made](engine::World& w) -> engine::GameObject& {
        ++made;
        auto& root = w.createObject("slash");
        root.addComponent<SlashDestroyer>();
        w.createObject("blade", &root.transform());
        return root;
    };
    // Lists the active copies in child order and checks the placement of each one on every call,
    // so the later comparisons also cover where the copies sit.
    auto inPlay = [&] {
        std::vector<SlashDestroyer*> copies;
        for (engine::Transform* t : anchor.transform().children()) {
            if (!t->gameObject().activeSelf()) continue;
            EXPECT_EQ(t->localPosition(), (engine::Vec3{0, 0, 0}));
            EXPECT_EQ(t->localRotation(), 0);
            EXPECT_EQ(t->localScale(), (engine::Vec3{2, 2, 1}));
            copies.push_back(t->gameObject().getComponent<SlashDestroyer>());
        }
        return copies;
    };

    player.PlaySlash();
    player.PlaySlash();
    const std::vector<SlashDestroyer*> copies = inPlay();
    ASSERT_EQ(copies.size(), 2u);

    copies[0]->DetroyMe();
    world.frame(kFrame);
    EXPECT_EQ(inPlay(), (std::vector<SlashDestroyer*>{copies[1]}));
    // The copy put away plays the next slash, placed afresh: no new object.
    copies[0]->transform().setLocalScale({5, 5, 5});
    player.PlaySlash();
    // Equal in order as well: the reused copy keeps its place among the anchor's children, and
    // inPlay has checked that the scale of 5 became {2, 2, 1} again.
    EXPECT_EQ(inPlay(), copies);
    EXPECT_EQ(made, 2);
    for (SlashDestroyer* copy : copies) copy->DetroyMe();
    world.frame(kFrame);
    EXPECT_TRUE(inPlay().empty());
    EXPECT_EQ(world.find("blade"), nullptr);
}

namespace {

// Slashes from inside a frame, as a contact does, ahead of the copies' own every-frame hooks.
class SlashInFrame : public engine::Component {
public:
    engine::Ref<PlayerManager> player;
    bool due = false;
    void onFrame() override {
        if (due && player) player->PlaySlash();
        due = false;
    }
};

}  // namespace

TEST(PlayerManager, AReusedCopyPlaysAsLongAsANewOne) {
    engine::World world;
    auto& trigger = world.createObject("contact").addComponent<SlashInFrame>();
    auto& anchor = world.createObject("slash anchor");
    auto& player = world.createObject("runner").addComponent<PlayerManager>();
    player.parent = anchor.transform();
    // Three entries share one blank sprite, since only their number matters: at 1/60 s each, the
    // state lasts three frames.
    const std::vector<engine::SpritePtr> frames(3, std::make_shared<engine::Sprite>());
    player.SlashAnimGO = [&frames](engine::World& w) -> engine::GameObject& {
        auto& root = w.createObject("slash");
        auto& destroyer = root.addComponent<SlashDestroyer>();
        root.addComponent<engine::SpriteRenderer>();
        auto& animator = root.addComponent<engine::Animator>();
        animator.addState("Slash", {frames, 1.0f / 60, false});
        // The callback is kept after this lambda returns, so it holds a Ref by value and tests it
        // before use.
        const engine::Ref<SlashDestroyer> self(destroyer);
        animator.onStateEnd([self](const std::string&) {
            if (self) self->DetroyMe();
        });
        return root;
    };
    trigger.player = player;
    // Plays a slash within one frame, then counts further frames until the copy turns inactive: 1,
    // 2, 3, and out. The limit of 10 ends the loop for a copy that never finishes, and the wrong
    // count then fails the test. front() needs that first frame to have made a copy.
    auto framesShown = [&] {
        trigger.due = true;
        world.frame(kFrame);
        int shown = 0;
        while (player.slashes.front()->activeSelf() && shown < 10) {
            world.frame(kFrame);
            ++shown;
        }
        return shown;
    };

    EXPECT_EQ(framesShown(), 3);  // the frame it starts in shows its first picture, then 3 frames
    // Now the same copy plays again; a clock or picture left from the first run would shorten the
    // count.
    EXPECT_EQ(framesShown(), 3);
    // A single copy proves that the second run took the reuse path and did not just time another
    // new object.
    EXPECT_EQ(player.slashes.size(), 1u);
}
