// The small scenery components: sprite flipping and swapping, the fading cover, and the block
// that shuttles between a far turning point and X = 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/GuiLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "scenery/ChangeSprite.h"
#include "scenery/SpriteChanger.h"
#include "scenery/blockBehavior.h"
#include "scenery/fade.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

void frames(World& world, int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
}

std::vector<SpritePtr> makeSprites(int n) {
    std::vector<SpritePtr> out;
    for (int i = 0; i < n; ++i) out.push_back(Sprite::create("star" + std::to_string(i), 2, 2));
    return out;
}

int indexOf(const std::vector<SpritePtr>& list, const SpritePtr& s) {
    return static_cast<int>(std::find(list.begin(), list.end(), s) - list.begin());
}

}  // namespace

// The renderer starts empty, so it shows the first sprite at once; the changes come 0.5 s after
// the first frame and then every 0.2 s (12 frames), in list order from index 1.
TEST(SpriteChanger, ListOrderFromIndexOneOnItsInterval) {
    World world;
    const auto list = makeSprites(3);
    GameObject& o = world.createObject("twinkle");
    auto& renderer = o.addComponent<SpriteRenderer>();
    auto& changer = o.addComponent<SpriteChanger>();
    changer.sprites = list;
    changer.startSwitchingAfter = 0.5f;
    frames(world, 1);
    EXPECT_EQ(renderer.sprite, list[0]);

    std::vector<int> shown;
    std::vector<long> at;
    for (int i = 0; i < 120; ++i) {
        const SpritePtr before = renderer.sprite;
        world.frame(kFrame);
        if (renderer.sprite == before) continue;
        shown.push_back(indexOf(list, renderer.sprite));
        at.push_back(world.time().frameCount());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2}));
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at[0], 31);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 12);
}

