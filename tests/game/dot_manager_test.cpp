// The obstacle square's colour setter and link lines. The contact rules need the real attempt
// controller and are tested on the built game scene (scene_game_test.cpp).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/DotManager.h"

namespace {

// Mirrors the game's square template: the four renderers on child objects of their own.
engine::Template squareTemplate(bool withLines) {
    // withLines is captured by value because the template runs later, when the parameter of
    // squareTemplate is already gone.
    return [withLines](engine::World& world) -> engine::GameObject& {
        auto& root = world.createObject("Square");
        auto& dot = root.addComponent<DotManager>();
        auto child = [&](const char* name) -> engine::SpriteRenderer& {
            return world.createObject(name, &root.transform()).addComponent<engine::SpriteRenderer>();
        };
        dot.spriteToDestroy = child("dark face");
        dot.spriteToAvoid = child("light face");
        if (withLines) {
            dot.lineSpriteLinkToDestroySprite = child("dark line");
            dot.lineSpriteLinkToAvoidSprite = child("light line");
        }
        return root;
    };
}

// The square belongs to the world, so the returned reference is good only while that world lives.
// The getComponent result can be dereferenced directly because the template puts a DotManager on
// its root.
DotManager& makeSquare(engine::World& world, bool withLines = true) {
    return *world.instantiate(squareTemplate(withLines)).getComponent<DotManager>();
}

// Reads the flag of the renderer's own object, not those of its parents, and dereferences r, so
// pass only a field that was set; squares built without lines have just the two faces to ask
// about.
bool shown(const engine::Ref<engine::SpriteRenderer>& r) { return r->gameObject().activeSelf(); }

}  // namespace

TEST(DotManager, CreatedLightAndUnturned) {
    engine::World world;
    DotManager& dot = makeSquare(world);
    EXPECT_FALSE(dot.isBlack());
    EXPECT_FALSE(dot.isEnable);
    EXPECT_TRUE(shown(dot.spriteToAvoid));
    EXPECT_FALSE(shown(dot.spriteToDestroy));
    EXPECT_EQ(dot.transform().localScale(), (engine::Vec3{1, 1, 1}));
}

TEST(DotManager, ColourSetter) {
    struct Case {
        const char* name;
        std::vector<bool> writes;
        bool dark;
        // Each light write takes 0.01 off z and a dark write leaves z alone: light twice gives
        // -0.02, while light then dark stays at -0.01 instead of returning to 0.
        float zMoved;  // relative to the z after creation
    };
    const Case cases[] = {
        {"dark", {true}, true, 0},
        {"light", {false}, false, -0.01f},
        {"light twice", {false, false}, false, -0.02f},
        {"dark twice", {true, true}, true, 0},
        {"light then dark", {false, true}, true, -0.01f},
        {"dark then light", {true, false}, false, -0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        DotManager& dot = makeSquare(world);
        const float z0 = dot.transform().localPosition().z;
        for (bool v : c.writes) {
            // The orders are written on every write, also of the value the square already has.
            dot.spriteToAvoid->sortingOrder = -5;
            dot.spriteToDestroy->sortingOrder = -5;
            dot.isBlack(v);
            // Light stays at 10 and dark at 1 whichever colour was written. The -5 set before the
            // call equals neither, so a setter that returned early on an unchanged colour would
            // fail in the twice cases.
            EXPECT_EQ(dot.spriteToAvoid->sortingOrder, 10);
            EXPECT_EQ(dot.spriteToDestroy->sortingOrder, 1);
        }
        EXPECT_EQ(dot.isBlack(), c.dark);
        EXPECT_EQ(shown(dot.spriteToDestroy), c.dark);
        EXPECT_EQ(shown(dot.lineSpriteLinkToDestroySprite), c.dark);
        EXPECT_EQ(shown(dot.spriteToAvoid), !c.dark);
        EXPECT_EQ(shown(dot.lineSpriteLinkToAvoidSprite), !c.dark);
        EXPECT_NEAR(dot.transform().localPosition().z - z0, c.zMoved, 1e-5f);
    }
}

TEST(DotManager, ColourSetterWithoutLinkLines) {
    engine::World world;
    DotManager& dot = makeSquare(world, false);
    dot.isBlack(true);
    EXPECT_TRUE(shown(dot.spriteToDestroy));
    EXPECT_FALSE(shown(dot.spriteToAvoid));
}

TEST(DotManager, ActivateLine) {
    struct Case {
        const char* name;
        bool withLines;
        engine::Vec3 ringPosition;
    };
    const Case cases[] = {
        {"with link lines, ring at the origin", true, {0, 0, 0}},
        {"without link lines, ring off the origin", false, {3, -4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        auto& ring = world.createObject("ring");
        ring.transform().setPosition(c.ringPosition);
        ring.transform().setLocalScale({0.001f, 0.001f, 0.001f});  // as during set-up
        DotManager& dot = makeSquare(world, c.withLines);
        if (c.withLines) {
            // The y and z values differ between the two lines so that a swapped or overwritten
            // component shows up below; only x may change.
            dot.lineSpriteLinkToDestroySprite->transform().setLocalScale({1, 0.3f, 2});
            dot.lineSpriteLinkToAvoidSprite->transform().setLocalScale({1, 0.4f, 3});
        }
        // 10 ring units below the pivot, at a different depth (z is not measured).
        const engine::Vec3 target = ring.transform().transformPoint({0, -10, -5});
        // Starts the square at half size so that the scale of 1 expected afterwards has to come
        // from ActivateLine.
        dot.transform().setLocalScale({0.5f, 0.5f, 0.5f});

        dot.ActivateLine(target, &ring.transform());

        EXPECT_EQ(dot.transform().parent(), &ring.transform());
        // 10 ring units at ring scale 0.001 make 0.01 world units. Counting the z difference of
        // 0.005 would give about 0.0112, and measuring from the world origin would give about 5.01
        // in the second case; both would fail here.
        EXPECT_NEAR(dot.position, 0.01f, 1e-6f);
        EXPECT_NEAR(dot.transform().position().x, target.x, 1e-5f);
        EXPECT_NEAR(dot.transform().position().y, target.y, 1e-5f);
        // The local scale is 1 under a ring scaled to 0.001, so the square takes on the ring's
        // size. Keeping its world size of 0.5 would have left a local scale of 500.
        EXPECT_EQ(dot.transform().localScale(), (engine::Vec3{1, 1, 1}));
        if (c.withLines) {
            const engine::Vec3 dark = dot.lineSpriteLinkToDestroySprite->transform().localScale();
            const engine::Vec3 light = dot.lineSpriteLinkToAvoidSprite->transform().localScale();
            EXPECT_NEAR(dark.x, 500, 1e-2f);
            EXPECT_NEAR(light.x, 500, 1e-2f);
            EXPECT_FLOAT_EQ(dark.y, 0.3f);
            EXPECT_FLOAT_EQ(dark.z, 2);
            EXPECT_FLOAT_EQ(light.y, 0.4f);
            EXPECT_FLOAT_EQ(light.z, 3);
        }
    }
}
