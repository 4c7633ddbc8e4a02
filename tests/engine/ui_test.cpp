// UI state: button clicks, element geometry on the screen, hit testing across canvases and groups,
// and the grid layout that folds the settings column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedPanel.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"

using namespace engine;

namespace {

constexpr int kW = 540, kH = 960;  // half the reference resolution: 0.5 screen px per reference px

void expectRect(const ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

class UiTest : public ::testing::Test {
protected:
    World world;

    GameObject& canvas(const std::string& name, int sortingOrder) {
        GameObject& o = world.createObject(name);
        o.addComponent<Canvas>().sortingOrder = sortingOrder;
        return o;
    }
    /// A white button of size 200x100 reference px centred on the screen point (270, 480) unless moved.
    Button& button(GameObject& parent, const std::string& name, Vec2 offset = {}) {
        GameObject& o = world.createObject(name, &parent.transform());
        RectTransform& rt = o.addComponent<RectTransform>();
        rt.size = {200, 100};
        rt.offset = offset;
        o.addComponent<Image>();
        return o.addComponent<Button>();
    }
    Button* hit(Vec2 p) { return uiHitTest(world, p, kW, kH); }
};

}  // namespace

TEST_F(UiTest, ClickRunsListenersOnlyWhileTheButtonCanBeClicked) {
    GameObject& root = canvas("canvas", 0);
    Button& b = button(root, "b");
    std::vector<int> calls;
    b.onClick.addListener([&] { calls.push_back(1); });
    b.onClick.addListener([&] {
        calls.push_back(2);
        b.onClick.addListener([&] { calls.push_back(3); });  // joins from the next click
    });
    b.click();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));

    calls.clear();
    b.interactable = false;
    b.click();
    b.interactable = true;
    b.setEnabled(false);
    b.click();
    b.setEnabled(true);
    CanvasGroup& group = root.addComponent<CanvasGroup>();
    group.interactable = false;
    b.click();
    EXPECT_TRUE(calls.empty());

    group.interactable = true;
    b.onClick.removeAllListeners();
    b.onClick.addListener([&] { calls.push_back(4); });
    b.click();
    EXPECT_EQ(calls, (std::vector<int>{4}));
    EXPECT_EQ(b.targetGraphic(), b.gameObject().getComponent<Image>());
}

TEST_F(UiTest, ScreenRectFollowsAnchorOffsetScaleAndScreenHeight) {
    GameObject& root = canvas("canvas", 0);
    GameObject& o = world.createObject("corner", &root.transform());
    RectTransform& rt = o.addComponent<RectTransform>();
    rt.anchor = {1, 0};
    rt.offset = {-100, 200};
    rt.size = {200, 100};
    o.transform().setLocalScale({0.5f, 0.5f, 1});
    // Centre at (1080 - 100, 200) reference px = (490, 100) screen px; 200x100 at scale 0.5 and
    // 0.5 px per reference px is 50x25, about the centre.
    expectRect(rt.screenRect(kW, kH), 465, 87.5f, 50, 25);
    // A square screen of 1080: 0.5625 px per reference px and the canvas 1920 reference px wide.
    expectRect(rt.screenRect(1080, 1080), 1080 - 100 * 0.5625f - 28.125f, 200 * 0.5625f - 14.0625f, 56.25f, 28.125f);

    // A parent's scale carries its children, offsets included; stretch fills the parent.
    root.transform().setLocalScale({2, 2, 1});  // the outermost canvas's own transform is not used
    GameObject& panel = world.createObject("panel", &root.transform());
    RectTransform& prt = panel.addComponent<RectTransform>();
    prt.size = {400, 400};
    panel.transform().setLocalScale({0.5f, 0.5f, 1});
    GameObject& fill = world.createObject("fill", &panel.transform());
    RectTransform& frt = fill.addComponent<RectTransform>();
    frt.size = {0, 0};
    frt.stretch = {1, 1};
    GameObject& inner = world.createObject("inner", &panel.transform());
    RectTransform& irt = inner.addComponent<RectTransform>();
    irt.anchor = {1, 1};
    irt.size = {40, 40};
    expectRect(frt.screenRect(kW, kH), 270 - 50, 480 - 50, 100, 100);
    expectRect(irt.screenRect(kW, kH), 270 + 50 - 5, 480 + 50 - 5, 10, 10);

    GameObject& loose = world.createObject("not under a canvas");
    expectRect(loose.addComponent<RectTransform>().screenRect(kW, kH), 0, 0, 0, 0);
}

