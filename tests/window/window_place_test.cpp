// The window's place across runs: where a kept place goes back to on the displays there are now,
// and a window on the dummy driver put back where a previous one was left.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/backend/sdl/Window.h"
#include "engine/backend/sdl/WindowPlace.h"
#include "engine/core/World.h"
#include "engine/storage/MemoryStore.h"

using engine::DisplayArea;
using engine::WindowPlace;

// Feeds placeWindow a table of kept places and display lists, with no window opened. A place's x
// and y count from its own display's corner: x 300 on the second display stays 300, though that
// display begins at 1920.
TEST(WindowPlace, AKeptPlaceStaysOnItsDisplayOrComesBackCentredOnThePrimaryOne) {
    const std::vector<DisplayArea> two{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const std::vector<DisplayArea> one{{0, 0, 1920, 1080}};
    struct Row {
        const char* name;
        WindowPlace kept;
        std::vector<DisplayArea> displays;
        WindowPlace expected;
    };
    // Centring on the 1920x1080 primary gives 690, 60 for a 540x960 window: (1920 - 540) / 2 and
    // (1080 - 960) / 2. A 64 by 64 corner left showing keeps the place, while a strip 20 wide
    // (1920 - 1900) does not. An oversized window is cut to the size of the display it ends up on,
    // and an empty display list leaves the place untouched.
    const Row rows[] = {
        {"on the primary", {0, 100, 50, 540, 960, false}, two, {0, 100, 50, 540, 960, false}},
        {"on the second, still there", {1, 300, 20, 540, 960, true}, two, {1, 300, 20, 540, 960, true}},
        {"on a display now gone", {1, 300, 20, 540, 960, false}, one, {0, 690, 60, 540, 960, false}},
        {"mostly off its display, enough left",
         {0, 1920 - 64, 1080 - 64, 540, 960, false},
         two,
         {0, 1920 - 64, 1080 - 64, 540, 960, false}},
        {"right of its display", {0, 1900, 50, 540, 960, false}, two, {0, 690, 60, 540, 960, false}},
        {"above its display", {1, 100, -960, 540, 960, false}, two, {0, 690, 60, 540, 960, false}},
        {"larger than the display", {1, 0, 0, 2000, 1200, false}, two, {1, 0, 0, 1280, 1024, false}},
        {"larger, and gone", {3, 0, 0, 2000, 1200, false}, one, {0, 0, 0, 1920, 1080, false}},
        {"no display known", {2, 5, 6, 540, 960, true}, {}, {2, 5, 6, 540, 960, true}},
    };
    for (const Row& row : rows) {
        const WindowPlace p = engine::placeWindow(row.kept, row.displays);
        EXPECT_EQ(p.display, row.expected.display) << row.name;
        EXPECT_EQ(p.x, row.expected.x) << row.name;
        EXPECT_EQ(p.y, row.expected.y) << row.name;
        EXPECT_EQ(p.width, row.expected.width) << row.name;
        EXPECT_EQ(p.height, row.expected.height) << row.name;
        EXPECT_EQ(p.fullscreen, row.expected.fullscreen) << row.name;
    }
}

TEST(WindowPlace, TheStoreKeepsItUnderKeysOfItsOwn) {
    engine::MemoryStore store;
    EXPECT_FALSE(engine::loadWindowPlace(store)) << "nothing kept yet";
    // The negative x must survive the round trip, since a window may stand partly left of its
    // display.
    engine::saveWindowPlace(store, {1, -5, 7, 600, 800, true});
    const auto back = engine::loadWindowPlace(store);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->display, 1);
    EXPECT_EQ(back->x, -5);
    EXPECT_EQ(back->y, 7);
    EXPECT_EQ(back->width, 600);
    EXPECT_EQ(back->height, 800);
    EXPECT_TRUE(back->fullscreen);
    EXPECT_EQ(store.getInt("__WINDOW_W"), 600);
    // One bad size voids the whole place, even with the other values still stored.
    store.setInt("__WINDOW_H", 0);
    EXPECT_FALSE(engine::loadWindowPlace(store)) << "an unusable size is no place";
}

// Two windows in turn share nothing but the store. The first is placed, made fullscreen and saved;
// the second must come up fullscreen yet still report the windowed rectangle.
TEST(WindowPlace, ANewWindowOpensWhereTheLastOneWasLeft) {
    // SDL picks its video driver when video starts, so this has to come before the first open.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::WindowSettings settings;
    settings.vsync = false;
    settings.sound = false;
    engine::MemoryStore store;
    {
        engine::World world;
        engine::Window window;
        std::string error;
        ASSERT_TRUE(window.open(settings, error)) << error;
        window.setPlace({0, 40, 30, 300, 400, false});
        ASSERT_TRUE(window.beginFrame(world));
        window.endFrame(world);
        window.setFullscreen(true);
        ASSERT_TRUE(window.beginFrame(world));
        window.endFrame(world);
        ASSERT_TRUE(window.fullscreen());
        // Saved while fullscreen, so place() has to give the 300x400 rectangle from before the
        // switch along with the fullscreen flag.
        engine::saveWindowPlace(store, window.place());
    }
    engine::World world;
    engine::Window window;
    std::string error;
    ASSERT_TRUE(window.open(settings, error)) << error;
    window.setPlace(*engine::loadWindowPlace(store));
    ASSERT_TRUE(window.beginFrame(world));
    const WindowPlace p = window.place();
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 30);
    EXPECT_EQ(p.width, 300);
    EXPECT_EQ(p.height, 400) << "the windowed size, kept through fullscreen";
    EXPECT_TRUE(window.fullscreen());
    // Checked against the window's own width, not 300, because the window is fullscreen here.
    EXPECT_EQ(world.input().screenWidth(), window.width());
    unsetenv("SDL_VIDEODRIVER");
}
