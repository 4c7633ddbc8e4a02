// The game scene as built in code: what it holds and how it is wired, the squares' contact rules
// on the real scene, the slash copies' own removal, and the menu buttons kept out of play.
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GuyAnim.h"
#include "game/LevelManager.h"
#include "game/PlayerManager.h"
#include "services/Constant.h"
#include "services/SoundManager.h"
#include "social/LeaderboardInit.h"
#include "tests/content/game_scene_fixture.h"
#include "ui/RateUsManager.h"

namespace {

using gametest::GameSceneTest;

// Shortcuts into the opened scene for the tests below. Each one searches the world again on every
// call and keeps no pointer, so it stays right when a test opens the scene several times, as
// ContactRules does once a row. They dereference what they find without a check, so the scene must
// be open before any of them is used.
class SceneGameTest : public GameSceneTest {
protected:
    // The progress is stored before the scene opens, so the first attempt is already at this
    // level. Last and highest level are the same number: nothing beyond the level counts as
    // reached.
    void OpenUntilPlay(int level) {
        StoreProgress(level, level);
        Open();
        UntilPlay();
    }
    GuyAnim& runner() { return *world.findObjectOfType<GuyAnim>(); }
    engine::Collider2D& runnerCollider() { return *runner().m_collider; }
    // The slash copies are hung under this transform. It has no children until the first slash,
    // which lets the contact test read its child count as the number of slashes made.
    engine::Transform& slashAnchor() { return *runnerCollider().gameObject().getComponent<PlayerManager>()->parent; }
};

}  // namespace

TEST_F(SceneGameTest, ScenesByNameAndBuildIndex) {
    EXPECT_EQ(world.sceneCount(), 2);
    // Loaded by index and then checked by name, so a change in the order of the two scenes shows
    // up here.
    world.loadScene(0);
    EXPECT_EQ(world.sceneName(), "Menu");
    EXPECT_NE(world.mainCamera(), nullptr);
    EXPECT_EQ(world.findObjectOfType<GameManager>(), nullptr);
    world.loadScene(1);
    EXPECT_EQ(world.sceneName(), "Game");
    EXPECT_NE(world.findObjectOfType<GameManager>(), nullptr);
}