// Keeping the reference width: a narrow phone scales by its width (its canvas is taller than the
// reference), a landscape screen by its height (its canvas wider).
TEST_F(UiTest, KeepingTheReferenceWidthScalesByTheTighterSide) {
    GameObject& root = canvas("canvas", 0);
    root.getComponent<Canvas>()->keepReferenceWidth = true;
    GameObject& o = world.createObject("top right", &root.transform());
    RectTransform& rt = o.addComponent<RectTransform>();
    rt.anchor = {1, 1};
    rt.offset = {-100, -100};
    rt.size = {200, 200};
    expectRect(rt.screenRect(kW, kH), 540 - 200 * 0.5f, 960 - 200 * 0.5f, 100, 100);
    // 360x800: a third of a pixel each.
    expectRect(rt.screenRect(360, 800), 360 - 200 / 3.0f, 800 - 200 / 3.0f, 200 / 3.0f, 200 / 3.0f);
    // 1280x720: 0.375 each.
    expectRect(rt.screenRect(1280, 720), 1280 - 75, 720 - 75, 75, 75);
}

TEST_F(UiTest, HitTestPrefersTheHigherCanvasAndSkipsWhatCannotTakePresses) {
    // The front canvas is created first, so only its sorting order puts it in front.
    GameObject& front = canvas("front", 5);
    Button& top = button(front, "top");
    GameObject& back = canvas("back", 0);
    Button& below = button(back, "below");
    const Vec2 centre{270, 480}, outside{10, 10};

    EXPECT_EQ(hit(centre), &top);
    EXPECT_EQ(hit(outside), nullptr);
    EXPECT_FALSE(uiBlocksPoint(world, outside, kW, kH));

    front.getComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(hit(centre), &below);
    front.getComponent<Canvas>()->sortingOrder = 5;

    // An inactive level button: transparent and not interactable. Presses go through it.
    Image& look = *top.targetGraphic();
    look.color = look.color.withAlpha(0);
    top.interactable = false;
    EXPECT_EQ(hit(centre), &below);
    // Visible but not interactable: it takes the press and clicks nothing.
    look.color = look.color.withAlpha(1);
    EXPECT_EQ(hit(centre), nullptr);
    EXPECT_TRUE(uiBlocksPoint(world, centre, kW, kH));
    top.interactable = true;

    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    };
    CanvasGroup& group = front.addComponent<CanvasGroup>();
    const Case passThrough[] = {
        {"group alpha 0", [&] { group.alpha = 0; }, [&] { group.alpha = 1; }},
        {"group lets raycasts through", [&] { group.blocksRaycasts = false; }, [&] { group.blocksRaycasts = true; }},
        {"scaled to nothing",
         [&] {
             top.transform().setLocalScale({0, 0, 1});
         },
         [&] {
             top.transform().setLocalScale({1, 1, 1});
         }},
        {"object inactive", [&] { top.gameObject().setActive(false); }, [&] { top.gameObject().setActive(true); }},
        {"canvas inactive", [&] { front.setActive(false); }, [&] { front.setActive(true); }},
        {"canvas disabled", [&] { front.getComponent<Canvas>()->setEnabled(false); },
         [&] { front.getComponent<Canvas>()->setEnabled(true); }},
    };
    for (const Case& c : passThrough) {
        SCOPED_TRACE(c.what);
        c.apply();
        EXPECT_EQ(hit(centre), &below);
        c.undo();
        EXPECT_EQ(hit(centre), &top);
    }

    // Scale and rotation are honoured exactly: a 200x100 button turned by 90 degrees is 100 wide.
    top.transform().setLocalRotation(90);
    EXPECT_EQ(hit({270 + 40, 480}), &below);
    EXPECT_EQ(hit({270, 480 + 40}), &top);
}

TEST_F(UiTest, LaterSiblingsAndNestedCanvasesDrawInFront) {
    GameObject& root = canvas("canvas", 0);
    Button& first = button(root, "first");
    Button& second = button(root, "second", {50, 0});
    EXPECT_EQ(hit({280, 480}), &second);  // where they overlap
    EXPECT_EQ(hit({230, 480}), &first);

    // A canvas on the first one lifts it above its sibling.
    first.gameObject().addComponent<Canvas>().sortingOrder = 1;
    EXPECT_EQ(hit({280, 480}), &first);
    std::vector<UiElement> elements;
    collectUiElements(world, kW, kH, elements);
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements.back().object, &first.gameObject());
}

