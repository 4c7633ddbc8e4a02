// The draw list both drawing backends share: what a frame draws of the world, in which order,
// and where the camera puts it on the target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/GuiLayer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Sets up a world with a list to build from it. The helpers return the component they add, so a
// test starts from a visible default and changes just the one property it is about.
class DrawListTest : public ::testing::Test {
protected:
    // The size is half the height of the view in world units: 5 on a target 600 pixels high gives
    // 60 pixels per unit.
    Camera& addCamera(Vec3 position = {0, 0, -10}, float size = 5) {
        GameObject& o = world.createObject("Main Camera");
        o.setTag("MainCamera");
        o.transform().setPosition(position);
        auto& camera = o.addComponent<Camera>();
        camera.orthographicSize = size;
        // The alpha of 0.5 is there to be overridden; the list must report an opaque background.
        camera.backgroundColor = {0.2f, 0.4f, 0.6f, 0.5f};
        return camera;
    }
    SpriteRenderer& addSprite(const std::string& name, int order, float z) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition({0, 0, z});
        auto& r = o.addComponent<SpriteRenderer>();
        r.sprite = sprite;
        r.sortingOrder = order;
        return r;
    }
    std::vector<std::string> drawnNames() {
        list.build(world, 800, 600);
        std::vector<std::string> names;
        // An item refers to a sprite renderer or, when that is null, to a particle system.
        for (const DrawItem& item : list.items())
            names.push_back(item.sprite ? item.sprite->gameObject().name() : item.particles->gameObject().name());
        return names;
    }

    // Declared before the list, so it is destroyed after it; the list's items point at components
    // of this world.
    World world;
    DrawList list;
    SpritePtr sprite = Sprite::create("s", 4, 4);
};

// The sorting order outweighs depth: "back order" is nearest to the camera at z = -10 and still
// comes first. Within order 0 the larger z is farther away and drawn earlier, and equal depths
// keep the order of creation.
TEST_F(DrawListTest, ItemsGoBySortingOrderThenFartherFirstThenCreation) {
    addCamera();
    addSprite("front order", 5, 3);
    addSprite("near", 0, -1);
    addSprite("far", 0, 2);
    addSprite("same as near, later", 0, -1);
    addSprite("back order", -2, -9);
    EXPECT_EQ(drawnNames(),
              (std::vector<std::string>{"back order", "far", "near", "same as near, later", "front order"}));
}

// Each sprite but the first fails for one reason of its own, so a name that turns up in the result
// tells which check is gone.
TEST_F(DrawListTest, OnlyWhatCanShowIsListed) {
    addCamera();
    addSprite("shown", 0, 0);
    addSprite("invisible", 0, 0).color.a = 0;
    addSprite("no sprite", 0, 0).sprite = nullptr;
    addSprite("disabled", 0, 0).setEnabled(false);
    addSprite("inactive", 0, 0).gameObject().setActive(false);
    GameObject& parent = world.createObject("parent");
    addSprite("under an inactive parent", 0, 0).transform().setParent(&parent.transform());
    parent.setActive(false);
    // No frame runs between this and the build, so the list itself has to pass over an object that
    // is marked destroyed.
    world.destroy(addSprite("destroyed", 0, 0).gameObject());

    world.createObject("idle particles").addComponent<ParticleSystem>().stop(true);
    world.createObject("live particles").addComponent<ParticleSystem>();  // bursts when enabled
    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"shown", "live particles"}));
}

