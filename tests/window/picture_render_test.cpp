// Off-screen pictures of small scenes, checked pixel by pixel at places worked out from the
// camera: placement through the transform and the camera, the screen's aspect, draw order,
// texture orientation and flips, tint and alpha, UI layout and alpha, text layout, particles, GUI
// quads. A broken transform, camera or order shows up as a wrong colour at a known place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/FontFinder.h"
#include "engine/backend/sdl/OffscreenPicture.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GuiLayer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/picture_colours.h"

using namespace engine;

namespace {

using picturetest::near;
using picturetest::Picture;
using picturetest::Rgb;
using picturetest::rgb;

// In bytes the background is about 51, 102, 153. No channel sits at 0 or 255 as in the colours
// below, so a hole or a misplaced square can't pass for one of them.
constexpr Color kBackground{0.2f, 0.4f, 0.6f, 1};
constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kYellow{1, 1, 0, 1};

/// A sprite of this world size with no pixels: the renderer draws it as a solid rectangle.
SpritePtr blank(float width, float height, Vec2 pivot = {0.5f, 0.5f}) {
    auto s = std::make_shared<Sprite>();
    // Pixels are world size times 100 and pixelsPerUnit divides by the same 100, so a width of 1.5
    // becomes 150 pixels and 1.5 units again. The cast cuts off fractions, so keep sizes to whole
    // hundredths of a unit.
    s->width = static_cast<int>(width * 100);
    s->height = static_cast<int>(height * 100);
    s->pixelsPerUnit = 100;
    s->pivot = pivot;
    return s;
}

// Each test gets a fresh world with one tagged camera at the origin. Tests add squares or UI, call
// picture() to draw the scene as it stands, and read colours at places found with screenOf(). The
// world owns the objects; the references and the camera pointer only borrow them.
class PictureTest : public ::testing::Test {
protected:
    World world;
    Camera* camera = nullptr;

    void SetUp() override {
        GameObject& o = world.createObject("Main Camera");
        o.setTag("MainCamera");
        o.transform().setLocalPosition({0, 0, -10});
        camera = &o.addComponent<Camera>();
        // This is half the height of the view, so it shows 10 units from bottom to top. On a 200 x
        // 200 picture that is 20 pixels a unit, with world (0, 0) at pixel (100, 100) and y
        // counted upwards.
        camera->orthographicSize = 5;
        camera->backgroundColor = kBackground;
    }

    SpriteRenderer& square(Vec3 position, Color color, float size = 1, int order = 0, SpritePtr sprite = nullptr) {
        GameObject& o = world.createObject("square");
        o.transform().setLocalPosition(position);
        auto& r = o.addComponent<SpriteRenderer>();
        // A given sprite brings its own size and pivot, and `size` is then ignored; only without
        // one is a blank of size x size made.
        r.sprite = sprite ? sprite : blank(size, size);
        r.color = color;
        r.sortingOrder = order;
        return r;
    }

    Picture picture(int w, int h) {
        // A new renderer for each call, so nothing kept from an earlier picture can hide a change
        // made to the scene in between.
        OffscreenPicture p(w, h);
        // A fatal ASSERT can't be used in a function that returns a value, so a failed set-up is
        // recorded here and the test goes on.
        EXPECT_TRUE(p.ok()) << p.error();
        return {w, h, p.render(world)};
    }
    // Uses the camera as it is now and the size of the given picture. Ask before the camera is
    // changed again, or the place no longer matches what was drawn.
    Vec2 screenOf(Vec3 worldPoint, const Picture& pic) const { return camera->worldToScreen(worldPoint, pic.w, pic.h); }
};

}  // namespace

