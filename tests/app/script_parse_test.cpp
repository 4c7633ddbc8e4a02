// Scripted touches: the file format, and how the touches reach the input state frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "app/Script.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace {

using Kind = app::ScriptTouch::Kind;

TEST(ScriptParse, GoodLinesCommentsAndBlankLines) {
    const auto r = app::ParseScript(
        "# warm-up\n"
        "\n"
        "2.5 release 10 20   # lift\r\n"
        "  1 press\n"
        "\t2.5\tpress\t-3\t4e2\n"
        "1e-1 release\n"
        "0 press 540 960",  // no newline at the end
        "s.txt");
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.touches.size(), 5u);
    // Sorted by time; the two touches at 2.5 s keep their order in the file.
    const double times[] = {0, 0.1, 1, 2.5, 2.5};
    const int lines[] = {7, 6, 4, 3, 5};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(r.touches[i].time, times[i]) << i;
        EXPECT_EQ(r.touches[i].line, lines[i]) << i;
    }
    EXPECT_EQ(r.touches[1].kind, Kind::Release);
    EXPECT_FALSE(r.touches[2].position);
    EXPECT_EQ(r.touches[3].position, engine::Vec2(10, 20));
    EXPECT_EQ(r.touches[4].position, engine::Vec2(-3, 400));
    EXPECT_TRUE(app::ParseScript("", "e").ok());
    EXPECT_TRUE(app::ParseScript("# nothing\n\n", "e").ok());
    // A UTF-8 byte-order mark is skipped at the start of the file, and only there.
    EXPECT_EQ(app::ParseScript("\357\273\2771 press\n", "b").touches.size(), 1u);  // the mark in octal
}

TEST(ScriptParse, MalformedLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"1 press\n2 pres\n", "t.txt:2: expected press, release, hide or show, got \"pres\""},
        {"\n\n1\n", "t.txt:3: expected <seconds> press|release [x y] or <seconds> hide|show, got 1 words"},
        {"1 press 5\n", "t.txt:1: expected <seconds> press|release [x y] or <seconds> hide|show, got 3 words"},
        {"1 press 5 6 7\n", "t.txt:1: expected <seconds> press|release [x y] or <seconds> hide|show, got 5 words"},
        {"x press\n", "t.txt:1: not a number of seconds: \"x\""},
        {"1s press\n", "t.txt:1: not a number of seconds: \"1s\""},
        {"nan press\n", "t.txt:1: not a number of seconds: \"nan\""},
        {"-1 press\n", "t.txt:1: time out of range (0 to 1e9 seconds): \"-1\""},
        {"1e300 press\n", "t.txt:1: time out of range (0 to 1e9 seconds): \"1e300\""},
        {"1 press a b\n", "t.txt:1: not a position in pixels: \"a b\""},
        {"1 press nan 5\n", "t.txt:1: not a position in pixels: \"nan 5\""},
        {"1 press inf 5\n", "t.txt:1: not a position in pixels: \"inf 5\""},
        {"1 press 5 2e7\n", "t.txt:1: position out of range (at most 1e6 pixels from the origin): \"5 2e7\""},
        {"1 PRESS\n", "t.txt:1: expected press, release, hide or show, got \"PRESS\""},
        {"1 hide 5 6\n", "t.txt:1: hide takes no position"},
        {"1 press\n\357\273\2772 release\n", "t.txt:2: not a number of seconds: \"\357\273\2772\""},
    };
    for (const auto& c : cases) {
        const auto r = app::ParseScript(c.text, "t.txt");
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_TRUE(r.touches.empty()) << c.text;
    }
}

TEST(ScriptParse, UnreadableFileIsAReadFailure) {
    bool readFailed = false;
    const auto r = app::LoadScript("/nonexistent/touches.txt", readFailed);
    EXPECT_TRUE(readFailed);
    EXPECT_EQ(r.error, "/nonexistent/touches.txt: cannot read the script file");
    app::LoadScript("/tmp", readFailed);
    EXPECT_TRUE(readFailed) << "a directory is not a script";
}

