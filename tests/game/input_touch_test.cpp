// Touches and mouse presses turned into the class-wide press and release events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "input/InputTouch.h"
#include "services/RunContext.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Notes every event with the x of its position, which the cases use to tell the fingers apart.
struct Listener {
    // The cases compare this whole list in order, so a missing, doubled or swapped event fails.
    // The cast drops the fraction: x 540.0 is noted as "540".
    std::vector<std::string> heard;
    void Down(engine::Vec3 pos) { heard.push_back("down " + std::to_string(static_cast<int>(pos.x))); }
    void Up(engine::Vec3 pos) { heard.push_back("up " + std::to_string(static_cast<int>(pos.x))); }
    // Builds a fresh delegate bound to this object on every call. Two of them compare equal, which
    // is what lets a later call with down() unsubscribe an entry made by an earlier one. The
    // listener must stay where it is while subscribed.
    InputTouch::OnTouchDown down() { return InputTouch::OnTouchDown::Of<&Listener::Down>(this); }
    // Has the type of the press delegate too, because both events take the same one. The handler
    // alone tells them apart.
    InputTouch::OnTouchDown up() { return InputTouch::OnTouchDown::Of<&Listener::Up>(this); }
};

// Opens a run for the tests that touch the events directly. EdgeCases uses plain TEST instead,
// since it opens a run per case and two scopes may not be alive together.
class InputTouchTest : public ::testing::Test {
protected:
    RunScope run;
};

// What happens between two frames: the input, and the block switch.
using Step = std::function<void(engine::Input&, InputTouch&)>;

// The table is built before any world exists, so a step captures only its own numbers and is
// handed the input and the component when it is played.
Step began(int finger, float x) {
    return [=](engine::Input& in, InputTouch&) { in.touchBegan(finger, {x, 10}); };
}
Step ended(int finger, float x) {
    return [=](engine::Input& in, InputTouch&) { in.touchEnded(finger, {x, 10}); };
}
// Carries no position, unlike an ended touch, and the cases expect no release from it.
Step canceled(int finger) {
    return [=](engine::Input& in, InputTouch&) { in.touchCanceled(finger); };
}
Step pressMouse(float x) {
    return [=](engine::Input& in, InputTouch&) { in.pressMouse({x, 10}); };
}
Step releaseMouse(float x) {
    return [=](engine::Input& in, InputTouch&) { in.releaseMouse({x, 10}); };
}
// The play key, whose events carry the centre of the default 1080 x 1920 screen: x 540.
Step pressKey() {
    return [](engine::Input& in, InputTouch&) { in.pressKey(); };
}
Step releaseKey() {
    return [](engine::Input& in, InputTouch&) { in.releaseKey(); };
}
// The switch stays as set until another block step changes it, so a case that blocks in its first
// frame is still blocked in the later ones.
Step block(bool blocked) {
    return [=](engine::Input&, InputTouch& touch) { touch.BLOCK_INPUT = blocked; };
}

}  // namespace