// At 60 pixels per unit the camera's centre (2, 1) lands at (400, 300). The point (2, 6) is 5
// units higher, 300 pixels up, and lands on the top edge at y = 0. The third point is the lower
// left corner of the view.
TEST_F(DrawListTest, CameraMapsTheViewOntoTheTargetWithYDown) {
    Camera& camera = addCamera({2, 1, -10}, 5);  // 800 x 600: half extents 6.667 x 5
    list.build(world, 800, 600);
    ASSERT_TRUE(list.hasCamera());
    EXPECT_EQ(list.background(), (Color{0.2f, 0.4f, 0.6f, 1}));
    const struct {
        Vec3 world;
        Vec2 pixel;
    } cases[] = {{{2, 1, 0}, {400, 300}}, {{2, 6, 0}, {400, 0}}, {{2 - 20.0f / 3, -4, 0}, {0, 600}}};
    for (const auto& c : cases) {
        const Vec3 p = list.worldToPixels().apply(c.world);
        EXPECT_NEAR(p.x, c.pixel.x, 1e-3);
        EXPECT_NEAR(p.y, c.pixel.y, 1e-3);
        // The same point as the camera maps it for input, in pixels from the top instead.
        const Vec2 screen = camera.worldToScreen(c.world, 800, 600);
        EXPECT_NEAR(p.x, screen.x, 1e-3);
        EXPECT_NEAR(p.y, 600 - screen.y, 1e-3);
    }
    // Turns y over and leaves x alone: 20 pixels from one edge is 600 - 20 = 580 from the other.
    const Vec3 corner = list.screenToPixels().apply({10, 20, 0});
    EXPECT_FLOAT_EQ(corner.x, 10);
    EXPECT_FLOAT_EQ(corner.y, 580);
}

// The sprite is there throughout, so the empty lists come from the camera. A camera of size 0 has
// no area to map onto the target and is reported like a missing one.
TEST_F(DrawListTest, NoCameraOrAnEmptyViewListsNoWorldItems) {
    addSprite("a", 0, 0);
    list.build(world, 800, 600);
    EXPECT_FALSE(list.hasCamera());
    EXPECT_TRUE(list.items().empty());
    EXPECT_EQ(list.background(), Color::black());

    addCamera({0, 0, -10}, 0);  // a camera of size 0 shows nothing
    list.build(world, 800, 600);
    EXPECT_FALSE(list.hasCamera());
    EXPECT_TRUE(list.items().empty());
}

// A larger depth is drawn earlier and so ends up further back. x serves as a name for each quad:
// depth 5 gives 2 and 5, depth 0 gives 1 and 3, depth -1 gives 4. There is no camera here, and the
// GUI quads are listed all the same.
TEST_F(DrawListTest, GuiQuadsBackToFrontByDepthKeepingRequestOrder) {
    for (const auto& [x, depth] : std::vector<std::pair<float, int>>{{1, 0}, {2, 5}, {3, 0}, {4, -1}, {5, 5}})
        world.gui().drawQuad({x, 0, 1, 1, Color::white(), depth, nullptr});
    list.build(world, 800, 600);
    std::vector<float> order;
    for (const GuiQuad* q : list.guiQuads()) order.push_back(q->x);
    EXPECT_EQ(order, (std::vector<float>{2, 5, 1, 3, 4}));
}

/// Notes what a frame hands to its target, one line a call.
class RecordingTarget : public FrameTarget {
public:
    std::vector<std::string> calls;

    void begin(Color background) override { calls.push_back("begin " + std::to_string(background.b)); }
    void quad(const DrawQuad& q) override {
        // The width of the picture stands in for its identity, which is why the tests give their
        // sprites different widths.
        const std::string picture = q.picture ? std::to_string(q.picture->width) : "none";
        calls.push_back((q.lasting ? "quad " : "particle ") + picture + " at " + std::to_string(q.rect.x0));
    }
    void gradientQuad(const DrawQuad& q, const Material&) override {
        // Reads the picture without a check, unlike quad(), so a gradient has to come with one.
        calls.push_back("gradient " + std::to_string(q.picture->width));
    }
    void text(const DrawText& t) override {
        // The target measures the text in its own pixels and place() answers in reference units. A
        // width of 40 becomes 20, and left alignment in a box 100 wide puts the start at -50;
        // centred it would be -10.
        const SpriteRect r = t.place(40, 20);  // 2 target pixels a reference pixel: 20 x 10 in the box
        calls.push_back("text " + t.text + " " + std::to_string(t.pixels) + " from " + std::to_string(r.x0));
    }
    void end() override { calls.push_back("end"); }
};