// Notes the pause hooks' flags with the frame they came in.
struct PauseNotes : engine::Component {
    std::vector<std::string> notes;
    int frame = 0;
    void onPause(bool paused) override { notes.push_back((paused ? "hide@" : "show@") + std::to_string(frame)); }
};

// Runs the player over frames of 1/60 s and records each frame's touches and the pause hooks.
struct Frames {
    engine::World world;
    engine::Input& input = world.input();
    std::vector<std::vector<engine::Touch>> seen;
    PauseNotes* pauses = &world.createObject("notes").addComponent<PauseNotes>();

    explicit Frames(const char* script, int count) {
        const auto parsed = app::ParseScript(script, "s");
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        app::ScriptPlayer player(parsed.touches);
        input.setScreenSize(1000, 2000);
        for (int frame = 0; frame < count; ++frame) {
            pauses->frame = frame;
            player.beforeFrame(world, (frame + 1) / 60.0);
            std::vector<engine::Touch> touches;
            for (int i = 0; i < input.touchCount(); ++i) touches.push_back(input.touch(i));
            seen.push_back(touches);
            input.endFrame();
        }
    }
};

TEST(ScriptPlayer, TouchArrivesInTheFirstFrameEndingAtOrAfterItsTime) {
    // Frame k ends at (k + 1) / 60 s: 1.0 s is exactly the end of frame 59, 0.5001 s falls in frame 30.
    Frames f("0.5001 press 10 20\n1.0 release\n", 62);
    EXPECT_TRUE(f.seen[29].empty());
    ASSERT_EQ(f.seen[30].size(), 1u);
    EXPECT_EQ(f.seen[30][0].phase, engine::TouchPhase::Began);
    EXPECT_EQ(f.seen[30][0].position, engine::Vec2(10, 20));
    EXPECT_EQ(f.seen[58][0].phase, engine::TouchPhase::Stationary);
    ASSERT_EQ(f.seen[59].size(), 1u);
    EXPECT_EQ(f.seen[59][0].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(f.seen[59][0].position, engine::Vec2(500, 1000)) << "no position: the screen centre";
    EXPECT_TRUE(f.seen[60].empty());
}

TEST(ScriptPlayer, SecondPressUsesTheNextFingerAndReleaseLiftsTheOldest) {
    Frames f("0 press\n0.1 press\n0.2 release\n0.3 release\n0.4 release\n", 30);
    ASSERT_EQ(f.seen[6].size(), 2u);  // 0.1 s is in frame 5; frame 6 shows both held
    EXPECT_EQ(f.seen[6][0].fingerId, 0);
    EXPECT_EQ(f.seen[6][1].fingerId, 1);
    ASSERT_EQ(f.seen[11].size(), 2u);  // 0.2 s: finger 0, down the longest, lifts
    EXPECT_EQ(f.seen[11][0].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(f.seen[11][0].fingerId, 0);
    ASSERT_EQ(f.seen[17].size(), 1u);
    EXPECT_EQ(f.seen[17][0].fingerId, 1);
    EXPECT_EQ(f.seen[17][0].phase, engine::TouchPhase::Ended);
    EXPECT_TRUE(f.seen[23].empty()) << "a release with no finger down does nothing";
}

// A hide lets go of the finger held (its release would never come) and pauses; a second hide and
// the release after it change nothing.
TEST(ScriptPlayer, HideAndShowRunThePauseHooks) {
    Frames f("0 press\n0.5 hide\n0.6 hide\n0.7 release\n2 show\n", 130);
    ASSERT_EQ(f.seen[29].size(), 1u);
    EXPECT_EQ(f.seen[29][0].phase, engine::TouchPhase::Ended);
    EXPECT_TRUE(f.seen[42].empty());
    EXPECT_EQ(f.pauses->notes, (std::vector<std::string>{"hide@29", "show@119"}));
}

}  // namespace
