// The artwork, its pixels drawn on demand: every picture is really there, light and dark squares differ in
// brightness and in outline (so they can be told apart without colour vision), link lines reach
// the ring's centre, and the runner's feet sit on its pivot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/Artwork.h"
#include "engine/core/Math.h"
#include "game/SceneGeometry.h"

using engine::Sprite;
using engine::SpritePtr;
using engine::Vec2;

namespace {

/// The artwork with every picture's pixels drawn (they are drawn on demand).
const app::Artwork& drawn(const app::Artwork& a) {
    for (const SpritePtr& s : app::everySprite(a)) s->hasPixels();
    a.appIcon->hasPixels();
    return a;
}

std::vector<std::pair<std::string, SpritePtr>> allSprites(const app::Artwork& a) {
    std::vector<std::pair<std::string, SpritePtr>> all = {
        {"floor", a.floor},
        {"squareLight", a.squareLight},
        {"squareDark", a.squareDark},
        {"lineLight", a.lineLight},
        {"lineDark", a.lineDark},
        {"runnerJump", a.runnerJump},
        {"airParticle", a.airParticle},
        {"softDot", a.softDot},
        {"waveRing", a.waveRing},
        {"failureDot", a.failureDot},
        {"appIcon", a.appIcon},
    };
    for (std::size_t i = 0; i < a.runnerWalk.size(); ++i)
        all.push_back({"runnerWalk" + std::to_string(i), a.runnerWalk[i]});
    for (std::size_t i = 0; i < a.slash.size(); ++i) all.push_back({"slash" + std::to_string(i), a.slash[i]});
    for (auto [name, s] : {std::pair{"previous", a.icons.previous},
                           {"next", a.icons.next},
                           {"settings", a.icons.settings},
                           {"unlock", a.icons.unlock},
                           {"like", a.icons.like},
                           {"leaderboard", a.icons.leaderboard},
                           {"rate", a.icons.rate},
                           {"share", a.icons.share},
                           {"moreGames", a.icons.moreGames},
                           {"soundOn", a.icons.soundOn},
                           {"soundOff", a.icons.soundOff}})
        all.push_back({std::string("icon ") + name, s});
    return all;
}

float alphaAt(const Sprite& s, int x, int y) {
    return s.pixels[(static_cast<std::size_t>(y) * s.width + x) * 4 + 3] / 255.0f;
}

/// Alpha at a point in the sprite's own units, measured from its pivot (y up); 0 outside.
float alphaAtUnits(const Sprite& s, Vec2 p) {
    const int x = static_cast<int>(std::floor(p.x * s.pixelsPerUnit + s.pivot.x * s.width));
    const int y = static_cast<int>(std::floor(s.height - (p.y * s.pixelsPerUnit + s.pivot.y * s.height)));
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    return alphaAt(s, x, y);
}

/// Median luminance of the solid pixels: what most of the face looks like in grey.
float medianLuminance(const Sprite& s) {
    std::vector<float> lum;
    for (std::size_t i = 0; i < s.pixels.size(); i += 4)
        if (s.pixels[i + 3] > 128)
            lum.push_back((0.2126f * s.pixels[i] + 0.7152f * s.pixels[i + 1] + 0.0722f * s.pixels[i + 2]) / 255);
    if (lum.empty()) return 0;
    std::nth_element(lum.begin(), lum.begin() + static_cast<std::ptrdiff_t>(lum.size() / 2), lum.end());
    return lum[lum.size() / 2];
}

/// How often the silhouette's edge is crossed walking once round a circle about the pivot: a
/// rounded square gives 8, a star twice its number of tips.
int edgeCrossings(const Sprite& s, float radius) {
    constexpr int kSteps = 720;
    int crossings = 0;
    bool inside = alphaAtUnits(s, {radius, 0}) > 0.5f;
    for (int i = 1; i <= kSteps; ++i) {
        const float a = 2 * engine::kPi * static_cast<float>(i) / kSteps;
        const bool now = alphaAtUnits(s, {radius * std::cos(a), radius * std::sin(a)}) > 0.5f;
        crossings += now != inside;
        inside = now;
    }
    return crossings;
}

}  // namespace