TEST(InputTouch, EdgeCases) {
    using Frame = std::vector<Step>;
    // The steps inside one inner pair of braces all arrive before the same frame, and an empty
    // pair is a frame without new input. This is how a case says "in one frame" or "held".
    struct Case {
        const char* name;
        bool mobile;
        bool listenDown, listenUp;
        std::vector<Frame> frames;
        std::vector<std::string> heard;
    };
    // Blocking is judged when an event would be raised, not when the touch began. In the first
    // case finger 1 begins while blocked and is not heard. The block goes in frame 2, which raises
    // no late press, and the lift in frame 3 gives "up 100" alone.
    const Case cases[] = {
        {"blocked: nothing, then a release without its press",
         true, true, true,
         {{block(true), began(1, 100)}, {block(false)}, {ended(1, 100)}},
         {"up 100"}},
        {"blocked mouse", false, true, true, {{block(true), pressMouse(5), releaseMouse(5)}}, {}},
        {"A held while B begins; A lifts while B is down",
         true, true, true,
         {{began(1, 100)}, {}, {began(2, 200)}, {ended(1, 100)}, {}},
         {"down 100", "down 200", "up 100"}},
        {"A ends and B begins in one frame: B's press is lost",
         true, true, true,
         {{began(1, 100)}, {ended(1, 100), began(2, 200)}, {}, {ended(2, 200)}},
         {"down 100", "up 100", "up 200"}},
        {"no press listener: a beginning touch does not stop the loop",
         true, false, true,
         {{began(1, 100), began(2, 200), ended(2, 200)}},
         {"up 200"}},
        {"cancelled: no release follows", true, true, true, {{began(1, 100)}, {canceled(1)}, {}}, {"down 100"}},
        {"a phone ignores the mouse", true, true, true, {{pressMouse(5)}, {releaseMouse(5)}}, {}},
        {"a desktop ignores touches", false, true, true, {{began(1, 100)}, {ended(1, 100)}}, {}},
        {"a desktop press and release in one frame: both, press first",
         false, true, true,
         {{pressMouse(5), releaseMouse(6)}},
         {"down 6", "up 6"}},
        {"no listeners", true, false, false, {{began(1, 100)}, {ended(1, 100)}}, {}},
        {"blocked keys", false, true, true, {{block(true), pressKey()}, {releaseKey()}}, {}},
        {"a key tapped in one frame", false, true, true, {{pressKey(), releaseKey()}}, {"down 540", "up 540"}},
        {"a desktop: the key and the mouse hold one control, the first presses, the last releases",
         false, true, true,
         {{pressKey()}, {pressMouse(5)}, {releaseKey()}, {releaseMouse(6)}, {pressMouse(7)}, {pressKey()},
          {releaseMouse(8)}, {releaseKey()}},
         {"down 540", "up 6", "down 7", "up 540"}},
        {"a phone: the key beside the touches",
         true, true, true,
         {{began(1, 100)}, {pressKey()}, {releaseKey()}, {ended(1, 100)}},
         {"down 100", "down 540", "up 540", "up 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunScope run;  // each case starts with empty lists
        engine::World world;
        world.input().setMobilePlatform(c.mobile);
        auto& touch = world.createObject("input").addComponent<InputTouch>();
        Listener listener;
        if (c.listenDown) InputTouch::onTouchDown.Subscribe(listener.down());
        if (c.listenUp) InputTouch::onTouchUp.Subscribe(listener.up());
        // The order within a round matters: the steps feed the input, the frame lets the component
        // read it, and endFrame closes it before the next round's steps arrive.
        for (const Frame& f : c.frames) {
            for (const Step& step : f) step(world.input(), touch);
            world.frame(kFrame);
            world.input().endFrame();
        }
        EXPECT_EQ(listener.heard, c.heard);
    }
}

TEST_F(InputTouchTest, SubscribeAndUnsubscribe) {
    Listener a, b;
    auto& event = InputTouch::onTouchDown;
    event.Subscribe(InputTouch::OnTouchDown{});  // empty: nothing
    EXPECT_FALSE(event.HasListeners());

    // The list is now a, b, a. One raise therefore reaches a twice and b once.
    event.Subscribe(a.down());
    event.Subscribe(b.down());
    event.Subscribe(a.down());  // twice: called twice
    event.Raise({1, 0, 0});
    EXPECT_EQ(a.heard.size(), 2u);
    EXPECT_EQ(b.heard.size(), 1u);

    event.Unsubscribe(a.up());  // another method of the same object: not in the list
    EXPECT_EQ(event.ListenerCount(), 3);
    event.Unsubscribe(a.down());  // the last entry equal to it
    // Leaves the first of a's two entries, so the next raise must be heard exactly once.
    event.Unsubscribe(b.down());
    EXPECT_EQ(event.ListenerCount(), 1);
    a.heard.clear();
    event.Raise({2, 0, 0});
    EXPECT_EQ(a.heard, (std::vector<std::string>{"down 2"}));
    event.Unsubscribe(a.down());
    EXPECT_FALSE(event.HasListeners());
}

TEST_F(InputTouchTest, ARaiseWalksTheListAsItWasWhenItBegan) {
    // Unsubscribes b, subscribes c: b still hears this raise, c only the next one.
    struct Meddler {
        Listener* b;
        Listener* c;
        // Changes the list from inside a raise, which is the situation under test.
        void Down(engine::Vec3) {
            InputTouch::onTouchDown.Unsubscribe(b->down());
            InputTouch::onTouchDown.Subscribe(c->down());
        }
    };
    Listener b, c;
    Meddler meddler{&b, &c};
    // The meddler has to come before b. Were b first, it would have heard the raise before being
    // unsubscribed, and the test would pass whatever Raise did.
    InputTouch::onTouchDown.Subscribe(InputTouch::OnTouchDown::Of<&Meddler::Down>(&meddler));
    InputTouch::onTouchDown.Subscribe(b.down());
    InputTouch::onTouchDown.Raise({1, 0, 0});
    EXPECT_EQ(b.heard.size(), 1u);
    EXPECT_TRUE(c.heard.empty());
}