// Random order compares sprites as assets: a list with a repeated entry still never shows the
// same sprite twice running. A list with nothing else to show leaves the sprite alone.
TEST(SpriteChanger, RandomOrderNeverRepeatsASprite) {
    const auto s = makeSprites(3);
    struct Case {
        const char* what;
        std::vector<SpritePtr> sprites;
        int distinct;  // how many different sprites come up
    } cases[] = {
        {"three sprites", {s[0], s[1], s[2]}, 3},
        {"a repeated entry", {s[0], s[0], s[1]}, 2},
        {"one sprite", {s[2]}, 1},
        {"copies of one sprite", {s[1], s[1]}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        GameObject& o = world.createObject("twinkle");
        auto& renderer = o.addComponent<SpriteRenderer>();
        auto& changer = o.addComponent<SpriteChanger>();
        changer.sprites = c.sprites;
        changer.RandomizeSprites = true;
        changer.timeBetweenSwitch = 0.01f;  // shorter than a frame: one change every frame
        frames(world, 1);
        std::vector<SpritePtr> seen{renderer.sprite};
        for (int i = 0; i < 600; ++i) {
            const SpritePtr before = renderer.sprite;
            world.frame(kFrame);
            if (c.distinct > 1) {
                ASSERT_NE(renderer.sprite, before) << "frame " << i;
            }
            if (std::find(seen.begin(), seen.end(), renderer.sprite) == seen.end()) seen.push_back(renderer.sprite);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.distinct);
    }
}

TEST(SpriteChanger, KeepsASpriteTheRendererAlreadyShows) {
    World world;
    const auto list = makeSprites(2);
    GameObject& o = world.createObject("twinkle");
    auto& renderer = o.addComponent<SpriteRenderer>();
    const SpritePtr own = Sprite::create("own", 2, 2);
    renderer.sprite = own;
    auto& changer = o.addComponent<SpriteChanger>();
    changer.sprites = list;
    changer.startSwitchingAfter = 1;
    frames(world, 10);
    EXPECT_EQ(renderer.sprite, own);
}

TEST(ChangeSprite, SwapsTheSpriteOfItsOwnRenderer) {
    World world;
    GameObject& o = world.createObject("sign");
    auto& renderer = o.addComponent<SpriteRenderer>();
    auto& swap = o.addComponent<ChangeSprite>();
    frames(world, 1);
    const SpritePtr other = Sprite::create("other", 2, 2);
    swap.change(other);
    EXPECT_EQ(renderer.sprite, other);
}

// At one alpha per second the cover is gone after one second of frames and stays gone, while it
// goes on being drawn over the whole screen at its depth.
TEST(Fade, FadesOutOverOneSecondAndKeepsDrawing) {
    World world;
    world.input().setScreenSize(800, 600);
    auto& cover = world.createObject("cover").addComponent<fade>();
    const SpritePtr black = Sprite::create("black", 1, 1, 100, {0.5f, 0.5f}, Color::black());
    cover.fadeTexture = black;
    cover.fadespeed = 1;
    frames(world, 30);
    EXPECT_NEAR(cover.alpha, 0.5f, 1e-4);
    frames(world, 30);
    EXPECT_NEAR(cover.alpha, 0, 1e-5);
    for (int i = 0; i < 60; ++i) {
        world.frame(kFrame);
        ASSERT_EQ(cover.alpha, 0);
        ASSERT_EQ(world.gui().quads().size(), 1u);
        const GuiQuad& q = world.gui().quads()[0];
        EXPECT_EQ(q.texture, black);
        EXPECT_EQ(q.color, Color(1, 1, 1, 0));
        EXPECT_EQ(q.depth, -1000);
        EXPECT_EQ(q.x, 0);
        EXPECT_EQ(q.y, 0);
        EXPECT_EQ(q.width, 800);
        EXPECT_EQ(q.height, 600);
    }
}

TEST(Fade, AlphaStaysWithinZeroAndOne) {
    struct Case {
        float alpha, fadeDir, fadespeed;
        int frames;
        float expected;
    } cases[] = {
        {1, +1, 1, 10, 1},        // fading in from opaque
        {0.1f, -1, 10, 1, 0},     // one frame's worth is more than what is left
        {0.5f, +1, 3, 12, 1},
        {0, -1, 2, 5, 0},
        {0.5f, -1, 0, 100, 0.5f}, // no speed: stays as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " dir " << c.fadeDir << " speed " << c.fadespeed);
        World world;
        auto& cover = world.createObject("cover").addComponent<fade>();
        cover.alpha = c.alpha;
        cover.fadeDir = c.fadeDir;
        cover.fadespeed = c.fadespeed;
        for (int i = 0; i < c.frames; ++i) {
            world.frame(kFrame);
            ASSERT_GE(world.gui().quads()[0].color.a, 0);
            ASSERT_LE(world.gui().quads()[0].color.a, 1);
        }
        EXPECT_FLOAT_EQ(cover.alpha, c.expected);
    }
}

// X after every frame for 60 s (3000 physics steps of 0.1 units).
TEST(BlockBehavior, ShuttlesBetweenTheFarPointAndTheAxis) {
    struct Case {
        bool goLeftSide;
        float startX;
        float lo, hi;  // the band it shuttles in: one step past each turning point at most
    } cases[] = {
        {true, -1, -6.1f, 0.1f},
        {false, 1, -0.1f, 6.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goLeftSide ? "left side" : "right side");
        World world;
        GameObject& o = world.createObject("block");
        o.transform().setPosition({c.startX, 2, 0});
        o.addComponent<Rigidbody2D>();
        auto& block = o.addComponent<blockBehavior>();
        block.goLeftSide = c.goLeftSide;
        block.keepGoing = true;
        block.desiredPosition = 5;
        block.speed = 0.1f;
        float lo = c.startX, hi = c.startX, last = c.startX;
        int reversals = 0;
        float direction = 0;
        for (int i = 0; i < 3600; ++i) {
            world.frame(kFrame);
            const float x = o.transform().position().x;
            if (x != last) {
                const float d = x > last ? 1.0f : -1.0f;
                if (direction != 0 && d != direction) ++reversals;
                direction = d;
            }
            last = x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            ASSERT_FLOAT_EQ(o.transform().position().y, 2);
        }
        EXPECT_TRUE(block.body);
        EXPECT_EQ(block.desiredVector, Vec2(c.goLeftSide ? -6.0f : 6.0f, 2));
        EXPECT_GE(lo, c.lo - 1e-4f);
        EXPECT_LT(lo, c.goLeftSide ? -6.0f : 0.0f);
        EXPECT_GT(hi, c.goLeftSide ? 0.0f : 6.0f);
        EXPECT_LE(hi, c.hi + 1e-4f);
        EXPECT_GE(reversals, 40);  // 3000 steps over a 6-unit band: 50 trips
    }
}

// Without keepGoing the first turning point is the last. A block that starts on the wrong side of
// the axis is at a turning point on every step: it trembles by one step with keepGoing, and never
// moves without.
TEST(BlockBehavior, StopsOrTremblesAtTurningPoints) {
    struct Case {
        const char* what;
        bool goLeftSide, keepGoing;
        float startX, desiredPosition;
        float lo, hi;  // where X stays once it has settled (within one step of the turning point)
    } cases[] = {
        {"left, stops at the far point", true, false, -1, 2, -3.1f, -3},
        {"right, stops at the far point", false, false, 1, 2, 3, 3.1f},
        {"left, starts right of the axis", true, false, 1, 5, 1, 1},
        {"right, starts left of the axis", false, false, -1, 5, -1, -1},
        {"left, right of the axis, keeps going", true, true, 1, 5, 1, 1.1f},
        {"right, left of the axis, keeps going", false, true, -1, 5, -1.1f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        GameObject& o = world.createObject("block");
        o.transform().setPosition({c.startX, 0, 0});
        auto& block = o.addComponent<blockBehavior>();
        block.goLeftSide = c.goLeftSide;
        block.keepGoing = c.keepGoing;
        block.desiredPosition = c.desiredPosition;
        block.speed = 0.1f;
        frames(world, 120);  // 100 steps: long past the first turning point
        const float settled = o.transform().position().x;
        for (int i = 0; i < 600; ++i) {
            world.frame(kFrame);
            const float x = o.transform().position().x;
            ASSERT_GE(x, c.lo - 1e-4f) << "frame " << i;
            ASSERT_LE(x, c.hi + 1e-4f) << "frame " << i;
            if (!c.keepGoing) {
                ASSERT_EQ(x, settled) << "frame " << i;
            }
        }
        EXPECT_EQ(block.speed == 0, !c.keepGoing);
    }
}

// The step is along the block's own X axis: turned round, a right-side block first heads for the
// axis and still shuttles in the same band.
TEST(BlockBehavior, MovesAlongItsOwnAxis) {
    World world;
    GameObject& o = world.createObject("block");
    o.transform().setPosition({1, 0, 0});
    o.transform().setRotation(180);
    auto& block = o.addComponent<blockBehavior>();
    block.keepGoing = true;
    block.desiredPosition = 5;
    block.speed = 0.1f;
    while (o.transform().position().x == 1) world.frame(kFrame);
    EXPECT_NEAR(o.transform().position().x, 0.9f, 1e-4);
    float lo = 1, hi = 1;
    for (int i = 0; i < 3600; ++i) {
        world.frame(kFrame);
        lo = std::min(lo, o.transform().position().x);
        hi = std::max(hi, o.transform().position().x);
    }
    EXPECT_NEAR(lo, -0.1f, 0.1f);
    EXPECT_NEAR(hi, 6.1f, 0.1f);
    EXPECT_NEAR(o.transform().position().y, 0, 1e-3);
}