TEST(Artwork, EverySpriteHasPixelsOfItsSizeAndSomethingVisible) {
    const app::Artwork& a = drawn(app::artwork());
    EXPECT_GE(a.runnerWalk.size(), 4u);
    EXPECT_LE(a.runnerWalk.size(), 6u);
    EXPECT_GE(a.slash.size(), 4u);
    EXPECT_LE(a.slash.size(), 6u);
    for (const auto& [name, s] : allSprites(a)) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(s);
        EXPECT_GT(s->width, 0);
        EXPECT_GT(s->height, 0);
        EXPECT_TRUE(s->hasPixels()) << s->width << " x " << s->height << ", " << s->pixels.size() << " bytes";
        EXPECT_GT(s->pixelsPerUnit, 0);
        float most = 0;
        for (std::size_t i = 3; i < s->pixels.size(); i += 4) most = std::max(most, s->pixels[i] / 255.0f);
        EXPECT_GT(most, 0.3f) << "nothing visible";
    }
}

// Layout and colliders read a picture's size, pixels per unit and pivot at once; the pixels are
// drawn when something first asks for them, and only pixels of that very layout are taken.
TEST(Artwork, PixelsAreDrawnOnlyWhenAskedForAndAsTheSpriteIsLaidOut) {
    const app::Artwork art = app::makeArtwork();
    std::vector<SpritePtr> every = app::everySprite(art);
    every.push_back(art.appIcon);
    for (const SpritePtr& s : every) {
        if (s == art.scenery.fadeCover) continue;  // 4 x 4 of one colour, made at once
        SCOPED_TRACE(s->name);
        EXPECT_TRUE(s->pixelsPending());
        EXPECT_TRUE(s->pixels.empty());
        EXPECT_GT(s->worldSize().x, 0);
    }
    const SpritePtr& face = art.squareLight;
    const Vec2 size = face->worldSize();
    ASSERT_TRUE(face->hasPixels());
    EXPECT_FALSE(face->pixelsPending());
    EXPECT_EQ(face->worldSize(), size);
    EXPECT_TRUE(art.squareDark->pixelsPending()) << "drawn along with another picture";
}

TEST(Artwork, IsTheSameEveryTimeItIsDrawn) {
    const app::Artwork again = app::makeArtwork();
    drawn(again);
    const auto first = allSprites(drawn(app::artwork())), second = allSprites(again);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].second->pixels, second[i].second->pixels) << first[i].first;
}

// The folded settings column stacks its buttons behind the settings button: a face must hide
// whatever lies under it, and still show its glyph.
TEST(Artwork, ButtonFacesAreOpaqueWithADarkGlyph) {
    const app::Artwork& a = drawn(app::artwork());
    for (const auto& [name, s] : allSprites(a)) {
        if (name.rfind("icon ", 0) != 0) continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(s->width, name == "icon unlock" ? 480 : 128);
        EXPECT_EQ(s->height, 128);
        // Opaque over the disc (or pill) inscribed in the picture, short of its smoothed edge.
        const float r = 0.45f * s->height;
        int dark = 0, seeThrough = 0;
        for (int y = 0; y < s->height; ++y) {
            for (int x = 0; x < s->width; ++x) {
                const float dx = std::max(0.0f, std::fabs(x + 0.5f - s->width / 2.0f) - (s->width - s->height) / 2.0f);
                const float dy = y + 0.5f - s->height / 2.0f;
                if (std::hypot(dx, dy) > r) continue;
                const std::uint8_t* p = &s->pixels[(static_cast<std::size_t>(y) * s->width + x) * 4];
                seeThrough += p[3] < 250;
                dark += p[0] < 100 && p[1] < 100 && p[2] < 100;
            }
        }
        EXPECT_EQ(seeThrough, 0);
        EXPECT_GT(dark, s->height * s->height / 40) << "a glyph of some size";
    }
    // The two sound looks must differ: the switch shows its state by the glyph alone.
    EXPECT_NE(a.icons.soundOn->pixels, a.icons.soundOff->pixels);
}