TEST_F(SceneGameTest, HoldsOneOfEachManagerWiredTogether) {
    Open();
    GameManager& g = game();
    engine::Camera* camera = world.mainCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 20);
    EXPECT_EQ(camera->transform().position(), (engine::Vec3{0, 0, -10}));

    // The music loops on a child of the camera; the effects have a source of their own.
    engine::AudioSource* music = canvas().music();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->transform().parent(), &camera->transform());
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->clip);
    EXPECT_TRUE(music->isPlaying());  // sound is on in a fresh store
    auto* sound = world.findObjectOfType<SoundManager>();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->a);
    EXPECT_NE(sound->a.get(), music);
    EXPECT_TRUE(sound->soundBeep && sound->soundFail && sound->soundSuccess);

    // Ring and runner.
    ASSERT_TRUE(g.obstaclesParent && g.rotatePlayer && g.spriteDotGameOverZoom);
    EXPECT_EQ(g.obstaclesParent->position(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(g.rotatePlayer->position(), (engine::Vec3{0, 0, 0}));
    // The player hangs under rotatePlayer, which stands at the ring's centre: turning that one
    // transform carries the runner round the ring at a constant distance.
    EXPECT_EQ(player().parent(), g.rotatePlayer.get());
    EXPECT_FLOAT_EQ(playerY(), 4.19f);
    GuyAnim& body = runner();
    EXPECT_EQ(body.transform().parent(), &player());
    ASSERT_TRUE(body.animator && body.particle && body.m_collider);
    EXPECT_TRUE(body.animator->hasState("Idle"));
    EXPECT_TRUE(body.animator->hasState("GuyAnimLegs"));
    EXPECT_FALSE(body.listSpriteRenderer.empty());
    engine::GameObject& hitbox = body.m_collider->gameObject();
    EXPECT_EQ(hitbox.tag(), "Player");
    EXPECT_TRUE(hitbox.transform().isChildOf(player()));
    auto* slash = hitbox.getComponent<PlayerManager>();
    ASSERT_NE(slash, nullptr);
    EXPECT_TRUE(slash->SlashAnimGO);
    ASSERT_TRUE(slash->parent);
    // Either place will do, since a slash copy parented there moves with the runner in both cases.
    EXPECT_TRUE(slash->parent->isChildOf(player()) || slash->parent.get() == &hitbox.transform());

    // The failure dot draws in front of everything.
    int frontmost = 0;
    // The dot itself is left out of the maximum, as it could never be greater than its own order.
    // The maximum starts at 0, so the dot needs an order of at least 1 even if everything else
    // were below 0.
    for (const auto& o : world.objects())
        if (auto* r = o->getComponent<engine::SpriteRenderer>(); r && r != g.spriteDotGameOverZoom.get())
            frontmost = std::max(frontmost, r->sortingOrder);
    EXPECT_GT(g.spriteDotGameOverZoom->sortingOrder, frontmost);

    // Pools, and the one-of-a-kind managers.
    EXPECT_EQ(pool().squares.size(), 50u);
    EXPECT_EQ(pool().particles.size(), 10u);
    EXPECT_EQ(pool().waves.size(), 10u);
    // The name is part of the contact rules: a square whose name lacks "Square", in that case, is
    // ignored when the runner touches it.
    EXPECT_EQ(pool().squares[0]->gameObject().name(), "Square");
    EXPECT_NE(world.findObjectOfType<LevelManager>(), nullptr);
    EXPECT_NE(world.findObjectOfType<InputTouch>(), nullptr);
    // Has to be looked up before the frames run below, after which the same search must find
    // nothing.
    EXPECT_NE(world.findObjectOfType<LeaderboardInit>(), nullptr);
    auto* constant = world.findObjectOfType<Constant>();
    ASSERT_NE(constant, nullptr);
    EXPECT_GE(constant->backgroundColors.size(), 3u);

    // The leaderboard start-up stores our identifier and is gone two frames later.
    Frames(3);
    EXPECT_EQ(store.getString("__LEADERBOARDID"), "org.rimwhirl.levels");
    EXPECT_EQ(world.findObjectOfType<LeaderboardInit>(), nullptr);
}

TEST_F(SceneGameTest, EveryButtonIsOnScreen) {
    Open();
    CanvasManager& c = canvas();
    const std::vector<engine::Ref<engine::Button>> buttons = {
        c.buttonNextLevel, c.buttonLastLevel, c.buttonSetting, c.buttonUnlock, c.buttonLike,
        c.buttonLeaderboard, c.buttonRate, c.buttonShare, c.buttonMoreGames, c.buttonSound};
    std::vector<engine::GameObject*> elements = {&c.levelText->gameObject()};
    for (const auto& b : buttons) {
        ASSERT_TRUE(b);
        elements.push_back(&b->gameObject());
        b->transform().setLocalScale({1, 1, 1});  // full size: the level buttons show at 0.7, unlock at 0
    }
    // The settings column open: its longest reach.
    auto* grid = c.buttonSetting->transform().parent()->gameObject().getComponent<engine::GridLayoutGroup>();
    ASSERT_NE(grid, nullptr);
    // Set directly instead of tapping the button and waiting for the column to unfold. No frame
    // runs after this, so no animation can change the spacing while the boxes are measured.
    grid->spacing = {0, 10};

    // Two tall phones, one taller still and a landscape window: 9:16, 9:20, 9:21 and 16:9. Only
    // the size passed to the layout changes; the scene is opened once.
    for (engine::Vec2 screen : {engine::Vec2{1080, 1920}, engine::Vec2{720, 1600}, engine::Vec2{1080, 2520},
                               engine::Vec2{1920, 1080}}) {
        const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        for (engine::GameObject* o : elements) {
            SCOPED_TRACE(o->name());
            engine::UiFrame frame;
            ASSERT_TRUE(engine::resolveUiFrame(*o, w, h, frame));
            const engine::ScreenRect box = frame.screenRect();
            // A box collapsed to nothing would pass the edge checks below wherever it lay on the
            // screen.
            EXPECT_GT(box.width, 0);
            EXPECT_GE(box.x, 0);
            // Half a pixel is allowed for rounding in the scaled layout: on a 720 wide screen a
            // right edge at 720.5 still passes.
            EXPECT_LE(box.x + box.width, static_cast<float>(w) + 0.5f);
            EXPECT_LE(box.y + box.height, static_cast<float>(h) + 0.5f);
        }
    }
}

// The rate prompt's texts (the line wraps to two rows) and buttons stay inside its panel, and the
// panel on the screen, from a 9:20 phone to a landscape window.
TEST_F(SceneGameTest, RatePromptFitsItsPanelOnEveryScreen) {
    Open();
    const RateUsManager* rate = world.findObjectOfType<RateUsManager>();
    ASSERT_TRUE(rate && rate->popupCanvasGroup);
    const engine::Transform* panelAt = rate->popupCanvasGroup->transform().find("Panel");
    ASSERT_NE(panelAt, nullptr);
    const engine::GameObject* panel = &panelAt->gameObject();
    // The parts are looked up from the panel's parent, not from the panel, so finding them says
    // nothing about where they are drawn. That is why the rectangles are compared.
    const engine::Transform& prompt = *panelAt->parent();
    for (engine::Vec2 screen : {engine::Vec2{360, 800}, engine::Vec2{540, 960}, engine::Vec2{1080, 2400},
                               engine::Vec2{1280, 720}}) {
        const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::UiFrame frame;
        ASSERT_TRUE(engine::resolveUiFrame(*panel, w, h, frame));
        // Kept as a copy, because frame is filled again for each part in the loop below.
        const engine::ScreenRect p = frame.screenRect();
        EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.width <= w && p.y + p.height <= h);
        for (const char* name : {"Title", "Line", "ButtonRateNow", "ButtonLater", "ButtonNever"}) {
            SCOPED_TRACE(name);
            const engine::Transform* part = prompt.find(name);
            ASSERT_NE(part, nullptr);
            ASSERT_TRUE(engine::resolveUiFrame(part->gameObject(), w, h, frame));
            const engine::ScreenRect r = frame.screenRect();
            EXPECT_TRUE(r.x >= p.x && r.y >= p.y && r.x + r.width <= p.x + p.width && r.y + r.height <= p.y + p.height)
                << r.x << "," << r.y << " " << r.width << "x" << r.height << " in " << p.x << "," << p.y << " "
                << p.width << "x" << p.height;
        }
    }
}

