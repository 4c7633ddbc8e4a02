/*
 * Flattens the object trees under the outermost canvases into a list of elements with screen
 * frames, and answers presses from that list. Collecting walks each tree depth first, handing
 * frame, alpha, flags and shade down by value, then sorts by canvas order; a hit test collects
 * afresh and scans from the end. resolveUiFrame finds one object's frame the other way, recursing
 * up through its parents, and shares childFrame with the walk so that both place an element alike.
 * Between calls nothing is kept but the caller's vector.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/InsertionSort.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

// The root's size is the screen in reference pixels: a 1080x1920 screen at factor 2 gives 540x960,
// centred at (540, 960).
UiFrame rootFrame(const Canvas& canvas, int screenWidth, int screenHeight) {
    const float f = canvas.scaleFactor(screenWidth, screenHeight);
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    return {Affine2::trs({w / 2, h / 2, 0}, 0, {f, f, 1}), {w / f, h / f}};
}

// A disabled grid counts as none, so its children go back to their own RectTransforms.
GridLayoutGroup* layoutOf(const GameObject& object) {
    GridLayoutGroup* grid = object.getComponent<GridLayoutGroup>();
    return grid && grid->enabled() ? grid : nullptr;
}

/// `cell` is the child's index among the grid's laid-out children, or -1 when no grid places it.
UiFrame childFrame(const UiFrame& parent, const GameObject& child, const GridLayoutGroup* grid, int cell) {
    Vec2 centre, size;
    if (grid && cell >= 0) {
        centre = grid->cellCentre(cell, parent.size);
        size = grid->cellSize;
    } else if (const RectTransform* rt = child.getComponent<RectTransform>()) {
        size = {rt->size.x + rt->stretch.x * parent.size.x, rt->size.y + rt->stretch.y * parent.size.y};
        // Measured from the parent's centre, hence the 0.5: anchor.x 0 and offset.x 30 in a parent
        // 400 wide give -170, which is 30 in from the left edge.
        centre = {(rt->anchor.x - 0.5f) * parent.size.x + rt->offset.x,
                  (rt->anchor.y - 0.5f) * parent.size.y + rt->offset.y};
    } else {
        size = parent.size;
    }
    const Transform& t = child.transform();
    const Vec3 s = t.localScale();
    // Size stays unscaled because the scale is already in the matrix; a child's stretch therefore
    // works on unscaled reference pixels and the scale is applied once.
    return {parent.toScreen * Affine2::trs({centre.x, centre.y, 0}, t.localRotation(), {s.x, s.y, 1}), size};
}

bool laidOut(const GameObject& o) { return o.activeSelf() && !o.destroyRequested(); }

// Must count cells as Walk::visit does, passing over children that are not laid out: with A, an
// inactive B and C, C has cell 1. A child that is itself not laid out gets -1, and childFrame then
// ignores the grid.
int cellIndexOf(const GameObject& child) {
    const Transform* parent = child.transform().parent();
    if (!parent || !layoutOf(parent->gameObject()) || !laidOut(child)) return -1;
    int index = 0;
    for (const Transform* sibling : parent->children()) {
        if (&sibling->gameObject() == &child) return index;
        if (laidOut(sibling->gameObject())) ++index;
    }
    return -1;
}

// Starts at the parent, so the object's own canvas does not count. A disabled canvas does: one
// nested below it is no root and stays hidden with it.
bool hasCanvasAbove(const GameObject& object) {
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return true;
    return false;
}

// One tree's walk; scaleFactor is the root canvas's for every element, since nested canvases
// change the sorting but not the scale.
struct Walk {
    std::vector<UiElement>& out;
    float scaleFactor;

    void visit(GameObject& o, const UiFrame& frame, const Canvas* canvas, float alpha, bool interactable, bool blocks,
               float shade) {
        if (const Canvas* c = o.getComponent<Canvas>()) {
            // A disabled canvas drops its whole subtree, not just itself.
            if (!c->enabled()) return;
            canvas = c;
        }
        if (const CanvasGroup* g = o.getComponent<CanvasGroup>(); g && g->enabled()) {
            // Groups can only take away: alpha 0.5 inside 0.5 gives 0.25, and a flag turned off
            // above cannot be turned on again below.
            alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            interactable = interactable && g->interactable;
            blocks = blocks && g->blocksRaycasts;
        }
        // Set rather than multiplied, so a pressed button inside another pressed one is still
        // drawn at 0.7, not 0.49.
        if (const Button* b = o.getComponent<Button>(); b && b->pressed()) shade = kUiPressedShade;
        // Added before its children, which puts a parent behind them. The entry points at the
        // object and canvas, so the list is good only while those exist.
        out.push_back({&o, frame, canvas, scaleFactor, alpha, interactable, blocks, shade});
        const GridLayoutGroup* grid = layoutOf(o);
        int cell = 0;
        for (Transform* t : o.transform().children()) {
            GameObject& child = t->gameObject();
            if (!laidOut(child)) continue;
            visit(child, childFrame(frame, child, grid, grid ? cell++ : -1), canvas, alpha, interactable, blocks,
                  shade);
        }
    }
};

/// The frontmost element under the point that takes presses, or nullptr.
const UiElement* frontTarget(const std::vector<UiElement>& elements, Vec2 p) {
    // The last element is drawn on top, so the scan runs backwards and the first match wins.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        const UiElement& e = *it;
        if (!e.blocksRaycasts) continue;
        const Button* button = e.object->getComponent<Button>();
        const Image* image = e.object->getComponent<Image>();
        // A disabled image neither takes presses nor lends its alpha; a button on the same object
        // is then judged by group alpha alone.
        if (image && !image->enabled()) image = nullptr;
        if (!button && !(image && image->raycastTarget)) continue;
        const float alpha = e.groupAlpha * (image ? image->color.a : 1.0f);
        if (alpha <= kUiVisibleAlpha) continue;
        if (e.frame.contains(p)) return &e;
    }
    return nullptr;
}

}  // namespace

Color uiDrawColor(const UiElement& element, Color color) {
    const float k = element.shade;
    return {color.r * k, color.g * k, color.b * k, color.a * element.groupAlpha};
}

// The lengths of the transformed axes give the scale whatever the turn: a width of 100 at scale 2,
// turned 90 degrees, still gives 200. fabs keeps mirrored elements positive.
ScreenRect UiFrame::screenRect() const {
    const Vec3 c = toScreen.apply({0, 0, 0});
    const float w = std::hypot(toScreen.a, toScreen.b) * std::fabs(size.x);
    const float h = std::hypot(toScreen.c, toScreen.d) * std::fabs(size.y);
    return {c.x - w / 2, c.y - h / 2, w, h};
}

bool UiFrame::contains(Vec2 screenPoint) const {
    // A flattened frame has no inverse to take the point back through.
    if (std::fabs(toScreen.determinant()) < 1e-12f) return false;
    const Vec3 p = toScreen.inverse().apply({screenPoint.x, screenPoint.y, 0});
    return std::fabs(p.x) <= std::fabs(size.x) / 2 && std::fabs(p.y) <= std::fabs(size.y) / 2;
}

// Parents come first: an object's own canvas makes a root frame only when nothing above resolves,
// so a nested canvas is placed like any other child. Neither active state nor an enabled canvas is
// asked for.
bool resolveUiFrame(const GameObject& object, int screenWidth, int screenHeight, UiFrame& frame) {
    if (const Transform* parent = object.transform().parent()) {
        UiFrame parentFrame;
        if (resolveUiFrame(parent->gameObject(), screenWidth, screenHeight, parentFrame)) {
            const GameObject& p = parent->gameObject();
            frame = childFrame(parentFrame, object, layoutOf(p), cellIndexOf(object));
            return true;
        }
    }
    if (const Canvas* canvas = object.getComponent<Canvas>()) {
        frame = rootFrame(*canvas, screenWidth, screenHeight);
        return true;
    }
    return false;
}

float uiScaleFactor(const GameObject& object, int screenWidth, int screenHeight) {
    const Canvas* outermost = nullptr;
    // Runs to the top without stopping, so the last canvas found is the outermost.
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (const Canvas* canvas = t->gameObject().getComponent<Canvas>()) outermost = canvas;
    return outermost ? outermost->scaleFactor(screenWidth, screenHeight) : 0;
}

bool isUiRoot(const GameObject& object) { return !hasCanvasAbove(object); }

namespace {

void walkTree(GameObject& root, const Canvas& canvas, int screenWidth, int screenHeight, std::vector<UiElement>& out) {
    Walk walk{out, canvas.scaleFactor(screenWidth, screenHeight)};
    // visit meets this canvas again on the root and checks there that it is enabled.
    walk.visit(root, rootFrame(canvas, screenWidth, screenHeight), &canvas, 1, true, true, 1);
}

/// By canvas sorting order, keeping the walk's order within a canvas.
void sortByCanvas(std::vector<UiElement>& out) {
    insertionSort(
        out, [](const UiElement& a, const UiElement& b) { return a.canvas->sortingOrder < b.canvas->sortingOrder; });
}

}  // namespace

void collectUiElements(const std::vector<GameObject*>& roots, int screenWidth, int screenHeight,
                       std::vector<UiElement>& out) {
    out.clear();
    // The caller has already done the filtering of the World overload; each root must have a
    // Canvas, and their order decides ties in sortingOrder.
    for (GameObject* o : roots) walkTree(*o, *o->getComponent<Canvas>(), screenWidth, screenHeight, out);
    sortByCanvas(out);
}

void collectUiElements(World& world, int screenWidth, int screenHeight, std::vector<UiElement>& out) {
    out.clear();
    for (const auto& o : world.objects()) {
        // The cheap tests first: most objects are not active, and few are canvases.
        if (!o->activeInHierarchy() || o->destroyRequested()) continue;
        const Canvas* canvas = o->getComponent<Canvas>();
        // Nested canvases are reached by their root's walk; starting from them too would list
        // their elements twice.
        if (canvas && isUiRoot(*o)) walkTree(*o, *canvas, screenWidth, screenHeight, out);
    }
    sortByCanvas(out);
}

namespace {

// Only the front target is asked: a raycast-target image without a button gives nullptr even when
// a button lies behind it.
Button* hitTest(World& world, Vec2 screenPoint, int screenWidth, int screenHeight, std::vector<UiElement>& elements) {
    collectUiElements(world, screenWidth, screenHeight, elements);
    const UiElement* target = frontTarget(elements, screenPoint);
    if (!target) return nullptr;
    Button* button = target->object->getComponent<Button>();
    return button && button->isInteractable() ? button : nullptr;
}

// Unlike hitTest, this counts plain images and buttons that are not interactable.
bool blocksPoint(World& world, Vec2 screenPoint, int screenWidth, int screenHeight, std::vector<UiElement>& elements) {
    collectUiElements(world, screenWidth, screenHeight, elements);
    return frontTarget(elements, screenPoint) != nullptr;
}

}  // namespace

Button* uiHitTest(World& world, Vec2 screenPoint, int screenWidth, int screenHeight) {
    std::vector<UiElement> elements;
    return hitTest(world, screenPoint, screenWidth, screenHeight, elements);
}

bool uiBlocksPoint(World& world, Vec2 screenPoint, int screenWidth, int screenHeight) {
    std::vector<UiElement> elements;
    return blocksPoint(world, screenPoint, screenWidth, screenHeight, elements);
}

Button* uiHitTest(World& world, Vec2 screenPoint, std::vector<UiElement>& elements) {
    return hitTest(world, screenPoint, world.input().screenWidth(), world.input().screenHeight(), elements);
}

bool uiBlocksPoint(World& world, Vec2 screenPoint, std::vector<UiElement>& elements) {
    return blocksPoint(world, screenPoint, world.input().screenWidth(), world.input().screenHeight(), elements);
}

Button* uiHitTest(World& world, Vec2 screenPoint) {
    return uiHitTest(world, screenPoint, world.input().screenWidth(), world.input().screenHeight());
}

bool uiBlocksPoint(World& world, Vec2 screenPoint) {
    return uiBlocksPoint(world, screenPoint, world.input().screenWidth(), world.input().screenHeight());
}

}  // namespace engine
