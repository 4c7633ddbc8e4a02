#pragma once
// Geometry, draw order and hit testing of every UI tree in a world.
//
// Draw order: elements sort by the sortingOrder of their nearest canvas (lower first); within one
// order they keep the tree's depth-first order over the outermost canvases in creation order, so
// a later sibling draws over an earlier one. Hit testing walks the same order from the front.
//
// What a press hits: the frontmost visible button or raycast-target image under the point, among
// elements not below a group with blocksRaycasts off. Visible means an alpha above kUiVisibleAlpha
// after the image's own alpha and every canvas group's alpha. A transparent button is not there
// for presses; a visible button that is not interactable (or is disabled) swallows the press.
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Button;
class Canvas;
class GameObject;
class World;

constexpr float kUiVisibleAlpha = 0.001f;
/// What a pressed button's colours, and those of everything on it, are multiplied by (alpha
/// aside).
constexpr float kUiPressedShade = 0.7f;

/// An element's place on the screen: `toScreen` maps the element's own space (reference pixels,
/// origin at its centre, y up) to screen pixels; the element covers ±size/2 in that space.
struct UiFrame {
    Affine2 toScreen;
    Vec2 size;

    ScreenRect screenRect() const;
    bool contains(Vec2 screenPoint) const;  // exact, with rotation; a zero scale contains nothing
};

/// One element of one UI tree, in draw order.
struct UiElement {
    GameObject* object = nullptr;
    UiFrame frame;
    const Canvas* canvas = nullptr;  // the nearest canvas at or above the element
    float scaleFactor = 1;           // screen pixels per reference pixel
    float groupAlpha = 1;            // product of the canvas group alphas at and above the element
    bool groupInteractable = true;
    bool blocksRaycasts = true;
    float shade = 1;  // kUiPressedShade at or below a pressed button, else 1
};

/// The colour an element draws `color` in: its groups' alpha and its shade applied.
Color uiDrawColor(const UiElement& element, Color color);

/// The frame of an object under a canvas, or false (frame untouched) when it is under none.
bool resolveUiFrame(const GameObject& object, int screenWidth, int screenHeight, UiFrame& frame);

/// The screen pixels per reference pixel of an object's tree (its outermost canvas's), active or
/// not; 0 when it is under no canvas.
float uiScaleFactor(const GameObject& object, int screenWidth, int screenHeight);

/// Every element of every active outermost canvas, back to front. Inactive objects and their
/// subtrees are left out. `out` is cleared first (keep it across frames to avoid allocation).
void collectUiElements(World& world, int screenWidth, int screenHeight, std::vector<UiElement>& out);
/// The same from the outermost canvases already found, in the world's object order: active objects
/// with a canvas and none above them (isUiRoot), for a caller that walks the objects anyway.
void collectUiElements(const std::vector<GameObject*>& roots, int screenWidth, int screenHeight,
                       std::vector<UiElement>& out);
/// Whether an active object with this canvas (its first) starts a UI tree of its own: none above it.
bool isUiRoot(const GameObject& object);

/// The button a press at this screen point clicks, or nullptr (see the rules above).
Button* uiHitTest(World& world, Vec2 screenPoint, int screenWidth, int screenHeight);
/// Whether the UI takes a press at this point, clickable or not: the input layer then does not
/// count it as a press for the game.
bool uiBlocksPoint(World& world, Vec2 screenPoint, int screenWidth, int screenHeight);

/// The same, on the screen size that world.input() reports.
Button* uiHitTest(World& world, Vec2 screenPoint);
bool uiBlocksPoint(World& world, Vec2 screenPoint);

/// The same again, collecting into `elements` (keep it across frames, so that a caller asking
/// every frame allocates nothing once it has grown).
Button* uiHitTest(World& world, Vec2 screenPoint, std::vector<UiElement>& elements);
bool uiBlocksPoint(World& world, Vec2 screenPoint, std::vector<UiElement>& elements);

}  // namespace engine