// Each row sets up level 3 (five squares, two dark) until play, then delivers one contact.
TEST_F(SceneGameTest, ContactRules) {
    enum class Outcome { Nothing, GameOver, Slash };
    // Both pointers belong to the scene open at that moment and are of no use once the next row
    // opens its own.
    struct Contact {
        DotManager* square;
        engine::Collider2D* other;
    };
    // The contact is arranged by a function, not stored, because its square and collider exist
    // only after the row's scene has been opened.
    struct Case {
        const char* name;
        std::function<Contact()> arrange;
        Outcome outcome;
    };
    const auto light = [this] { return Contact{FirstSquare(false), &runnerCollider()}; };
    const auto dark = [this] { return Contact{FirstSquare(true), &runnerCollider()}; };
    const Case cases[] = {
        {"light square: slashed", light, Outcome::Slash},
        {"dark square: the attempt ends", dark, Outcome::GameOver},
        {"a name without \"Square\"",
         [&] {
             Contact c = light();
             c.square->gameObject().setName("square");  // case matters
             return c;
         },
         Outcome::Nothing},
        {"a collider not tagged Player",
         [&] {
             // The square is a light one that would be slashed by the runner, so the missing tag
             // is the only thing that can stop it.
             auto& stranger = world.createObject("stranger");
             return Contact{FirstSquare(false), &stranger.addComponent<engine::CircleCollider2D>()};
         },
         Outcome::Nothing},
        {"the runner's collider object inactive",
         [&] {
             // Starts from a dark square, so if the inactive collider were let through, the row
             // would fail with a game over.
             Contact c = dark();
             c.other->gameObject().setActive(false);
             return c;
         },
         Outcome::Nothing},
        {"the square inactive",
         [&] {
             Contact c = light();
             c.square->gameObject().setActive(false);
             return c;
         },
         Outcome::Nothing},
        {"after the attempt has ended",
         [&] {
             // Only the flag is set, so no game_over entry is traced and the expected count stays
             // 0.
             game().isGameOver = true;
             return light();
         },
         Outcome::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trace outlives the scene, so entries from the row before would be counted again
        // without this.
        trace.entries.clear();
        OpenUntilPlay(3);
        const Contact contact = c.arrange();
        ASSERT_NE(contact.square, nullptr);
        // The contact is delivered by hand, so the result does not depend on where the runner and
        // the square happen to be.
        RunInFrame([&] { contact.square->onTriggerBegin(*contact.other); });

        // Both counts are checked for every row, so a slash that also ended the attempt would
        // fail.
        EXPECT_EQ(trace.count("game_over"), c.outcome == Outcome::GameOver ? 1 : 0);
        EXPECT_EQ(trace.count("square_slashed"), c.outcome == Outcome::Slash ? 1 : 0);
        EXPECT_EQ(contact.square->isEnable, c.outcome != Outcome::Slash);  // a dark one stays in play
        EXPECT_EQ(slashAnchor().childCount(), c.outcome == Outcome::Slash ? 1 : 0);
        int effects = 0;
        for (const auto* list : {&pool().particles, &pool().waves})
            for (const auto& o : *list) effects += o->activeInHierarchy() ? 1 : 0;
        // A slash takes one object from each pool, one particle and one wave, hence 2.
        EXPECT_EQ(effects, c.outcome == Outcome::Slash ? 2 : 0);
    }
}

// Two slashes in quick succession: two copies on the runner, each gone when its own animation
// ends; the effects go back to their pools once their particles have died.
TEST_F(SceneGameTest, SlashCopiesAndEffectsRemoveThemselves) {
    OpenUntilPlay(3);
    std::vector<DotManager*> lights;
    for (DotManager* s : SquaresInPlay())
        if (!s->isBlack()) lights.push_back(s);
    // Level 3 has five squares, two of them dark, which leaves three light ones to choose from.
    ASSERT_GE(lights.size(), 2u);
    RunInFrame([&] { lights[0]->onTriggerBegin(runnerCollider()); });
    // The gap sets the two animations apart. Slashed in the same frame, both copies would finish
    // together and the check for exactly one left would find none.
    Frames(3);
    RunInFrame([&] { lights[1]->onTriggerBegin(runnerCollider()); });
    // Counts active copies, not children: a finished copy stays under the anchor, switched off, so
    // the child count alone would never drop.
    const auto slashesInPlay = [&] {
        int n = 0;
        for (engine::Transform* copy : slashAnchor().children()) n += copy->gameObject().activeSelf() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(slashesInPlay(), 2);
    for (engine::Transform* copy : slashAnchor().children()) {
        EXPECT_EQ(copy->localPosition(), (engine::Vec3{0, 0, 0}));
        EXPECT_EQ(copy->localScale(), (engine::Vec3{2, 2, 1}));
    }
    // Waits for the first copy to go, for at most 120 frames; a result above 0 means it happened
    // within them.
    const int first = FramesUntil([&] { return slashesInPlay() < 2; }, 120);
    ASSERT_GT(first, 0);
    EXPECT_EQ(slashesInPlay(), 1);
    ASSERT_GT(FramesUntil([&] { return slashesInPlay() == 0; }, 120), 0);
    EXPECT_EQ(slashAnchor().childCount(), 2);  // put away for the next slashes, not destroyed

    const auto effectsInPlay = [&] {
        int n = 0;
        for (const auto* list : {&pool().particles, &pool().waves})
            for (const auto& o : *list) n += o->activeInHierarchy() ? 1 : 0;
        return n;
    };
    // The effects last longer than the slash animations. Some must still be in play here, or the
    // wait below would have nothing to show.
    EXPECT_GT(effectsInPlay(), 0);
    EXPECT_GT(FramesUntil([&] { return effectsInPlay() == 0; }, 120), 0);  // within 2 s
}
