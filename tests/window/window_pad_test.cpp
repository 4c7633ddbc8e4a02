// A gamepad on SDL's virtual joystick, in a window on the dummy video driver: its buttons reach the
// game's play key in the same frames as Space, and a pad pulled while held lets go.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/sdl/Window.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace {

class PadWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The dummy driver's window never has the keyboard focus, without which SDL holds pad
        // events back.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        engine::WindowSettings settings;
        settings.vsync = false;
        settings.sound = false;
        std::string error;
        ASSERT_TRUE(window.open(settings, error)) << error;
        ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    }
    void TearDown() override {
        if (pad >= 0) SDL_JoystickDetachVirtual(pad);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
    }
    /// Plugs in a virtual game controller and runs a frame, which opens it.
    void plugIn() {
        pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(pad, 0) << SDL_GetError();
        frame();
        ASSERT_TRUE(SDL_IsGameController(pad));
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad));
        ASSERT_NE(joystick, nullptr) << "the window opened the pad";
    }
    void setButton(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0), 0) << SDL_GetError();
    }
    static void key(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = SDLK_SPACE;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        SDL_PushEvent(&e);
    }
    /// One frame; what the game read of the play key: 'v' down, 'h' held, '^' up, '.' nothing.
    char frame() {
        EXPECT_TRUE(window.beginFrame(world));
        world.frame(1.0 / 60);
        const engine::Input& in = world.input();
        const char seen = in.keyDown() ? 'v' : in.keyUp() ? '^' : in.keyHeld() ? 'h' : '.';
        world.input().endFrame();
        window.endFrame(world);
        return seen;
    }
    /// Frames 0..n with `act` run before each.
    std::string run(int n, const std::function<void(int)>& act) {
        std::string seen;
        for (int i = 0; i < n; ++i) {
            act(i);
            seen += frame();
        }
        return seen;
    }

    engine::World world;
    engine::Window window;
    int pad = -1;  // the virtual device's index
    SDL_Joystick* joystick = nullptr;
};

}  // namespace

TEST_F(PadWindowTest, APadButtonLiftsAndDropsTheRunnerInTheSameFramesAsSpace) {
    plugIn();
    const std::string bySpace = run(8, [](int i) {
        if (i == 2) key(true);
        if (i == 5) key(false);
    });
    EXPECT_EQ(bySpace, "..vhh^..");
    for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_Y,
                                       SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP}) {
        const std::string byPad = run(8, [&](int i) {
            if (i == 2) setButton(b, true);
            if (i == 5) setButton(b, false);
        });
        EXPECT_EQ(byPad, bySpace) << SDL_GameControllerGetStringForButton(b);
    }
    // A virtual trigger spans the whole axis: its lowest value is let go.
    const std::string byTrigger = run(8, [&](int i) {
        if (i == 2) SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MAX);
        if (i == 5) SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    });
    EXPECT_EQ(byTrigger, bySpace);
}

TEST_F(PadWindowTest, APadPulledWhileHeldLetsGoAndAnotherPluggedInPlays) {
    plugIn();
    const std::string pulled = run(5, [&](int i) {
        if (i == 1) setButton(SDL_CONTROLLER_BUTTON_B, true);
        if (i == 3) {
            SDL_JoystickDetachVirtual(pad);
            pad = -1;
        }
    });
    EXPECT_EQ(pulled, ".vh^.");
    plugIn();
    const std::string again = run(4, [&](int i) {
        if (i == 1) setButton(SDL_CONTROLLER_BUTTON_A, true);
        if (i == 2) setButton(SDL_CONTROLLER_BUTTON_A, false);
    });
    EXPECT_EQ(again, ".v^.");
}
