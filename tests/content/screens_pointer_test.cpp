// Presses on the game screen's buttons, where they are on the screen: a button clicks when the
// press that began on it is let go over it, and neither the press nor its release reaches the
// game's touch input; presses elsewhere still do.
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/UiSystem.h"
#include "tests/content/game_scene_fixture.h"

namespace {

using gametest::GameSceneTest;

/// Counts what the game's touch input raises.
struct TouchCounter {
    int downs = 0, ups = 0;
    void Down(engine::Vec3) { ++downs; }
    void Up(engine::Vec3) { ++ups; }
};

class PointerTest : public GameSceneTest {
protected:
    TouchCounter touches;

    void SetUp() override {
        GameSceneTest::SetUp();
        InputTouch::onTouchDown.Subscribe(InputTouch::OnTouchDown::Of<&TouchCounter::Down>(&touches));
        InputTouch::onTouchUp.Subscribe(InputTouch::OnTouchDown::Of<&TouchCounter::Up>(&touches));
    }
    engine::Vec2 At(const engine::Component& c) {
        engine::UiFrame frame;
        EXPECT_TRUE(
            engine::resolveUiFrame(c.gameObject(), world.input().screenWidth(), world.input().screenHeight(), frame));
        return frame.screenRect().centre();
    }
    void Tap(engine::Vec2 p) {
        Press(p);
        Release(p);
    }
    void Click(engine::Vec2 p) {
        world.input().pressMouse(p);
        Frames(1);
        world.input().releaseMouse(p);
        Frames(1);
    }
    float ColumnSpacing() {
        const engine::GameObject& column = canvas().buttonSetting->transform().parent()->gameObject();
        return column.getComponent<engine::GridLayoutGroup>()->spacing.y;
    }
};

// A tap during the 1 s fold is ignored; the next one folds the column back, turning the other way.
TEST_F(PointerTest, TheSettingsButtonTogglesOncePerSecondAndTheGameSeesNoTap) {
    Open();
    Frames(10);
    engine::Button& settings = *canvas().buttonSetting;
    const engine::Vec2 at = At(settings);
    Tap(at);
    EXPECT_FALSE(settings.enabled());
    Frames(28);
    Tap(at);  // 0.5 s in: ignored
    Frames(30);
    EXPECT_EQ(ColumnSpacing(), 10);
    EXPECT_TRUE(settings.enabled());
    EXPECT_FLOAT_EQ(settings.transform().localRotation(), 360);
    EXPECT_EQ(trace.count("settings_toggled"), 1);

    Tap(at);
    Frames(60);
    EXPECT_EQ(ColumnSpacing(), -43);
    EXPECT_FLOAT_EQ(settings.transform().localRotation(), -360);  // from 0 as reported: one turn back
    EXPECT_EQ(trace.count("settings_toggled"), 2);

    EXPECT_EQ(touches.downs, 0);
    EXPECT_EQ(touches.ups, 0);
    EXPECT_EQ(world.findObjectOfType<engine::PointerRouter>()->pressesTaken(), 3);
}

TEST_F(PointerTest, ATapOffTheButtonsReachesTheGame) {
    Open();
    Frames(10);
    Tap(kCentre);
    EXPECT_EQ(touches.downs, 1);
    EXPECT_EQ(touches.ups, 1);
    // A button that is not shown (the unlock offer at scale 0) takes nothing either.
    Tap(At(*canvas().buttonUnlock));
    EXPECT_EQ(touches.downs, 2);
}

// The menu after the last level: its start button leads to the game, which goes on from there.
TEST_F(PointerTest, TheMenuStartsTheGame) {
    world.loadScene("Menu");
    EXPECT_EQ(world.sceneBuildIndex(), 0);
    engine::GameObject* start = world.find("ButtonStart");
    ASSERT_NE(start, nullptr);
    Frames(1);
    Tap(At(*start->getComponent<engine::Button>()));
    EXPECT_EQ(world.sceneName(), "Game");
    EXPECT_EQ(touches.downs, 0);
}

// Off a phone the mouse is the pointer: the press and its release both stay away from the game.
TEST_F(PointerTest, TheMouseClicksTheSoundButton) {
    world.input().setMobilePlatform(false);
    Open();
    Click(At(*canvas().buttonSetting));
    Frames(60);
    Click(At(*canvas().buttonSound));
    EXPECT_FALSE(Util::SoundIsOn());
    ASSERT_EQ(trace.count("sound"), 1);
    EXPECT_EQ(touches.downs, 0);
    EXPECT_EQ(touches.ups, 0);

    world.input().pressMouse(kCentre);
    Frames(1);
    EXPECT_EQ(touches.downs, 1);
}

enum class Move { DownOn, Off, On, UpOn, UpOff, Cancel };

struct PressRow {
    const char* name;
    bool mouse;
    std::vector<Move> moves;  // one a frame
    int clicks;
};

// The settings button, by finger and by mouse. Held over it, it is pressed and draws darker, its
// icon with it; off it, it is not.
TEST_F(PointerTest, AButtonClicksWhenLetGoOverIt) {
    const std::vector<PressRow> rows = {
        {"let go over it", false, {Move::DownOn, Move::UpOn}, 1},
        {"slid off and let go elsewhere", false, {Move::DownOn, Move::Off, Move::UpOff}, 0},
        {"slid off and back", false, {Move::DownOn, Move::Off, Move::On, Move::UpOn}, 1},
        {"cancelled", false, {Move::DownOn, Move::Cancel}, 0},
        {"the mouse let go over it", true, {Move::DownOn, Move::On, Move::UpOn}, 1},
        {"the mouse slid off", true, {Move::DownOn, Move::Off, Move::UpOff}, 0},
        {"the mouse let go by losing focus", true, {Move::DownOn, Move::Cancel}, 0},
    };
    for (const PressRow& row : rows) {
        SCOPED_TRACE(row.name);
        world.input().reset();
        world.input().setMobilePlatform(!row.mouse);
        trace.entries.clear();
        Open();
        Frames(10);
        engine::Button& settings = *canvas().buttonSetting;
        const engine::Vec2 on = At(settings), off = kCentre;
        engine::Input& input = world.input();
        bool held = false, over = false;
        for (Move move : row.moves) {
            const engine::Vec2 at = move == Move::Off || move == Move::UpOff ? off : on;
            if (row.mouse) {
                if (move == Move::DownOn)
                    input.pressMouse(at);
                else if (move == Move::UpOn || move == Move::UpOff)
                    input.releaseMouse(at);
                else if (move == Move::Cancel)
                    input.cancelMouse();
                else
                    input.setPointer(at);
            } else {
                if (move == Move::DownOn)
                    input.touchBegan(0, at);
                else if (move == Move::UpOn || move == Move::UpOff)
                    input.touchEnded(0, at);
                else if (move == Move::Cancel)
                    input.touchCanceled(0);
                else
                    input.touchMoved(0, at);
            }
            held = move == Move::DownOn || move == Move::On || move == Move::Off;
            over = move == Move::DownOn || move == Move::On;
            Frames(1);
            EXPECT_EQ(settings.pressed(), held && over);
            std::vector<engine::UiElement> ui;
            engine::collectUiElements(world, input.screenWidth(), input.screenHeight(), ui);
            for (const engine::UiElement& e : ui) {
                if (e.object == &settings.gameObject() || e.object->transform().parent() == &settings.transform()) {
                    EXPECT_EQ(e.shade, held && over ? engine::kUiPressedShade : 1.0f) << e.object->name();
                }
            }
            if (held) {
                EXPECT_EQ(trace.count("settings_toggled"), 0) << "nothing before the release";
            }
        }
        EXPECT_EQ(trace.count("settings_toggled"), row.clicks);
        EXPECT_EQ(touches.downs, 0);
        EXPECT_EQ(touches.ups, 0);
    }
}

}  // namespace
