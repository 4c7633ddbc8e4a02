// What the window's devices feed the game: coordinates turned into drawable pixels with y up,
// the mouse button, Space and Up as one play key apart from it, fingers as touches with the mobile
// switch, focus loss letting go, Escape as quit or back press, gamepads as play keys or as the
// focus under an overlay; and how much audio a frame queues.
#include <gtest/gtest.h>

#include "engine/backend/sdl/AudioDevice.h"
#include "engine/input/DeviceInput.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

class DeviceInputTest : public ::testing::Test {
protected:
    Input input;
    DeviceInput device{input};

    void SetUp() override { device.setSizes(540, 960, 540, 960); }
    /// What the game sees of the frame, then the frame ends.
    struct Seen {
        bool down, held, up;
        Vec2 pointer;
    };
    Seen endFrame() {
        const Seen s{input.mouseButtonDown(0), input.mouseButton(0), input.mouseButtonUp(0),
                     input.mousePosition().xy()};
        input.endFrame();
        return s;
    }
};

}  // namespace

TEST_F(DeviceInputTest, PositionsBecomeDrawablePixelsWithYUp) {
    struct Case {
        int windowW, windowH, drawableW, drawableH;
        float x, y;
        Vec2 expected;
    };
    const Case cases[] = {
        {540, 960, 540, 960, 0, 0, {0, 960}},      // top-left of the window
        {540, 960, 540, 960, 540, 960, {540, 0}},  // bottom-right
        {540, 960, 540, 960, 100, 200, {100, 760}},
        {540, 960, 1080, 1920, 100, 200, {200, 1520}},  // high-DPI: twice the pixels
    };
    for (const Case& c : cases) {
        device.setSizes(c.windowW, c.windowH, c.drawableW, c.drawableH);
        EXPECT_EQ(input.screenWidth(), c.drawableW);
        EXPECT_EQ(input.screenHeight(), c.drawableH);
        EXPECT_EQ(device.fromWindow(c.x, c.y), c.expected) << c.x << ", " << c.y;
    }
    device.setSizes(540, 960, 1080, 1920);
    EXPECT_EQ(device.fromNormalized(0.25f, 0.25f), (Vec2{270, 1440}));
}

// A key is no pointer: it moves neither the mouse nor its button.
TEST_F(DeviceInputTest, SpaceAndUpAreOnePlayKeyBesideTheMouse) {
    device.mouseMoved(10, 10);
    device.key(DeviceInput::Key::Space, true, false);
    EXPECT_TRUE(input.keyDown());
    Seen s = endFrame();
    EXPECT_FALSE(s.down);
    EXPECT_EQ(s.pointer, (Vec2{10, 950})) << "the pointer stays where the mouse is";

    device.key(DeviceInput::Key::Space, true, true);  // the key repeats while held
    device.key(DeviceInput::Key::Up, true, false);    // and Up joins in
    EXPECT_FALSE(input.keyDown()) << "no second press while one is held";
    device.mouseButton(true, 10, 10);
    s = endFrame();
    EXPECT_TRUE(s.down) << "the mouse is a button of its own";

    device.key(DeviceInput::Key::Space, false, false);
    EXPECT_FALSE(input.keyUp()) << "Up still holds it";
    EXPECT_TRUE(input.keyHeld());
    endFrame();
    device.key(DeviceInput::Key::Up, false, false);
    EXPECT_TRUE(input.keyUp());
    device.mouseButton(false, 20, 30);
    s = endFrame();
    EXPECT_TRUE(s.up);
    EXPECT_EQ(s.pointer, (Vec2{20, 930}));

    device.key(DeviceInput::Key::Up, true, false);
    device.key(DeviceInput::Key::Up, false, false);  // tapped within one frame
    EXPECT_TRUE(input.keyDown());
    EXPECT_TRUE(input.keyUp());
    EXPECT_FALSE(input.keyHeld());
    endFrame();

    device.key(DeviceInput::Key::Up, false, false);  // a release with nothing held
    EXPECT_FALSE(input.keyUp());
}

