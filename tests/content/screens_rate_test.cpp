// The rate prompt on the real game scene: the stored count after each check and choice, the popup
// holding game time and touch input, and its buttons pressed where they are on the screen or
// through a pad's focus.
#include <optional>
#include <string>
#include <vector>

#include "engine/input/DeviceInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSystem.h"
#include "services/Links.h"
#include "tests/content/game_scene_fixture.h"
#include "ui/RateUsManager.h"

namespace {

using gametest::GameSceneTest;

class RateTest : public GameSceneTest {
protected:
    RateUsManager& rate() { return *world.findObjectOfType<RateUsManager>(); }
    engine::CanvasGroup& popup() { return *rate().popupCanvasGroup; }
    bool popupShown() { return popup().gameObject().activeSelf(); }
    bool inputBlocked() { return world.findObjectOfType<InputTouch>()->BLOCK_INPUT; }
    int count() { return store.getInt(Util::NUMOFLEVELPLAYED, 0); }

    /// The centre of a UI element on the test's screen.
    engine::Vec2 At(const engine::Component& c) {
        engine::UiFrame frame;
        EXPECT_TRUE(
            engine::resolveUiFrame(c.gameObject(), world.input().screenWidth(), world.input().screenHeight(), frame));
        return frame.screenRect().centre();
    }
    /// A finger on the button and off again, as a player taps it.
    void Tap(const engine::Button& b) {
        Press(At(b));
        Release(At(b));
    }
    void OpenUntilSetUp() {
        Open();
        ASSERT_GT(FramesUntil([&] { return trace.count("level_started") > 0; }, 60), 0);
    }
};

enum class Step { Check, Yes, Later, Never };

struct CountRow {
    const char* name;
    std::optional<int> stored;  // empty: nothing stored yet
    std::vector<Step> steps;
    int after;
    int opened;  // popups opened
};

// Each step runs in a frame of its own, followed by two seconds for any fade.
TEST_F(RateTest, TheCountAfterEachCheckAndChoice) {
    const std::vector<CountRow> rows = {
        {"a fresh install counts from 0", std::nullopt, {Step::Check}, 1, 0},
        {"29 becomes 30 without a popup", 29, {Step::Check}, 30, 0},
        {"30 opens the popup and stays 30", 30, {Step::Check}, 30, 1},
        {"a count above the threshold still opens it", 45, {Step::Check}, 45, 1},
        {"later starts over", 30, {Step::Check, Step::Later}, 0, 1},
        {"later, then the next check counts 1", 30, {Step::Check, Step::Later, Step::Check}, 1, 1},
        {"never", 30, {Step::Check, Step::Never}, -1, 1},
        {"rate now", 30, {Step::Check, Step::Yes}, -1, 1},
        {"-1 is left alone and never opens", -1, {Step::Check, Step::Check}, -1, 0},
        {"rate now from the menu, never prompted", 12, {Step::Yes, Step::Check}, -1, 0},
    };
    for (const CountRow& row : rows) {
        SCOPED_TRACE(row.name);
        store.deleteKey(Util::NUMOFLEVELPLAYED);
        if (row.stored) store.setInt(Util::NUMOFLEVELPLAYED, *row.stored);
        trace.entries.clear();
        Open();
        for (Step step : row.steps) {
            RunInFrame([&] {
                switch (step) {
                    case Step::Check:
                        rate().CheckIfPromptRateDialogue();
                        break;
                    case Step::Yes:
                        rate().OnClickedYes();
                        break;
                    case Step::Later:
                        rate().OnClickedLater();
                        break;
                    case Step::Never:
                        rate().OnClickedNever();
                        break;
                }
            });
            Frames(120);
        }
        EXPECT_EQ(count(), row.after);
        EXPECT_EQ(trace.count("rate_prompt_opened"), row.opened);
    }
}

// Opened at the end of a failure: the level's restart waits for the choice and the fade out.
TEST_F(RateTest, ThePopupHoldsTheGameAndTakesChoicesOnlyOnceFadedIn) {
    store.setInt(Util::NUMOFLEVELPLAYED, 30);
    OpenUntilSetUp();
    const int started = trace.count("level_started");
    RunInFrame([&] { canvas().AnimationCameraGameOver({0, 0, 0}); });
    EXPECT_EQ(trace.count("rate_prompt_opened"), 1);
    EXPECT_EQ(world.time().timeScale(), 0);
    EXPECT_TRUE(inputBlocked());
    EXPECT_TRUE(popupShown());

    // Half-way through the opening fade (the default curve, OutQuad: 0.75) the buttons do nothing.
    Frames(30);
    EXPECT_NEAR(popup().alpha, 0.75f, 0.02f);
    Tap(*rate().btnLater);
    EXPECT_EQ(trace.count("rate_choice"), 0);
    EXPECT_EQ(count(), 30);

    Frames(40);
    EXPECT_EQ(popup().alpha, 1);
    EXPECT_TRUE(rate().listenersAttached());
    const double frozen = world.time().scaledTime();
    Tap(*rate().btnLater);
    EXPECT_EQ(trace.count("rate_choice"), 1);
    EXPECT_EQ(count(), 0);

    // The closing fade: game time still stopped, input still blocked, the level not restarted.
    Frames(50);
    EXPECT_EQ(world.time().scaledTime(), frozen);
    EXPECT_TRUE(inputBlocked());
    EXPECT_EQ(trace.count("level_started"), started);
    Frames(15);
    EXPECT_FALSE(popupShown());
    EXPECT_FALSE(inputBlocked());
    EXPECT_FALSE(rate().listenersAttached());
    EXPECT_EQ(world.time().timeScale(), 1);
    // The camera's 0.3 s return, then the same level again.
    EXPECT_GT(FramesUntil([&] { return trace.count("level_started") > started; }, 30), 0);
}

// The menu's rate and share buttons, with no popup up: the link opens, the prompt is off for good
// and the game stops for the popup's 1 s fade out.
TEST_F(RateTest, RateAndShareInTheMenuOpenTheLinkAndSilenceThePrompt) {
    for (bool share : {false, true}) {
        SCOPED_TRACE(share ? "share" : "rate");
        store.setInt(Util::NUMOFLEVELPLAYED, 7);
        trace.entries.clear();
        OpenUntilSetUp();
        Tap(*canvas().buttonSetting);  // the column folds out over 1 s
        Frames(60);
        world.log().clear();
        Tap(share ? *canvas().buttonShare : *canvas().buttonRate);
        EXPECT_EQ(count(), -1);
        EXPECT_TRUE(world.log().contains("open url " + Links::RateLink));
        EXPECT_EQ(trace.count("url_opened"), 1);
        EXPECT_TRUE(popupShown());
        EXPECT_EQ(world.time().timeScale(), 0);
        Frames(61);
        EXPECT_FALSE(popupShown());
        EXPECT_EQ(world.time().timeScale(), 1);
        EXPECT_FALSE(inputBlocked());
        RunInFrame([&] { rate().CheckIfPromptRateDialogue(); });
        EXPECT_EQ(count(), -1);
        EXPECT_EQ(trace.count("rate_prompt_opened"), 0);
    }
}

}  // namespace

