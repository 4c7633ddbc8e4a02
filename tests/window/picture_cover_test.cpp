// The software renderer under a round dot that grows over the whole picture (the failure dot):
// drawn from a kept stretch or straight from the texels it is the same to the byte, the same as
// when every pixel was filtered on its own, and once its opaque inside hides every pixel, what
// lies under it is left undrawn without a pixel changing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/window/software_picture.h"

using namespace engine;

namespace {

constexpr int kSize = 200;  // pixels a side; the camera shows 10 units
constexpr Color kDotColor{20 / 255.0f, 20 / 255.0f, 31 / 255.0f, 1};

/// A white disc `size` texels across, one unit across at scale 1, its rim smoothed over one texel.
SpritePtr disc(int size) {
    auto s = Sprite::create("disc", size, size, static_cast<float>(size));
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            s->setPixel(x, y, Color::white().withAlpha(std::clamp(r - 0.5f - d, 0.0f, 1.0f)));
        }
    return s;
}

/// 16 x 16 texels of many colours and alphas, so that any of it showing through shows.
SpritePtr patchwork() {
    auto s = Sprite::create("patchwork", 16, 16, 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) s->setPixel(x, y, {x / 15.0f, y / 15.0f, 0.5f, 0.3f + 0.7f * ((x + y) % 3) / 2});
    return s;
}

/// 8 x 16 texels, each row of one colour and alpha: pixels between two rows mix only vertically.
SpritePtr bands() {
    auto s = Sprite::create("bands", 8, 16, 8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) s->setPixel(x, y, {y / 15.0f, 1 - y / 15.0f, 0.3f, 0.2f + 0.8f * (y % 4) / 3});
    return s;
}

/// FNV-1a over the pixels.
std::uint64_t fingerprint(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint32_t p : pixels)
        for (int k = 0; k < 32; k += 8) h = (h ^ ((p >> k) & 255)) * 1099511628211ull;
    return h;
}

/// A software picture of kSize pixels a side.
class SoftwarePicture : public picturetest::SoftwarePicture {
public:
    SoftwarePicture() : picturetest::SoftwarePicture(kSize, kSize) {}
    int spritesDrawn() { return scene().lastCounts().sprites; }
};

/// A camera over `background`, the patchwork (if any) and the disc in front of it.
struct DotScene {
    World world;
    SpriteRenderer* dot = nullptr;

    DotScene(Color background, bool withPatchwork) {
        GameObject& eye = world.createObject("Main Camera");
        eye.setTag("MainCamera");
        eye.transform().setLocalPosition({0, 0, -10});
        auto& camera = eye.addComponent<Camera>();
        camera.orthographicSize = 5;
        camera.backgroundColor = background;
        if (withPatchwork) add(patchwork(), Color::white(), {-0.7f, 0.4f, 0}, 0);
        dot = &add(disc(64), kDotColor, {0.3f, -0.2f, 0}, 1);
    }
    SpriteRenderer& add(SpritePtr sprite, Color color, Vec3 at, int order) {
        GameObject& o = world.createObject(sprite->name);
        o.transform().setLocalPosition(at);
        auto& r = o.addComponent<SpriteRenderer>();
        r.sprite = std::move(sprite);
        r.color = color;
        r.sortingOrder = order;
        return r;
    }
    void setScale(float scale) { dot->transform().setLocalScale({scale, scale, 1}); }
};

}  // namespace

TEST(CoveringDot, DrawsTheSameKeptOrNotAndAloneOnceItsInsideHidesEveryPixel) {
    DotScene scene({0.2f, 0.4f, 0.6f, 1}, true);
    DotScene bare({0.9f, 0.1f, 0.1f, 1}, false);  // nothing under the dot, another colour around it
    SoftwarePicture kept;                         // across the frames, as a window draws
    ASSERT_TRUE(kept.ok()) << SDL_GetError();
    // The disc's inside (30.5 of its 64 texels from the middle) reaches the farthest corner of the
    // picture, 7.43 units from the disc's middle, at 15.6 units across: small steps about there,
    // and each size twice, the second from a kept stretch.
    std::vector<float> scales{0.5f, 3, 9};
    for (float s = 14; s < 17; s += 0.125f) scales.push_back(s);
    scales.insert(scales.end(), {25, 60, 200});
    float firstHidden = 0;
    for (const float scale : scales) {
        scene.setScale(scale);
        bare.setScale(scale);
        for (int draw = 0; draw < 2; ++draw) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", draw " + std::to_string(draw));
            const std::vector<std::uint32_t> shot = kept.draw(scene.world);
            SoftwarePicture fresh;  // its first draw of a size makes nothing to keep
            ASSERT_TRUE(fresh.ok());
            ASSERT_TRUE(shot == fresh.draw(scene.world)) << "kept and made for one draw differ";
            if (kept.spritesDrawn() == 2) {
                EXPECT_EQ(firstHidden, 0) << "drawn in full again after hiding at " << firstHidden;
                continue;
            }
            // What was under the dot was not drawn: then nothing of it, nor the colour around,
            // may show anywhere.
            ASSERT_EQ(kept.spritesDrawn(), 1);
            if (firstHidden == 0) firstHidden = scale;
            EXPECT_TRUE(std::all_of(shot.begin(), shot.end(), [](std::uint32_t p) { return p == 0xFF14141Fu; }));
            SoftwarePicture other;
            ASSERT_TRUE(other.ok());
            EXPECT_TRUE(shot == other.draw(bare.world));
        }
    }
    EXPECT_GE(firstHidden, 15.6f);
    EXPECT_LE(firstHidden, 16);
}

TEST(CoveringDot, PicturesAreThoseOfFilteringEveryPixelOnItsOwn) {
    // The fingerprints of these pictures as drawn when every pixel of a stretch was filtered and
    // blended on its own, before runs of one colour were drawn as spans: the dot at sizes from
    // smaller than its texels to hiding all, over the patchwork and a mirrored picture of bands.
    DotScene scene({0.2f, 0.4f, 0.6f, 1}, true);
    SpriteRenderer& banded = scene.add(bands(), {1, 0.9f, 0.8f, 0.85f}, {1.1f, 0.6f, 0}, 0);
    banded.flipX = banded.flipY = true;
    banded.transform().setLocalScale({9, 7, 1});
    struct Case {
        float scale;
        std::uint64_t fingerprint;
    };
    const Case cases[] = {{0.5f, 7650313961053806748ull},
                          {2.5f, 8243038387504565491ull},
                          {7.3f, 14387772564466445721ull},
                          {14.6f, 7400581596410615203ull},
                          {40, 748207163828731139ull}};
    SoftwarePicture kept;
    ASSERT_TRUE(kept.ok()) << SDL_GetError();
    for (const Case& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale));
        scene.setScale(c.scale);
        for (int draw = 0; draw < 2; ++draw)  // the second from the kept stretches
            EXPECT_EQ(fingerprint(kept.draw(scene.world)), c.fingerprint) << "draw " << draw;
    }
}