TEST_F(DeviceInputTest, FocusLossLetsGoOfWhatIsHeld) {
    device.mouseButton(true, 100, 100);
    device.key(DeviceInput::Key::Space, true, false);
    endFrame();
    device.releaseAll();
    EXPECT_TRUE(input.keyUp());
    Seen s = endFrame();
    EXPECT_TRUE(s.up);
    EXPECT_FALSE(s.held);
    EXPECT_FALSE(device.primaryHeld());
    device.key(DeviceInput::Key::Space, false, false);  // its key-up comes after focus returns
    device.mouseButton(false, 100, 100);
    EXPECT_FALSE(input.keyUp());
    s = endFrame();
    EXPECT_FALSE(s.up);
}

TEST_F(DeviceInputTest, FingersBecomeTouchesAndTheFirstMakesTheScreenMobile) {
    EXPECT_FALSE(input.isMobilePlatform());
    const std::int64_t finger = 0x7fff00001234;  // devices hand out large ids
    device.fingerDown(finger, 0.5f, 0.25f);
    EXPECT_TRUE(input.isMobilePlatform());
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 0);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.touch(0).position, (Vec2{270, 720}));
    EXPECT_FALSE(input.mouseButtonDown(0)) << "a finger is not also a mouse press";
    input.endFrame();

    device.fingerDown(99, 0.1f, 0.1f);  // a second finger takes the next id
    device.fingerMoved(finger, 0.5f, 0.5f);
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.touch(0).position, (Vec2{270, 480}));
    EXPECT_EQ(input.touch(1).fingerId, 1);
    input.endFrame();

    device.fingerUp(finger, 0.5f, 0.5f);
    device.fingerDown(7, 0.9f, 0.9f);  // reuses the freed id 0 as a new touch
    ASSERT_EQ(input.touchCount(), 3);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.touch(2).fingerId, 0);
    EXPECT_EQ(input.touch(2).phase, TouchPhase::Began);
    input.endFrame();

    device.fingerUp(12345, 0, 0);  // never went down: ignored
    EXPECT_EQ(input.touchCount(), 2);

    // On a touch screen the mouse keeps working: it feeds a touch of its own.
    device.mouseButton(true, 270, 480);
    ASSERT_EQ(input.touchCount(), 3);
    EXPECT_EQ(input.touch(2).fingerId, DeviceInput::kPrimaryTouchId);
    EXPECT_EQ(input.touch(2).position, (Vec2{270, 480}));
    input.endFrame();
    device.releaseAll();
    for (int i = 0; i < input.touchCount(); ++i)
        EXPECT_TRUE(input.touch(i).phase == TouchPhase::Ended || input.touch(i).phase == TouchPhase::Canceled);
    input.endFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(DeviceInputTest, EscapeEndsTheGameUnlessAnOverlayCapturesIt) {
    EXPECT_TRUE(device.escape());
    EXPECT_FALSE(input.backDown());

    input.setBackCaptured(true);
    EXPECT_FALSE(device.escape()) << "captured: no quit";
    EXPECT_TRUE(input.backDown());
    input.endFrame();
    EXPECT_FALSE(input.backDown()) << "a press lasts one frame";
    EXPECT_TRUE(input.backCaptured()) << "the capture lasts until the overlay clears it";
    input.reset();
    EXPECT_TRUE(input.backCaptured());

    input.setBackCaptured(false);
    EXPECT_TRUE(device.escape());
}

TEST_F(DeviceInputTest, PadButtonsHoldThePlayKeyWithSpaceUntilTheLastLetsGo) {
    using B = DeviceInput::PadButton;
    device.padButton(7, B::A, true);
    EXPECT_TRUE(input.keyDown());
    device.key(DeviceInput::Key::Space, true, false);
    device.padButton(8, B::Shoulder, true);  // a second pad
    device.padTrigger(7, 1, 0.6f);
    input.endFrame();
    device.padButton(7, B::A, false);
    device.key(DeviceInput::Key::Space, false, false);
    device.padTrigger(7, 1, 0.4f);  // between the thresholds: still held
    device.padButton(8, B::Shoulder, false);
    EXPECT_TRUE(input.keyHeld()) << "the trigger still holds it";
    EXPECT_FALSE(input.keyUp());
    device.padTrigger(7, 1, 0.1f);
    EXPECT_TRUE(input.keyUp());
    input.endFrame();

    for (B play : {B::OtherFace, B::DpadUp}) {
        device.padButton(3, play, true);
        EXPECT_TRUE(input.keyDown());
        device.padButton(3, play, false);
        input.endFrame();
    }
    for (B none : {B::DpadDown, B::DpadLeft, B::DpadRight, B::Start}) {
        device.padButton(3, none, true);
        EXPECT_FALSE(input.keyDown());
        EXPECT_FALSE(input.backDown()) << "no overlay: Start does nothing, a pad never ends the game";
        EXPECT_EQ(input.focusStep(), FocusStep::None);
        device.padButton(3, none, false);
    }
    device.padStick(3, 0, -1);
    EXPECT_EQ(input.focusStep(), FocusStep::None) << "the stick never plays nor steps without an overlay";
    EXPECT_FALSE(input.keyHeld());
}