// Without colour vision a player still sees a bright rounded square against a dark star.
TEST(Artwork, LightAndDarkFacesDifferInBrightnessAndOutline) {
    const app::Artwork& a = drawn(app::artwork());
    const Sprite& light = *a.squareLight;
    const Sprite& dark = *a.squareDark;
    EXPECT_GT(medianLuminance(light) - medianLuminance(dark), 0.6f)
        << "light " << medianLuminance(light) << ", dark " << medianLuminance(dark);

    // Walk round each face just inside the light face's edge: the light one is crossed only near
    // its four rounded corners, the dark one at every tip.
    const int lightCrossings = edgeCrossings(light, 0.75f), darkCrossings = edgeCrossings(dark, 0.75f);
    EXPECT_EQ(lightCrossings, 8);
    EXPECT_GE(darkCrossings, 16);

    // Both faces cover the square's middle; the light one's corners reach further out than the
    // dark one's notches, the dark one's tips further than the light one's sides.
    EXPECT_GT(alphaAtUnits(light, {0.1f, 0.1f}), 0.9f);
    EXPECT_GT(alphaAtUnits(dark, {0.1f, 0.1f}), 0.9f);
    EXPECT_GT(alphaAtUnits(dark, {0, 0.82f}), 0.5f) << "a tip on +Y";
    EXPECT_LT(alphaAtUnits(light, {0, 0.82f}), 0.1f);
}

// ActivateLine sets a line's X scale to position * 100000 * 0.5, with position measured while
// the ring is at scale 0.001. Placed as the square template places it, the line must end at the
// ring's centre, within one screen pixel (40 units over 960 pixels).
TEST(Artwork, LinkLinesReachTheRingCentre) {
    const app::Artwork& a = drawn(app::artwork());
    struct Case {
        float distance, degrees;  // the square's distance from the centre and its angle on the ring
    };
    for (const Case c : {Case{10, 0}, Case{10, 90}, Case{10, 217}, Case{7.5f, 45}, Case{12, 300}}) {
        for (const SpritePtr& line : {a.lineLight, a.lineDark}) {
            SCOPED_TRACE(line->name + " at " + std::to_string(c.distance) + ", " + std::to_string(c.degrees));
            EXPECT_FLOAT_EQ(line->pivot.x, 0) << "the line grows from the square";
            const float position = c.distance * 0.001f;
            const float xScale = position * 100000 * 0.5f;
            // The layouts turn a square so that its local +Y points at the centre.
            const float r = c.degrees * engine::kDegToRad;
            const engine::Vec3 at{c.distance * std::cos(r), c.distance * std::sin(r), 0};
            const engine::Affine2 square = engine::Affine2::trs(at, c.degrees + 90, {1, 1, 1});
            const engine::Affine2 link = engine::Affine2::trs({}, app::kLinkLineRotation, {xScale, 1, 1});
            const engine::Vec3 end = (square * link).apply({line->worldSize().x, 0, 0});
            EXPECT_LT(end.xy().length(), 40.0f / 960.0f) << "ends at " << end.x << ", " << end.y;
        }
    }
    // The far end is drawn, not a gap between dashes.
    for (const SpritePtr& line : {a.lineLight, a.lineDark})
        EXPECT_GT(alphaAt(*line, line->width - 1, line->height / 2), 0.2f) << line->name;
}

