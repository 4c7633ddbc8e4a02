// Off-screen pictures of what the software renderer's own world layer does differently from a
// plain blit: turned quads filled row by row over only the part they cover, stretches kept from
// frame to frame (and made again when the pixels, the colour or the size change), and a
// background material drawn first or over other sprites, with the camera's colour around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/OffscreenPicture.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/picture_colours.h"

using namespace engine;

namespace {

using picturetest::near;
using picturetest::Picture;
using picturetest::Rgb;
using picturetest::rgb;

constexpr Color kBackground{0.2f, 0.4f, 0.6f, 1};
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

/// A sprite of `w` x `h` pixels at 100 pixels a unit, all `fill`.
std::shared_ptr<Sprite> filled(int w, int h, Color fill) { return Sprite::create("filled", w, h, 100, {0.5f, 0.5f}, fill); }

/// One picture object kept across frames, as the window keeps its renderer (and its caches).
class LayerTest : public ::testing::Test {
protected:
    static constexpr int kSize = 200;  // pixels a side; the camera shows 10 units
    World world;
    Camera* camera = nullptr;
    OffscreenPicture picture{kSize, kSize};
    Picture shot;  // the last draw

    void SetUp() override {
        ASSERT_TRUE(picture.ok()) << picture.error();
        GameObject& o = world.createObject("Main Camera");
        o.setTag("MainCamera");
        o.transform().setLocalPosition({0, 0, -10});
        camera = &o.addComponent<Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = kBackground;
    }

    SpriteRenderer& place(Vec3 position, SpritePtr sprite, Color color = kWhite, int order = 0) {
        GameObject& o = world.createObject("sprite");
        o.transform().setLocalPosition(position);
        auto& r = o.addComponent<SpriteRenderer>();
        r.sprite = std::move(sprite);
        r.color = color;
        r.sortingOrder = order;
        return r;
    }

    void draw() { shot = {kSize, kSize, picture.render(world)}; }
    Rgb at(Vec3 worldPoint) const { return shot.at(camera->worldToScreen(worldPoint, kSize, kSize)); }
};

}  // namespace

TEST_F(LayerTest, ATurnedBarCoversItsLengthAndNothingBeyond) {
    // A bar 6 units long and 0.6 wide (the shape of the ring's lines), turned about its middle.
    SpriteRenderer& bar = place({0, 0, 0}, filled(600, 60, kRed));
    for (const float degrees : {0.0f, 30.0f, 45.0f, 90.0f, 135.0f, 200.0f, 333.0f}) {
        SCOPED_TRACE("turned " + std::to_string(degrees) + " degrees");
        bar.transform().setLocalRotation(degrees);
        draw();
        const float r = degrees * kDegToRad;
        const Vec2 along{std::cos(r), std::sin(r)}, across{-along.y, along.x};
        auto point = [&](float a, float b) { return Vec3{along.x * a + across.x * b, along.y * a + across.y * b, 0}; };
        for (const float a : {-2.7f, -1.0f, 0.0f, 1.5f, 2.7f}) EXPECT_TRUE(near(at(point(a, 0)), rgb(kRed))) << a;
        for (const float a : {-3.4f, 3.4f}) EXPECT_TRUE(near(at(point(a, 0)), rgb(kBackground))) << "past the end " << a;
        for (const float b : {-0.6f, 0.6f}) EXPECT_TRUE(near(at(point(1, b)), rgb(kBackground))) << "beside " << b;
    }
}

TEST_F(LayerTest, ATurnedTextureKeepsItsCornersAndFlips) {
    // 2 x 2 texels of 2 units each. Top row: red, green; bottom: blue, white.
    auto s = Sprite::create("quads", 2, 2, 0.5f);
    s->setPixel(0, 0, kRed);
    s->setPixel(1, 0, kGreen);
    s->setPixel(0, 1, kBlue);
    s->setPixel(1, 1, kWhite);
    SpriteRenderer& r = place({0, 0, 0}, s);
    r.transform().setLocalRotation(90);  // the top row now runs down the left side
    struct Case {
        bool flipX, flipY;
        Rgb upperLeft, lowerLeft, upperRight, lowerRight;  // on the screen
    };
    const Rgb red = rgb(kRed), green = rgb(kGreen), blue = rgb(kBlue), white = rgb(kWhite);
    const Case cases[] = {
        {false, false, green, red, white, blue},
        {true, false, red, green, blue, white},
        {false, true, white, blue, green, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flipX ") + (c.flipX ? "on" : "off") + ", flipY " + (c.flipY ? "on" : "off"));
        r.flipX = c.flipX;
        r.flipY = c.flipY;
        draw();
        EXPECT_TRUE(near(at({-1, 1, 0}), c.upperLeft));
        EXPECT_TRUE(near(at({-1, -1, 0}), c.lowerLeft));
        EXPECT_TRUE(near(at({1, 1, 0}), c.upperRight));
        EXPECT_TRUE(near(at({1, -1, 0}), c.lowerRight));
    }
}

TEST_F(LayerTest, AKeptStretchFollowsPixelsColourSizeAndFractionalMoves) {
    // 20 x 20 pixels stretched to 2 x 2 units (40 x 40 target pixels).
    auto s = filled(20, 20, kRed);
    s->pixelsPerUnit = 10;
    SpriteRenderer& r = place({0, 0, 0}, s);
    draw();
    ASSERT_TRUE(near(at({0, 0, 0}), rgb(kRed)));

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) s->setPixel(x, y, kGreen);
    draw();
    EXPECT_TRUE(near(at({0, 0, 0}), rgb(kGreen))) << "new pixels, same size";

    r.color = {1, 1, 1, 0.5f};
    draw();
    const Rgb halfGreen{25, 178, 76};  // half green over the background
    EXPECT_TRUE(near(at({0, 0, 0}), halfGreen)) << "a new colour";
    r.color = kWhite;
    draw();
    EXPECT_TRUE(near(at({0, 0, 0}), rgb(kGreen))) << "the old colour again";

    r.transform().setLocalScale({2, 2, 1});
    draw();
    EXPECT_TRUE(near(at({1.8f, 1.8f, 0}), rgb(kGreen))) << "twice the size";
    EXPECT_TRUE(near(at({2.2f, 2.2f, 0}), rgb(kBackground)));

    // Steps of a third of a pixel: the rectangle's cut width alternates, and each is drawn.
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        r.transform().setLocalPosition({step * 0.05f / 3, 0, 0});
        draw();
        EXPECT_TRUE(near(at({step * 0.05f / 3, 0, 0}), rgb(kGreen)));
        EXPECT_TRUE(near(at({2.4f, 0, 0}), rgb(kBackground)));
    }
}