// A pad player: the D-pad walks a focus (the pressed shade) over yes, later and never, top to
// bottom, and A answers with the focused one; none of it is a play press.
TEST_F(RateTest, APadStepsAFocusThroughThePromptAndAnswersIt) {
    store.setInt(Util::NUMOFLEVELPLAYED, 30);
    OpenUntilSetUp();
    RunInFrame([&] { canvas().AnimationCameraGameOver({0, 0, 0}); });
    Frames(70);
    ASSERT_TRUE(rate().listenersAttached());

    engine::DeviceInput pad(world.input());
    using B = engine::DeviceInput::PadButton;
    int playPresses = 0;
    auto press = [&](B b) {
        pad.padButton(1, b, true);
        pad.padButton(1, b, false);
        if (world.input().keyDown()) ++playPresses;
        Frames(1);
    };
    engine::Button* yes = rate().btnYes.get();
    engine::Button* later = rate().btnLater.get();
    engine::Button* never = rate().btnNever.get();
    auto focused = [&]() -> engine::Button* {
        engine::Button* shown = nullptr;
        for (engine::Button* b : {yes, later, never})
            if (b->pressed()) {
                EXPECT_EQ(shown, nullptr) << "one focus";
                shown = b;
            }
        return shown;
    };
    EXPECT_EQ(focused(), nullptr) << "no focus before the pad is used";
    struct Row {
        B step;
        engine::Button* then;
    };
    for (Row row : {Row{B::DpadDown, yes}, Row{B::DpadDown, later}, Row{B::DpadUp, yes}, Row{B::DpadRight, yes},
                    Row{B::DpadDown, later}, Row{B::DpadDown, never}, Row{B::DpadDown, never}}) {
        press(row.step);
        EXPECT_EQ(focused(), row.then);
    }
    EXPECT_EQ(trace.count("rate_choice"), 0);
    press(B::A);
    EXPECT_EQ(trace.count("rate_choice"), 1);
    EXPECT_EQ(count(), -1) << "never";
    EXPECT_EQ(playPresses, 0);
    Frames(70);
    EXPECT_FALSE(popupShown());
    EXPECT_EQ(focused(), nullptr) << "the focus went with the prompt";
}