TEST(Artwork, RunnerFramesStandOnTheirPivot) {
    const app::Artwork& a = drawn(app::artwork());
    std::vector<SpritePtr> frames = a.runnerWalk;
    frames.push_back(a.runnerJump);
    for (const SpritePtr& f : frames) {
        SCOPED_TRACE(f->name);
        EXPECT_EQ(f->width, frames.front()->width);
        EXPECT_EQ(f->height, frames.front()->height);
        EXPECT_EQ(f->pivot, frames.front()->pivot);
        int lowest = -1;  // bottom-most row with a solid pixel
        for (int y = f->height - 1; y >= 0 && lowest < 0; --y)
            for (int x = 0; x < f->width; ++x)
                if (alphaAt(*f, x, y) > 0.5f) {
                    lowest = y;
                    break;
                }
        const float feet =
            (f->height - 1 - lowest - f->pivot.y * f->height) / f->pixelsPerUnit;  // units above the pivot
        const float tolerance = f == a.runnerJump ? 0.25f : 0.05f;                 // the jump pose tucks its feet
        EXPECT_LT(std::fabs(feet), tolerance) << "feet " << feet << " above the floor line";
    }
}

TEST(Artwork, FailureDotCoversTheZoomedViewAtScaleTen) {
    // The dot grows about the ring's centre while the camera, zoomed to orthographic size 5
    // (10 units high, under 18 wide on a 16:9 screen), looks at the runner on its floor: at scale
    // 10 the dot must reach from the centre past the far corner of that view.
    const Sprite& dot = *drawn(app::artwork()).failureDot;
    EXPECT_GE(dot.worldSize().x * 10 / 2, SceneGeometry::kFloorRadius + std::hypot(5.0f * 16 / 9, 5.0f));
    EXPECT_GT(alphaAtUnits(dot, {0, 0}), 0.99f);
    EXPECT_GT(alphaAtUnits(dot, {dot.worldSize().x * 0.45f, 0}), 0.99f) << "filled to near its edge";
}

// The page makes its textures of this list before the first frame: a picture missing from it
// would be made mid-play, in the frame that first shows it.
TEST(Artwork, EverySpriteListsEachPictureOfTheGameOnce) {
    const app::Artwork& a = drawn(app::artwork());
    const std::vector<SpritePtr> every = app::everySprite(a);
    for (const auto& [name, s] : allSprites(a)) {
        if (name == "appIcon") continue;
        EXPECT_EQ(std::count(every.begin(), every.end(), s), 1) << name;
    }
    for (const SpritePtr& s : {a.hintFinger, a.scenery.backdrop, a.scenery.cloud, a.scenery.hills.back(),
                               a.scenery.sparkles.back(), a.scenery.stripFade})
        EXPECT_EQ(std::count(every.begin(), every.end(), s), 1) << s->name;
    EXPECT_EQ(std::count(every.begin(), every.end(), a.appIcon), 0);
}

// A home screen may cut a full-bleed icon to any shape inside its middle 80 %: the tile must reach
// every edge (no clear corners to show as black), and the picture stay inside that circle.
TEST(Artwork, FullBleedIconIsOpaqueToItsCornersWithThePictureInTheMiddle) {
    constexpr int kSide = 192;
    const SpritePtr rounded = app::drawAppIcon(kSide);
    const SpritePtr full = app::drawAppIcon(kSide, app::IconShape::FullBleed);
    EXPECT_LT(alphaAt(*rounded, 0, 0), 0.01f);
    for (auto [x, y] : {std::pair{0, 0}, {kSide - 1, 0}, {0, kSide - 1}, {kSide - 1, kSide - 1}})
        EXPECT_GT(alphaAt(*full, x, y), 0.99f) << x << "," << y;
    // The tile's gradient alone is smooth: a pixel far from its row's neighbours belongs to the
    // picture (ring, squares, runner), which must lie within 40 % of the side from the centre.
    auto luma = [&](int x, int y) {
        const std::uint8_t* p = &full->pixels[(static_cast<std::size_t>(y) * kSide + x) * 4];
        return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
    };
    float farthest = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 1; x < kSide; ++x)
            if (std::fabs(luma(x, y) - luma(x - 1, y)) > 12)
                farthest = std::max(farthest, std::hypot(x - kSide / 2.0f, y - kSide / 2.0f));
    EXPECT_GT(farthest, 0.25f * kSide);
    EXPECT_LE(farthest, 0.4f * kSide);
}