TEST_F(UiTest, GridSpacingPlacesTheActiveChildren) {
    GameObject& root = canvas("canvas", 0);
    GameObject& column = world.createObject("column", &root.transform());
    column.addComponent<RectTransform>().size = {100, 400};
    GridLayoutGroup& grid = column.addComponent<GridLayoutGroup>();
    grid.cellSize = {100, 80};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 3; ++i) {
        GameObject& c = world.createObject("cell" + std::to_string(i), &column.transform());
        cells.push_back(&c.addComponent<RectTransform>());
        cells.back()->offset = {500, 500};  // ignored: the grid places its children
    }
    cells[1]->gameObject().setActive(false);

    // The column's top edge is at 960 + 200 reference px; the first cell hangs below it.
    struct Case {
        float spacing;
        float secondCentreY;  // reference px
    };
    for (const Case& c : {Case{-43, 1120 - 37}, Case{10, 1120 - 90}, Case{0, 1120 - 80}}) {
        SCOPED_TRACE(c.spacing);
        grid.spacing = {0, c.spacing};
        expectRect(cells[0]->screenRect(kW, kH), 245, (1120 - 40) / 2.0f, 50, 40);
        expectRect(cells[2]->screenRect(kW, kH), 245, (c.secondCentreY - 40) / 2.0f, 50, 40);
    }

    // A row runs left to right; a cell's own scale works about its cell's centre.
    grid.direction = GridLayoutGroup::Direction::Row;
    grid.spacing = {10, 0};
    column.getComponent<RectTransform>()->size = {400, 100};
    cells[2]->transform().setLocalScale({0.5f, 0.5f, 1});
    expectRect(cells[0]->screenRect(kW, kH), (340 + 0) / 2.0f, (960 - 40) / 2.0f, 50, 40);
    expectRect(cells[2]->screenRect(kW, kH), (340 + 110 + 25) / 2.0f, (960 - 20) / 2.0f, 25, 20);
}

TEST_F(UiTest, SpacingTweenUnfoldsTheColumnTheSameFrame) {
    world.tweens().init();
    GameObject& root = canvas("canvas", 0);
    GameObject& column = world.createObject("column", &root.transform());
    GridLayoutGroup& grid = column.addComponent<GridLayoutGroup>();
    grid.spacing = {0, -43};
    button(column, "settings");
    Button& like = button(column, "like");
    world.tweens().number(column.life(), -43, 10, 1, [&](float y) { grid.spacing = {0, y}; });
    for (int i = 0; i < 70; ++i) world.frame(1.0 / 60);
    EXPECT_NEAR(grid.spacing.y, 10, 1e-5f);
    const ScreenRect r = like.gameObject().getComponent<RectTransform>()->screenRect(kW, kH);
    EXPECT_NEAR(r.centre().y, (1920 - 50 - 110) / 2.0f, 1e-3f);  // cell height is the grid's 100
}

TEST_F(UiTest, AlphaAndColourTweensReachTheirEnds) {
    world.tweens().init();
    GameObject& root = canvas("canvas", 0);
    CanvasGroup& group = root.addComponent<CanvasGroup>();
    Image& image = *button(root, "b").targetGraphic();
    fadeAlpha(group, 0, 0.5f);
    colorTo(image, Color(1, 0, 0, 0.5f), 0.5f);
    for (int i = 0; i < 15; ++i) world.frame(1.0 / 60);
    EXPECT_GT(group.alpha, 0);
    EXPECT_LT(group.alpha, 1);
    for (int i = 0; i < 20; ++i) world.frame(1.0 / 60);
    EXPECT_NEAR(group.alpha, 0, 1e-6f);
    EXPECT_NEAR(image.color.r, 1, 1e-6f);
    EXPECT_NEAR(image.color.g, 0, 1e-6f);
    EXPECT_NEAR(image.color.a, 0.5f, 1e-6f);
    EXPECT_EQ(world.tweens().countTarget(&group), 0);
}

// A panel's corners are clear, its middle solid and its straight sides reach the edge.
TEST(RoundedPanel, CornersClearSidesToTheEdge) {
    const engine::SpritePtr panel = engine::roundedPanel({400, 200}, 40);
    EXPECT_EQ(panel->width, 100);
    EXPECT_EQ(panel->height, 50);
    ASSERT_TRUE(panel->hasPixels());
    const auto alpha = [&](int x, int y) { return panel->pixels[(static_cast<std::size_t>(y) * 100 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(99, 49), 0);
    EXPECT_EQ(alpha(50, 25), 255);
    EXPECT_EQ(alpha(50, 0), 255);  // a straight side reaches the edge
}