// Covers a whole frame in its fixed order: background, world items by sorting order, UI, GUI
// quads, end. Something invisible is added to the UI and to the GUI quads, and neither may reach
// the target or the counts.
TEST_F(DrawListTest, HandsTheFrameToItsTargetInOrderLeavingOutWhatCannotShow) {
    addCamera();
    auto material = std::make_shared<Material>();
    material->setColor("_Color", Color::white());
    // The second colour is what turns the backdrop's plain quad into a gradient one.
    material->setColor("_Color2", Color::black());
    addSprite("backdrop", 0, 0).sharedMaterial = material;
    addSprite("front", 1, 0).sprite = Sprite::create("wide", 8, 4);
    auto& sparks = world.createObject("sparks").addComponent<ParticleSystem>();
    sparks.sortingOrder = 2;

    GameObject& canvas = world.createObject("canvas");
    canvas.addComponent<Canvas>().referenceResolution = {400, 300};  // 2 target pixels each on 800 x 600
    GameObject& label = world.createObject("label", &canvas.transform());
    label.addComponent<RectTransform>().size = {100, 50};
    label.addComponent<Image>();
    auto& text = label.addComponent<Text>();
    text.text = "Go";
    text.fontSize = 20;
    text.alignment = TextAlignment::Left;
    GameObject& hidden = world.createObject("hidden", &canvas.transform());
    hidden.addComponent<RectTransform>();
    hidden.addComponent<Text>().text = "faded";
    // The group's alpha fades the text on its own object, so the text is left out although its own
    // colour was not touched.
    hidden.addComponent<CanvasGroup>().alpha = 0;
    world.gui().drawQuad({5, 0, 1, 1, Color::white(), 0, nullptr});
    world.gui().drawQuad({6, 0, 1, 1, Color::white().withAlpha(0), 0, nullptr});  // a faded cover

    list.build(world, 800, 600);
    RecordingTarget target;
    const DrawCounts counts = list.draw(target);
    const int live = sparks.particleCount();
    // Without a live particle the comparison below would hold even if particles were not drawn at
    // all.
    ASSERT_GT(live, 0);
    for (std::string& call : target.calls)  // the plain dot, not kept: particle sizes change every frame
        if (call.starts_with("particle 32 at ")) call = "a particle";
    // The front sprite is 8 pixels wide at 100 pixels per unit, 0.08 units around its centre, so
    // it starts at -0.04.
    std::vector<std::string> expected{"begin 0.600000", "gradient 4", "quad 8 at -0.040000"};
    expected.insert(expected.end(), live, "a particle");
    expected.insert(expected.end(),
                    {"quad none at -50.000000", "text Go 40 from -50.000000", "quad none at 5.000000", "end"});
    EXPECT_EQ(target.calls, expected);
    // The gradient sprite counts as a sprite too.
    EXPECT_EQ(counts.sprites, 2);
    EXPECT_EQ(counts.particles, live);
    EXPECT_EQ(counts.uiImages, 1);
    EXPECT_EQ(counts.texts, 1);
    EXPECT_EQ(counts.guiQuads, 1);
}