TEST_F(LayerTest, ABackgroundMaterialFirstOrOverOthersLeavesTheCameraColourAround) {
    // A 4 x 4 unit wash of half-transparent white, textured by a white picture.
    auto white = filled(40, 40, kWhite);
    white->pixelsPerUnit = 10;
    SpriteRenderer& wash = place({0, 0, 0}, white);
    wash.material().setColor("_Color", kWhite.withAlpha(0.5f));
    wash.material().setColor("_Color2", kWhite.withAlpha(0.5f));
    const Rgb overBackground{152, 177, 202}, overRed{253, 127, 127};

    draw();  // drawn first: straight onto the camera colour
    EXPECT_TRUE(near(at({0, 0, 0}), overBackground));
    for (const Vec3 p : {Vec3{-4.5f, 0, 0}, Vec3{4.5f, 0, 0}, Vec3{0, -4.5f, 0}, Vec3{0, 4.5f, 0}, Vec3{-4.5f, 4.5f, 0}})
        EXPECT_TRUE(near(at(p), rgb(kBackground))) << "around, at " << p.x << ", " << p.y;

    place({-1, 0, 0}, filled(200, 400, kRed), kWhite, -1);  // 2 x 4 units under the left half
    draw();
    EXPECT_TRUE(near(at({-1, 0, 0}), overRed)) << "over the red sprite";
    EXPECT_TRUE(near(at({1, 0, 0}), overBackground));
    EXPECT_TRUE(near(at({-4.5f, 0, 0}), rgb(kBackground)));
    EXPECT_TRUE(near(at({4.5f, 4.5f, 0}), rgb(kBackground)));
}

TEST_F(LayerTest, ABackgroundMaterialBlendsAsSdlWouldAtEveryAlpha) {
    auto white = filled(40, 40, kWhite);
    white->pixelsPerUnit = 10;
    SpriteRenderer& wash = place({0, 0, 0}, white);
    struct Case {
        float alpha;
        Rgb expected;  // white over the background, weighed by a / 256 as SDL's copy does
    };
    const Case cases[] = {{0, rgb(kBackground)}, {0.25f, {101, 139, 177}}, {0.5f, {152, 177, 202}}, {1, {255, 255, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("alpha " + std::to_string(c.alpha));
        wash.material().setColor("_Color", kWhite.withAlpha(c.alpha));
        wash.material().setColor("_Color2", kWhite.withAlpha(c.alpha));
        draw();
        for (const Vec3 p : {Vec3{-1.9f, 1.9f, 0}, Vec3{0, 0, 0}, Vec3{1.9f, -1.9f, 0}})
            EXPECT_TRUE(near(at(p), c.expected, 0)) << "at " << p.x << ", " << p.y;
    }
}

TEST_F(LayerTest, AStretchGrowingPastTheScreenOrStandingStillDrawsAsAFreshPicture) {
    // A gradient of 16 x 16 texels, so that any shifted or misplaced row shows: grown over the
    // frames from smaller than the picture to many pictures across (the failure dot, the zoom),
    // then kept still while zoomed in (the failure's frozen frame). Each frame must be what a
    // picture with nothing kept draws of the same scene.
    auto s = Sprite::create("gradient", 16, 16, 8, {0.7f, 0.3f});  // grows past the left and the top
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) s->setPixel(x, y, {x / 15.0f, y / 15.0f, 0.5f, 0.4f + 0.6f * ((x + y) % 3) / 2});
    place({0.5f, -0.25f, 0}, filled(40, 40, kGreen));
    SpriteRenderer& r = place({0.2f, 0.1f, 0}, s, {1, 0.8f, 0.9f, 0.9f}, 1);
    std::vector<float> scales;
    for (float scale = 0.5f; scale < 40; scale *= 1.6f) scales.push_back(scale);
    scales.insert(scales.end(), {40, 40, 40, 5.5f, 5.5f, 5.5f, 3, 3, 3});  // 5.5: kept whole, partly off the picture
    for (const float scale : scales) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        r.transform().setLocalScale({scale, scale, 1});
        draw();
        OffscreenPicture fresh{kSize, kSize};
        ASSERT_TRUE(fresh.ok()) << fresh.error();
        EXPECT_TRUE(shot.rgba == fresh.render(world));
    }
}