TEST_F(PictureTest, SpritesLandWhereTheCameraPutsThem) {
    struct Case {
        const char* what;
        Vec3 cameraPosition;
        float cameraRotation;
        float orthographicSize;
        int w, h;
    };
    const Case cases[] = {
        {"centred", {0, 0, -10}, 0, 5, 200, 200},
        {"portrait", {0, 0, -10}, 0, 5, 150, 300},
        {"camera moved", {1.5f, -2, -10}, 0, 5, 200, 200},
        {"camera turned", {0, 0, -10}, 40, 5, 200, 200},
        {"zoomed out on a wide screen", {0.5f, 0.5f, -10}, -15, 8, 320, 160},
    };
    // With the scale set below, the half sides of 0.75 become 0.9 and 0.6 units. The unequal sides
    // make a scale applied after the turn, or on the wrong axis, show up.
    SpriteRenderer& r = square({2, 1, 0}, kRed, 1.5f);
    r.transform().setLocalRotation(30);
    r.transform().setLocalScale({1.2f, 0.8f, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->transform().setLocalPosition(c.cameraPosition);
        camera->transform().setLocalRotation(c.cameraRotation);
        camera->orthographicSize = c.orthographicSize;
        const Picture pic = picture(c.w, c.h);
        const Rgb bg = rgb(kBackground), red = rgb(kRed);
        // The last pixel is at w - 1 and h - 1; w or h itself would be off the picture. The square
        // stays clear of the corners in every case.
        for (Vec2 corner : {Vec2{0, 0}, Vec2{c.w - 1.0f, 0}, Vec2{0, c.h - 1.0f}, Vec2{c.w - 1.0f, c.h - 1.0f}})
            EXPECT_TRUE(near(pic.at(corner), bg)) << "corner " << corner.x << ", " << corner.y;
        // Points in the square's own space (it covers ±0.75) through its turn and uneven scale;
        // the portrait view cuts the square, so points off the picture are left out.
        int checked = 0;
        // The point goes through the square's own transform and then the camera. Local (0.6, 0.6)
        // is scaled to (0.72, 0.48), turned by 30 degrees to about (0.38, 0.78), and lands at
        // world (2.38, 1.78).
        auto expectAt = [&](Vec2 local, Rgb colour) {
            const Vec2 p = screenOf(r.transform().transformPoint({local.x, local.y, 0}), pic);
            if (!pic.inside(p)) return;
            ++checked;
            EXPECT_TRUE(near(pic.at(p), colour)) << "at " << local.x << ", " << local.y;
        };
        // The red points stay 0.15 or more inside the edge at 0.75 and the background points below
        // lie 0.2 outside it. At the smallest scale, 10 pixels a unit, 0.15 across the short side
        // is still 1.2 pixels, enough to keep clear of the edge.
        for (Vec2 local : {Vec2{0, 0}, Vec2{0.6f, 0.6f}, Vec2{-0.6f, 0.55f}, Vec2{0.6f, -0.6f}}) expectAt(local, red);
        for (Vec2 local : {Vec2{0.95f, 0}, Vec2{0, 0.95f}, Vec2{-0.95f, -0.2f}, Vec2{0.2f, -0.95f}})
            expectAt(local, bg);
        // Keeps the test from passing with its points skipped. The portrait view is only 2.5 units
        // wide to each side and loses three of the eight points, which leaves exactly five.
        EXPECT_GE(checked, 5);
    }
}

TEST_F(PictureTest, AWiderScreenShowsMoreToTheSides) {
    // Must come before the local `square` below, which hides the fixture's method of that name.
    square({8, 0, 0}, kGreen, 1);
    const Picture wide = picture(400, 200);    // half width 10 units
    const Picture square = picture(200, 200);  // half width 5 units: x = 8 is off screen
    // Both pictures have 20 pixels a unit. x = 8 falls at pixel 360 of 400 here, but would be at
    // 260 on the picture that is 200 wide.
    EXPECT_TRUE(near(wide.at(screenOf({8, 0, 0}, wide)), rgb(kGreen)));
    EXPECT_FALSE(square.inside(screenOf({8, 0, 0}, square)));
    // Walks the row through the square's height. Were the wide view squeezed into this picture,
    // the square would still be 10 pixels wide, so steps of 7 could not jump over it.
    for (int x = 0; x < square.w; x += 7) EXPECT_TRUE(near(square.at({x + 0.5f, 100}), rgb(kBackground)));
}

TEST_F(PictureTest, DrawOrderIsSortingOrderThenDepthThenCreation) {
    // Three overlapping squares at each spot, made in an order that the rule must overturn.
    square({-3, 0, 0}, kBlue, 1.5f, 2);
    square({-3, 0, -5}, kRed, 1.5f, 1);  // nearer, but a lower sorting order
    square({0, 0, -1}, kGreen, 1.5f, 0);
    square({0, 0, 0}, kRed, 1.5f, 0);  // same order, farther: behind although made later
    square({3, 0, 0}, kRed, 1.5f, 0);
    square({3, 0, 0}, kYellow, 1.5f, 0);  // same order and depth: the later one is in front
    const Picture pic = picture(200, 200);
    // The spots are 3 units apart and the squares 1.5 wide, so each check sees only its own pair.
    EXPECT_TRUE(near(pic.at(screenOf({-3, 0, 0}, pic)), rgb(kBlue)));
    EXPECT_TRUE(near(pic.at(screenOf({0, 0, 0}, pic)), rgb(kGreen)));
    EXPECT_TRUE(near(pic.at(screenOf({3, 0, 0}, pic)), rgb(kYellow)));
}

TEST_F(PictureTest, TexturesKeepTheirTopRowUpAndFlipAsAsked) {
    // 2 x 2 pixels at half a pixel per unit: 4 units a side. Top row: red, green; bottom: blue, white.
    auto s = Sprite::create("quads", 2, 2, 0.5f);
    // Row 0 is the top row of the texture, while world and screen y grow upwards. Four different
    // colours make a wrong flip or a swapped axis visible at each corner.
    s->setPixel(0, 0, kRed);
    s->setPixel(1, 0, kGreen);
    s->setPixel(0, 1, kBlue);
    s->setPixel(1, 1, kWhite);
    // The size of 0 has no effect because a sprite is passed. Two texels at half a pixel a unit
    // span 4 units, which puts the texel centres at ±1, where the checks read.
    SpriteRenderer& r = square({0, 0, 0}, {1, 0.5f, 1, 1}, 0, 0, s);
    struct Case {
        bool flipX, flipY;
        Rgb topLeft, topRight, bottomLeft, bottomRight;
    };
    // Tinted by (1, 0.5, 1): green halves, white turns pink.
    const Rgb red{255, 0, 0}, green{0, 128, 0}, blue{0, 0, 255}, pink{255, 128, 255};
    const Case cases[] = {
        {false, false, red, green, blue, pink},
        {true, false, green, red, pink, blue},
        {false, true, blue, pink, red, green},
        {true, true, pink, blue, green, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flipX ") + (c.flipX ? "on" : "off") + ", flipY " + (c.flipY ? "on" : "off"));
        r.flipX = c.flipX;
        r.flipY = c.flipY;
        const Picture pic = picture(200, 200);
        // Texel centres; linear filtering may mix in a few percent of the neighbours.
        EXPECT_TRUE(near(pic.at(screenOf({-1, 1, 0}, pic)), c.topLeft, 10));
        EXPECT_TRUE(near(pic.at(screenOf({1, 1, 0}, pic)), c.topRight, 10));
        EXPECT_TRUE(near(pic.at(screenOf({-1, -1, 0}, pic)), c.bottomLeft, 10));
        EXPECT_TRUE(near(pic.at(screenOf({1, -1, 0}, pic)), c.bottomRight, 10));
    }
}

TEST_F(PictureTest, PivotAndAlpha) {
    camera->backgroundColor = kBlue;
    square({0, 0, 0}, kRed.withAlpha(0.5f), 2, 0, blank(2, 2, {0, 0}));  // grows up and right from (0, 0)
    const Picture pic = picture(200, 200);
    EXPECT_TRUE(near(pic.at(screenOf({0.3f, 0.3f, 0}, pic)), {128, 0, 128})) << "half red over blue";
    EXPECT_TRUE(near(pic.at(screenOf({1.7f, 1.7f, 0}, pic)), {128, 0, 128}));
    // This point and the next would be red over blue if the pivot were taken as the centre, since
    // the square would then cover -1 to 1; the point at 1.7 would be bare.
    EXPECT_TRUE(near(pic.at(screenOf({-0.3f, 0.3f, 0}, pic)), rgb(kBlue)));
    EXPECT_TRUE(near(pic.at(screenOf({0.3f, -0.3f, 0}, pic)), rgb(kBlue)));
}

TEST_F(PictureTest, HiddenThingsAreNotDrawn) {
    // Three ways to be hidden, one at each x: the renderer disabled, its object inactive, and an
    // active child under an inactive parent.
    SpriteRenderer& disabled = square({-2, 0, 0}, kRed);
    disabled.setEnabled(false);
    square({0, 0, 0}, kRed).gameObject().setActive(false);
    GameObject& parent = world.createObject("parent");
    parent.setActive(false);
    // Built by hand because square() makes objects without a parent. The parent stands at the
    // origin, so the child would show at x = 2.
    GameObject& child = world.createObject("child", &parent.transform());
    child.transform().setLocalPosition({2, 0, 0});
    auto& r = child.addComponent<SpriteRenderer>();
    r.sprite = blank(1, 1);
    r.color = kRed;
    const Picture pic = picture(200, 200);
    for (float x : {-2.0f, 0.0f, 2.0f}) EXPECT_TRUE(near(pic.at(screenOf({x, 0, 0}, pic)), rgb(kBackground))) << x;
}

TEST_F(PictureTest, GradientMaterialRunsFromColorToColor2) {
    SpriteRenderer& r = square({0, 0, 0}, kWhite, 8);
    r.material().setColor("_Color", kRed);
    r.material().setColor("_Color2", kBlue);
    r.material().setFloat("_Angle", 0);
    const Picture pic = picture(200, 200);
    // The square runs from -4 to 4, so x = -3.9 is 0.1 / 8, just over 1%, of the way to blue. The
    // three points differ in height to show that y plays no part at angle 0.
    EXPECT_TRUE(near(pic.at(screenOf({-3.9f, 0, 0}, pic)), {250, 0, 5}, 8)) << "left edge: _Color";
    EXPECT_TRUE(near(pic.at(screenOf({0, 3, 0}, pic)), {128, 0, 128}, 8)) << "middle: half way";
    EXPECT_TRUE(near(pic.at(screenOf({3.9f, -3, 0}, pic)), {5, 0, 250}, 8)) << "right edge: _Color2";

    r.material().setFloat("_Angle", 90);  // bottom to top
    const Picture turned = picture(200, 200);
    EXPECT_TRUE(near(turned.at(screenOf({3, -3.9f, 0}, turned)), {250, 0, 5}, 8));
    EXPECT_TRUE(near(turned.at(screenOf({-3, 3.9f, 0}, turned)), {5, 0, 250}, 8));
}

TEST_F(PictureTest, ParticlesShowAtTheirPositionsInTheirColours) {
    world.beginBuild();
    GameObject& o = world.createObject("burst");
    o.transform().setLocalPosition({1, -2, 0});
    auto& ps = o.addComponent<ParticleSystem>();
    ps.settings.burstCount = 3;
    // Equal minimum and maximum take the chance out of speed and lifetime; only the direction may
    // differ, which the checks below allow for.
    ps.settings.startSpeedMin = ps.settings.startSpeedMax = 4;
    ps.settings.startLifetimeMin = ps.settings.startLifetimeMax = 10;
    ps.settings.startSize = ps.settings.endSize = 1;
    ps.settings.startColor = ps.settings.endColor = kYellow;
    world.endBuild();
    // 4 units a second for 0.5 s gives the distance of 2, and a lifetime of 10 s means no particle
    // has gone. A circle of 2 about (1, -2) stays inside the view, whatever the direction.
    ps.simulate(0.5f);  // two units out from (1, -2)
    ASSERT_EQ(ps.particleCount(), 3);
    const Picture pic = picture(200, 200);
    for (int i = 0; i < ps.particleCount(); ++i) {
        const Vec2 p = ps.particle(i).position;
        EXPECT_NEAR((p - Vec2{1, -2}).length(), 2, 0.01f);
        EXPECT_TRUE(near(pic.at(screenOf({p.x, p.y, 0}, pic)), rgb(kYellow), 12)) << "particle " << i;
    }
    EXPECT_TRUE(near(pic.at(screenOf({1, -2, 0}, pic)), rgb(kBackground))) << "nothing left at the start";
}

namespace {

GameObject& canvas(World& world, int order, Vec2 reference) {
    GameObject& o = world.createObject("canvas");
    auto& c = o.addComponent<Canvas>();
    c.sortingOrder = order;
    c.referenceResolution = reference;
    return o;
}

// The anchor is a fraction of the canvas and the offset, in reference pixels, leads from there to
// the image's centre. With a 200 x 200 reference, anchor (1, 1) and offset (-50, -50) give (150,
// 150), which is pixel (300, 300) on a 400 x 400 picture.
GameObject& uiImage(World& world, GameObject& parent, Vec2 anchor, Vec2 offset, Vec2 size, Color color) {
    GameObject& o = world.createObject("image", &parent.transform());
    auto& rt = o.addComponent<RectTransform>();
    rt.anchor = anchor;
    rt.offset = offset;
    rt.size = size;
    o.addComponent<Image>().color = color;
    return o;
}

}  // namespace

TEST_F(PictureTest, UiDrawsOverTheWorldAtItsReferencePlaces) {
    square({0, 0, 0}, kRed, 20);  // the whole view
    // Reference 200 x 200 on a 400 x 400 picture: two pixels per reference pixel.
    GameObject& high = canvas(world, 5, {200, 200});
    GameObject& low = canvas(world, 1, {200, 200});               // made later, drawn under `high`
    uiImage(world, high, {0, 0}, {30, 40}, {20, 20}, kGreen);     // centre at (60, 80) pixels
    uiImage(world, low, {1, 1}, {-50, -50}, {40, 40}, kBlue);     // centre at (300, 300)
    uiImage(world, high, {1, 1}, {-50, -50}, {10, 10}, kYellow);  // over the blue: a higher canvas order
    GameObject& faded = uiImage(world, low, {0.5f, 0}, {0, 20}, {30, 10}, kWhite);  // centre (200, 40)
    faded.addComponent<CanvasGroup>().alpha = 0.5f;
    GameObject& gone = uiImage(world, high, {0.5f, 0.5f}, {0, 0}, {50, 50}, kWhite);
    gone.addComponent<CanvasGroup>().alpha = 0;

    const Picture pic = picture(400, 400);
    EXPECT_TRUE(near(pic.at({60, 80}), rgb(kGreen)));
    // The green box is 40 pixels a side, x from 40 to 80 and y from 60 to 100. This is just inside
    // its upper right corner, so a wrong scale shows here even if the centre is right.
    EXPECT_TRUE(near(pic.at({79, 99}), rgb(kGreen)));
    EXPECT_TRUE(near(pic.at({82, 80}), rgb(kRed))) << "just right of the green box";
    EXPECT_TRUE(near(pic.at({300, 300}), rgb(kYellow)));
    // Yellow reaches only 10 pixels from the centre and blue 40, so 20 above it blue must show.
    EXPECT_TRUE(near(pic.at({300, 320}), rgb(kBlue)));
    EXPECT_TRUE(near(pic.at({200, 40}), {255, 128, 128})) << "half white over red";
    EXPECT_TRUE(near(pic.at({200, 200}), rgb(kRed))) << "a group at alpha 0 hides its images";
}

TEST_F(PictureTest, GuiQuadsGoOnTopByDepthAndWithoutACameraTheBackIsBlack) {
    camera->gameObject().setActive(false);
    GameObject& c = canvas(world, 0, {100, 100});
    uiImage(world, c, {0.5f, 0.5f}, {0, 0}, {100, 100}, kBlue);  // the whole picture
    // Position, then size: x from 10 to 40 and y from 20 to 60. It is asked for first yet must end
    // on top, so depth decides and not the order of the calls.
    world.gui().drawQuad({10, 20, 30, 40, kYellow, 0, nullptr});
    world.gui().drawQuad({20, 30, 30, 40, kGreen, 5, nullptr});  // deeper: under the yellow one
    const Picture pic = picture(100, 100);
    EXPECT_TRUE(near(pic.at({15, 25}), rgb(kYellow)));
    EXPECT_TRUE(near(pic.at({35, 55}), rgb(kYellow))) << "overlap: lower depth in front";
    EXPECT_TRUE(near(pic.at({45, 65}), rgb(kGreen)));
    EXPECT_TRUE(near(pic.at({15, 15}), rgb(kBlue)));

    // The quads stay in the layer until cleared. With them, the canvas and the camera all off,
    // nothing is left to cover the black.
    world.gui().clear();
    c.setActive(false);
    const Picture empty = picture(100, 100);
    EXPECT_TRUE(near(empty.at({50, 50}), {0, 0, 0}));
}

TEST_F(PictureTest, TextSitsInItsBoxAsAligned) {
    if (findUiFont().empty()) GTEST_SKIP() << kFontMissingMessage;
    camera->backgroundColor = Color::black();
    GameObject& c = canvas(world, 0, {400, 200});
    GameObject& label = world.createObject("label", &c.transform());
    auto& rt = label.addComponent<RectTransform>();
    rt.size = {300, 60};  // centred: x from 50 to 350, y from 70 to 130
    auto& text = label.addComponent<Text>();
    text.text = "Level 1 / 999";
    text.fontSize = 40;
    text.color = kWhite;

    for (TextAlignment alignment : {TextAlignment::Left, TextAlignment::Center, TextAlignment::Right}) {
        SCOPED_TRACE(static_cast<int>(alignment));
        text.alignment = alignment;
        const Picture pic = picture(400, 200);
        // Starts inside out, so the first bright pixel sets all four. If none is found, `right`
        // stays -1 and the ASSERT below stops before the other bounds are judged. y counts
        // upwards, so `top` is the largest y.
        int left = pic.w, right = -1, bottom = pic.h, top = -1;
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x)
                if (pic.at({x + 0.5f, y + 0.5f}).r > 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::min(bottom, y);
                    top = std::max(top, y);
                }
        ASSERT_GE(right, 0) << "no text drawn";
        EXPECT_GE(left, 50);
        EXPECT_LE(right, 350);
        EXPECT_GE(bottom, 70);
        EXPECT_LE(top, 130);
        EXPECT_GT(right - left, 150) << "thirteen characters at 40 pixels";
        EXPECT_GT(top - bottom, 20);
        const int mid = (left + right) / 2;
        // Six pixels of slack allow for the blank space a font leaves beside its glyphs: the left
        // edge may start at 50 to 56, the right one end at 344 to 350.
        switch (alignment) {
            case TextAlignment::Left:
                EXPECT_LE(left, 56);
                break;
            case TextAlignment::Center:
                EXPECT_NEAR(mid, 200, 6);
                break;
            case TextAlignment::Right:
                EXPECT_GE(right, 344);
                break;
        }
    }

    text.color = {0, 1, 0, 1};  // a new colour tints the same text
    const Picture green = picture(400, 200);
    int greenPixels = 0;
    for (int y = 70; y < 130; ++y)
        for (int x = 50; x < 350; ++x) {
            const Rgb p = green.at({x + 0.5f, y + 0.5f});
            // Holds for the whole box, so no pixel of the earlier white text may remain. The green
            // count takes only values over 200, which leaves out the fainter edges of the glyphs.
            EXPECT_LE(p.r, 3);
            if (p.g > 200) ++greenPixels;
        }
    EXPECT_GT(greenPixels, 200);
}
