// Pictures of the scenery: the background material's texture scroll (it repeats, whichever way it
// moves), and the game scene moving by itself between 5 s and 15 s (another background colour,
// the hills elsewhere) while every square keeps its own colour in front of it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/backend/sdl/OffscreenPicture.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/content/game_scene_fixture.h"
#include "tests/support/picture_colours.h"

namespace {

using picturetest::Picture;
using picturetest::Rgb;
using picturetest::toByte;

Picture draw(engine::World& world, int w, int h) {
    engine::OffscreenPicture p(w, h);
    EXPECT_TRUE(p.ok()) << p.error();
    return {w, h, p.render(world)};
}

}  // namespace

// ---- The texture scroll -------------------------------------------------------------------------

// A 4 x 1 texture of black, red, green and blue columns over an 8-unit square, the gradient white
// at both ends so the texture shows as it is. Scrolling by a share of the sprite moves the columns
// left by that share and brings them round again on the right; vertical scrolls of a texture whose
// rows are all alike change nothing, and the rows of a 1 x 4 texture move down.
TEST(BackgroundMaterialPicture, TextureScrollsByItsOffsetsAndRepeats) {
    const Rgb columns[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Bands 16 pixels wide, 64 x 16 pixels in all at 8 pixels a unit: 8 x 2 units (or 2 x 8),
    // stretched to 8 x 8 below. (SDL's software renderer skips cells that are less than a texture
    // pixel across, so the bands are wider than a cell of the drawn grid.)
    auto stripes = [&](bool vertical) {
        constexpr int band = 16;
        auto s = std::make_shared<engine::Sprite>();
        s->width = vertical ? band : 4 * band;
        s->height = vertical ? 4 * band : band;
        s->pixelsPerUnit = 8;
        for (int y = 0; y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) {
                const Rgb& c = columns[(vertical ? y : x) / band];
                s->pixels.insert(s->pixels.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                                   static_cast<std::uint8_t>(c.b), 255});
            }
        return s;
    };
    struct Case {
        const char* what;
        bool vertical;  // a column of rows, top row first, instead of a row of columns
        float uvx, uvy;
        int firstShown;  // the column (or row from the top) seen in the first quarter
    };
    const Case cases[] = {
        {"no scroll", false, 0, 0, 0},
        {"a quarter", false, 0.25f, 0, 1},
        {"a half", false, 0.5f, 0, 2},
        {"backwards a quarter", false, -0.25f, 0, 3},
        {"more than once round", false, 1.75f, 0, 3},
        {"vertical scroll of alike rows", false, 0, 0.4f, 0},
        {"rows by a quarter", true, 0, 0.25f, 3},
        {"rows back by a quarter", true, 0, -0.25f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World world;
        auto& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setLocalPosition({0, 0, -10});
        auto& camera = cam.addComponent<engine::Camera>();
        camera.orthographicSize = 4;
        auto& o = world.createObject("backdrop");
        auto& r = o.addComponent<engine::SpriteRenderer>();
        r.sprite = stripes(c.vertical);
        auto& m = r.material();
        m.setColor("_Color", engine::Color::white());
        m.setColor("_Color2", engine::Color::white());
        m.setFloat("_UVXOffset", c.uvx);
        m.setFloat("_UVYOffset", c.uvy);
        r.transform().setLocalScale(c.vertical ? engine::Vec3{4, 1, 1} : engine::Vec3{1, 4, 1});
        const Picture pic = draw(world, 160, 160);
        for (int quarter = 0; quarter < 4; ++quarter) {
            // The middle of each quarter, left to right (or top to bottom).
            const float along = -3 + 2.0f * quarter;
            const engine::Vec3 point = c.vertical ? engine::Vec3{0, -along, 0} : engine::Vec3{along, 0, 0};
            const Rgb seen = pic.at(camera.worldToScreen(point, pic.w, pic.h));
            const Rgb expected = columns[(c.firstShown + quarter) % 4];
            EXPECT_LE(seen.distance(expected), 40) << "quarter " << quarter << ": " << seen << ", expected " << expected;
        }
    }
}

// ---- The game scene moving by itself ------------------------------------------------------------

namespace {

constexpr int kWidth = 270, kHeight = 480;

class SceneryPictureTest : public gametest::GameSceneTest {
protected:
    void OpenLevelOne(std::uint64_t seed) {
        world.random().setSeed(seed);
        world.input().setMobilePlatform(false);
        world.input().setScreenSize(kWidth, kHeight);
        Util::SetLastLevelPlayed(1);
        world.loadScene("Game");
    }
    void Until(double seconds) {
        while (world.time().frameCount() < static_cast<long>(std::lround(seconds * 60))) Frames(1);
    }

    /// Every square in play shows its face's colour at its centre.
    void ExpectSquaresShowTheirFaces(const Picture& pic) {
        engine::Camera* camera = world.mainCamera();
        const std::vector<DotManager*> squares = SquaresInPlay();
        ASSERT_FALSE(squares.empty());
        for (DotManager* square : squares) {
            const engine::SpriteRenderer* face = VisibleFace(*square);
            ASSERT_NE(face, nullptr);
            const auto& s = face->sprite;
            ASSERT_TRUE(s && s->hasPixels());
            const std::size_t i = (static_cast<std::size_t>(s->height / 2) * s->width + s->width / 2) * 4;
            const Rgb expected{s->pixels[i], s->pixels[i + 1], s->pixels[i + 2]};
            const engine::Vec2 at = camera->worldToScreen(face->transform().position(), pic.w, pic.h);
            EXPECT_LE(pic.at(at).distance(expected), 12)
                << "square" << (square->isBlack() ? " (dark)" : " (light)") << ": " << pic.at(at) << ", face "
                << expected;
        }
    }
};

}  // namespace

// Ten seconds apart the same places show another colour: the camera's background (the foot of the
// screen, which no scenery covers), the sky above the ring (background under the backdrop's waves)
// and the hills' slopes; the squares stay as they are drawn.
TEST_F(SceneryPictureTest, BackgroundAndHillsMoveBetweenFiveAndFifteenSecondsWhileSquaresKeepTheirLook) {
    OpenLevelOne(1);
    const char* const rows[] = {"HillsFarLeft", "HillsFarRight", "HillsMiddle", "HillsNear"};
    std::vector<engine::Vec3> rowsEarly;
    Until(5);
    const Picture early = draw(world, kWidth, kHeight);
    const engine::Color bgEarly = world.mainCamera()->backgroundColor;
    for (const char* name : rows) {
        const engine::GameObject* row = world.find(name);
        ASSERT_NE(row, nullptr) << name;
        rowsEarly.push_back(row->transform().position());
    }
    ExpectSquaresShowTheirFaces(early);
    Until(15);
    const Picture late = draw(world, kWidth, kHeight);
    const engine::Color bgLate = world.mainCamera()->backgroundColor;
    ExpectSquaresShowTheirFaces(late);

    // The foot of the screen is the camera's colour itself.
    const Rgb footEarly = early.at({1, 1}), footLate = late.at({1, 1});
    EXPECT_LE(footEarly.distance({toByte(bgEarly.r), toByte(bgEarly.g), toByte(bgEarly.b)}), 3) << footEarly;
    EXPECT_LE(footLate.distance({toByte(bgLate.r), toByte(bgLate.g), toByte(bgLate.b)}), 3) << footLate;
    EXPECT_GT(footEarly.distance(footLate), 30) << footEarly << " then " << footLate;
    // Above the ring, beside it and over the hills: every sampled place changed.
    for (const engine::Vec2 p : {engine::Vec2{135, 400}, engine::Vec2{8, 240}, engine::Vec2{60, 60}, engine::Vec2{220, 45}})
        EXPECT_GT(early.at(p).distance(late.at(p)), 15) << p.x << ", " << p.y;
    // Every row of hills stands elsewhere.
    for (std::size_t i = 0; i < rowsEarly.size(); ++i) {
        const engine::Vec3 now = world.find(rows[i])->transform().position();
        EXPECT_GT(std::max(std::fabs(now.x - rowsEarly[i].x), std::fabs(now.y - rowsEarly[i].y)), 0.02f) << rows[i];
    }
}