TEST_F(DeviceInputTest, UnderAnOverlayThePadStepsAndClicksTheFocusAndStartGoesBack) {
    using B = DeviceInput::PadButton;
    device.padButton(1, B::OtherFace, true);  // began as play before the overlay came up
    input.endFrame();
    input.setBackCaptured(true);
    struct Row {
        B button;
        FocusStep step;
    };
    for (Row row : {Row{B::DpadUp, FocusStep::Up}, Row{B::DpadDown, FocusStep::Down}, Row{B::DpadLeft, FocusStep::Left},
                    Row{B::DpadRight, FocusStep::Right}}) {
        device.padButton(1, row.button, true);
        device.padButton(1, row.button, false);
        EXPECT_EQ(input.focusStep(), row.step);
        input.endFrame();
        EXPECT_EQ(input.focusStep(), FocusStep::None) << "a step lasts one frame";
    }
    device.padButton(1, B::A, true);
    EXPECT_TRUE(input.focusClick());
    EXPECT_FALSE(input.keyDown()) << "A clicks the focus instead of playing";
    device.padButton(1, B::A, false);
    device.padButton(1, B::Start, true);
    EXPECT_TRUE(input.backDown());
    input.endFrame();

    // The stick steps once per push, again after coming back or turning.
    device.padStick(1, 0.9f, 0.1f);
    EXPECT_EQ(input.focusStep(), FocusStep::Right);
    input.endFrame();
    device.padStick(1, 0.4f, 0);
    EXPECT_EQ(input.focusStep(), FocusStep::None);
    device.padStick(1, 0.9f, 0);
    EXPECT_EQ(input.focusStep(), FocusStep::None) << "not back within a third yet";
    device.padStick(1, 0.1f, 0.8f);
    EXPECT_EQ(input.focusStep(), FocusStep::Down);
    input.endFrame();

    EXPECT_TRUE(input.keyHeld()) << "The face button, pressed before the overlay, still holds the key";
    device.padButton(1, B::OtherFace, false);
    EXPECT_TRUE(input.keyUp());
}

TEST_F(DeviceInputTest, APadPulledOrFocusLostLetsGoOfItsButtons) {
    using B = DeviceInput::PadButton;
    device.padButton(4, B::A, true);
    device.padButton(5, B::A, true);
    input.endFrame();
    device.padRemoved(4);
    EXPECT_FALSE(input.keyUp()) << "the other pad still holds it";
    device.padRemoved(5);
    EXPECT_TRUE(input.keyUp());
    input.endFrame();
    device.padButton(5, B::A, false);  // a stray release of a pad gone
    EXPECT_FALSE(input.keyUp());

    device.padButton(6, B::Shoulder, true);
    device.releaseAll();
    EXPECT_TRUE(input.keyUp());
    input.endFrame();
    device.padButton(6, B::Shoulder, false);
    EXPECT_FALSE(input.keyUp());
    EXPECT_FALSE(device.primaryHeld());
}

TEST(AudioQueue, EachFrameTopsTheQueueUpToTwoBuffersBeyondItsShare) {
    constexpr int kRate = 48000, kBuffers = AudioDevice::kQueuedBuffers * AudioDevice::kBufferFrames;
    struct Case {
        double seconds;
        int queued;
        int expected;
    };
    const Case cases[] = {
        {1.0 / 60, kBuffers, 800},        // steady: exactly the frame's share
        {1.0 / 60, 0, 800 + kBuffers},    // ran dry: the share plus the lost margin
        {1.0 / 60, kBuffers + 300, 500},  // a long queue shrinks back
        {1.0 / 60, 10 * kBuffers, 0},     // never negative
        {2.0, 0, kRate / 10},             // a stall does not queue seconds of sound
        {-1.0, kBuffers, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioDevice::framesToRender(c.seconds, kRate, c.queued), c.expected)
            << c.seconds << " s with " << c.queued << " queued";
}