TEST_F(DrawListTest, WorldItemsUnderOneThatHidesTheWholeTargetAreNotHandedOver) {
    // The target says which quads would leave nothing under them showing; the list starts from
    // the last of them, the UI and the GUI quads still on top. Without one it hands everything.
    struct HidingTarget : RecordingTarget {
        int hidingWidth = 0;  // quads of pictures this wide hide all
        // The null check comes first because GUI quads without a picture may be asked about as
        // well. A width of 0 matches none of the pictures here, so that row hides nothing.
        bool hidesAll(const DrawQuad& q) override { return q.picture && q.picture->width == hidingWidth; }
    };
    addCamera();
    addSprite("far", 0, 0);
    addSprite("cover", 1, 0).sprite = Sprite::create("cover", 6, 6);
    addSprite("between", 2, 0);
    addSprite("second cover", 3, 0).sprite = Sprite::create("cover", 6, 6);
    addSprite("front", 4, 0).sprite = Sprite::create("front", 8, 4);
    world.gui().drawQuad({5, 0, 1, 1, Color::white(), 0, nullptr});
    list.build(world, 800, 600);
    const std::vector<std::string> onTop{"quad 8 at -0.040000", "quad none at 5.000000", "end"};
    struct Case {
        int hidingWidth;
        std::vector<std::string> first;  // the world items handed over before "front"
    };
    // With width 6 both covers hide everything, and the later one wins: "far", the first cover and
    // "between" are all dropped.
    const Case cases[] = {
        {6, {"quad 6 at -0.030000"}},
        {0, {"quad 4 at -0.020000", "quad 6 at -0.030000", "quad 4 at -0.020000", "quad 6 at -0.030000"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("hiding width " + std::to_string(c.hidingWidth));
        HidingTarget target;
        target.hidingWidth = c.hidingWidth;
        const DrawCounts counts = list.draw(target);
        std::vector<std::string> expected{"begin 0.600000"};
        expected.insert(expected.end(), c.first.begin(), c.first.end());
        expected.insert(expected.end(), onTop.begin(), onTop.end());
        EXPECT_EQ(target.calls, expected);
        // Only sprites handed over are counted, the one added being "front": 2 with hiding, 5
        // without.
        EXPECT_EQ(counts.sprites, static_cast<int>(c.first.size()) + 1);
    }
}

// The pivot is a fraction of the size and becomes the origin. A quarter of the width 2 lies to its
// left, giving -0.5 to 1.5, and a pivot at the top edge puts the whole height below, -1 to 0.
TEST(DrawListHelpers, SpriteRectFollowsPivotAndSize) {
    // 200 x 100 pixels at 100 per unit: 2 x 1 units.
    const auto s = Sprite::create("s", 200, 100, 100, {0.25f, 1});
    const SpriteRect r = spriteRect(*s);
    EXPECT_FLOAT_EQ(r.x0, -0.5f);
    EXPECT_FLOAT_EQ(r.x1, 1.5f);
    EXPECT_FLOAT_EQ(r.y0, -1);
    EXPECT_FLOAT_EQ(r.y1, 0);
}

// Passes through no material, one colour and both. The second colour is set on the material
// already assigned, so the answer must come from its present state and not from the moment of
// assignment.
TEST(DrawListHelpers, GradientOnlyWithBothColours) {
    World world;
    auto& r = world.createObject("o").addComponent<SpriteRenderer>();
    EXPECT_EQ(gradientMaterial(r), nullptr);
    auto material = std::make_shared<Material>();
    material->setColor("_Color", Color::white());
    r.sharedMaterial = material;
    EXPECT_EQ(gradientMaterial(r), nullptr);
    material->setColor("_Color2", Color::black());
    EXPECT_EQ(gradientMaterial(r), material.get());
}

TEST(DrawListHelpers, ParticleDotIsWhiteWithAnOpaqueMiddleAndClearCorners) {
    const auto px = particleDotPixels(32);
    // Stops the test on a wrong size, as the reads below index the pixels unchecked.
    ASSERT_EQ(px.size(), 32u * 32 * 4);
    // Four bytes a pixel, row by row, alpha last: pixel (16, 16) has its alpha at (16 * 32 + 16) *
    // 4 + 3 = 2115.
    auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(16, 16), 255);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(31, 31), 0);
    // Looks at the first channel of every pixel, the clear corners included: the shape lies in the
    // alpha alone, so blending at the rim picks up no dark colour.
    for (std::size_t i = 0; i < px.size(); i += 4) EXPECT_EQ(px[i], 255);
}

}  // namespace
