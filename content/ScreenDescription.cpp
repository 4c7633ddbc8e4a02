/*
 * Turns the current state of the world into JSON text that says where things appear on screen.
 * Interface elements already come with a screen rectangle, while colliders and sprites are reduced
 * to points in the world, projected through the main camera and enclosed in a box. Both paths meet
 * in one bottom-left-origin box type, and the writer alone flips it to a top-left origin and
 * applies the scale. The width and height passed in must be the same throughout, because layout,
 * projection and the flip all depend on them.
 */
#include "content/ScreenDescription.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/DotManager.h"
#include "game/GameManager.h"
#include "game/GuyAnim.h"

namespace app {
namespace {

using engine::twoDecimals;

// Callers add no quotation marks of their own around the result, so they rely on appendJsonString
// to supply them along with the escaping.
std::string quoted(const std::string& text) {
    std::string out;
    engine::appendJsonString(out, text);
    return out;
}

/// A box in screen pixels, origin bottom-left, y up.
struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

class Writer {
public:
    Writer(int screenHeight, double scale) : screenHeight_(screenHeight), scale_(scale) {}

    std::string box(const Box& b) const {
        // The flip uses unscaled pixels, so it has to come before the scaling. On a screen 1000
        // high, a box with y 100 and height 50 has its top at 850, written as 425 at scale 0.5.
        const double top = screenHeight_ - b.y - b.height;
        return "\"x\":" + twoDecimals(b.x * scale_) + ",\"y\":" + twoDecimals(top * scale_) +
               ",\"width\":" + twoDecimals(b.width * scale_) + ",\"height\":" + twoDecimals(b.height * scale_);
    }

private:
    int screenHeight_;
    double scale_;
};

Box uiBox(const engine::UiElement& e) {
    const engine::ScreenRect r = e.frame.screenRect();
    return {r.x, r.y, r.width, r.height};
}

/// The screen box around points in the world.
Box screenBox(const std::vector<engine::Vec2>& points, engine::Camera& camera, int w, int h) {
    // The limits start inside out so that the first point replaces all four. An empty list would
    // leave a width and height of -2e30, so callers must pass at least one point.
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (const engine::Vec2 p : points) {
        const engine::Vec2 s = camera.worldToScreen({p.x, p.y, 0}, w, h);
        x0 = std::min<double>(x0, s.x), x1 = std::max<double>(x1, s.x);
        y0 = std::min<double>(y0, s.y), y1 = std::max<double>(y1, s.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

/// The screen box around a collider's shape.
Box colliderBox(const engine::Collider2D& collider, engine::Camera& camera, int w, int h) {
    const engine::WorldShape shape = collider.worldShape();
    if (shape.kind == engine::WorldShape::Kind::Box)
        return screenBox({std::begin(shape.corners), std::end(shape.corners)}, camera, w, h);
    // Any shape that is not a box is treated as a circle and given by two opposite corners of its
    // bounding square: centre (2, 3) with radius 1 gives (1, 2) and (3, 4). Two corners are enough
    // only while the camera's axes line up with the world's.
    const float r = shape.radius;
    return screenBox({{shape.center.x - r, shape.center.y - r}, {shape.center.x + r, shape.center.y + r}}, camera, w,
                     h);
}

/// The screen box around the picture a sprite renderer draws.
Box spriteBox(const engine::SpriteRenderer& renderer, engine::Camera& camera, int w, int h) {
    // The sprite must not be null here; the scenery loop checks it before calling.
    const engine::Sprite& sprite = *renderer.sprite;
    const engine::Vec2 size = sprite.worldSize();
    // The pivot is a fraction of the size, measured from the lower left corner. A 4 by 2 sprite
    // with pivot (0.5, 0.5) has left -2 and bottom -1.
    const float left = -sprite.pivot.x * size.x, bottom = -sprite.pivot.y * size.y;
    std::vector<engine::Vec2> points;
    // All four corners go through the transform, since under a rotation any of them may become the
    // outermost.
    for (const engine::Vec2 corner :
         {engine::Vec2{left, bottom}, engine::Vec2{left + size.x, bottom}, engine::Vec2{left, bottom + size.y},
          engine::Vec2{left + size.x, bottom + size.y}}) {
        const engine::Vec3 p = renderer.transform().transformPoint({corner.x, corner.y, 0});
        points.push_back({p.x, p.y});
    }
    return screenBox(points, camera, w, h);
}

/// The scenery layers that must reach the screen's edges: the gradient wash and the hills.
constexpr const char* kSceneryLayers[] = {"Backdrop", "HillsFarLeft", "HillsFarRight", "HillsMiddle", "HillsNear"};

}  // namespace

std::string DescribeScreenMembers(engine::World& world, int w, int h, double scale) {
    const Writer out(h, scale);
    std::vector<engine::UiElement> ui;
    engine::collectUiElements(world, w, h, ui);
    std::string buttons, labels;
    for (const engine::UiElement& e : ui) {
        if (const engine::Button* button = e.object->getComponent<engine::Button>()) {
            // A button without a target graphic counts as opaque, leaving the group's alpha to
            // decide. Colour alpha 0.5 in a group at 0.5 gives 0.25. A button below the threshold
            // is still listed, with visible false, whereas such a text is left out.
            const engine::Image* look = button->targetGraphic();
            const float alpha = (look ? look->color.a : 1.0f) * e.groupAlpha;
            buttons += std::string(buttons.empty() ? "" : ",") + "{\"name\":" + quoted(e.object->name()) + "," +
                       out.box(uiBox(e)) + ",\"visible\":" + (alpha > engine::kUiVisibleAlpha ? "true" : "false") +
                       ",\"interactable\":" + (button->isInteractable() ? "true" : "false") + "}";
        }
        // This is a separate test, not an else, so an element with both a button and a text
        // appears in both lists.
        const engine::Text* text = e.object->getComponent<engine::Text>();
        if (text && text->enabled() && !text->text.empty() && text->color.a * e.groupAlpha > engine::kUiVisibleAlpha)
            labels += std::string(labels.empty() ? "" : ",") + "{\"name\":" + quoted(e.object->name()) +
                      ",\"text\":" + quoted(text->text) + "," + out.box(uiBox(e)) + "}";
    }

    // The runner starts as the JSON literal null and keeps it if there is no camera, no runner or
    // no collider. The lists then simply stay empty, so the output has the same keys in every
    // case.
    std::string squares, scenery, runner = "null";
    engine::Camera* camera = world.mainCamera();
    if (camera) {
        if (const GameManager* game = world.findObjectOfType<GameManager>()) {
            for (const engine::Ref<DotManager>& square : game->LIST_SQUARE) {
                // Entries may be empty references or inactive squares; both are skipped, so
                // positions in the output need not match indices in LIST_SQUARE.
                if (!square || !square->gameObject().activeInHierarchy()) continue;
                const auto* collider = square->gameObject().getComponent<engine::Collider2D>();
                if (!collider) continue;
                squares += std::string(squares.empty() ? "" : ",") + "{" +
                           out.box(colliderBox(*collider, *camera, w, h)) +
                           ",\"dark\":" + (square->isBlack() ? "true" : "false") + "}";
            }
        }
        for (const char* name : kSceneryLayers) {
            const engine::GameObject* layer = world.find(name);
            const auto* look = layer ? layer->getComponent<engine::SpriteRenderer>() : nullptr;
            // The order matters: look is null whenever layer is, so testing it first keeps layer
            // from being dereferenced when the name was not found.
            if (!look || !look->sprite || !layer->activeInHierarchy()) continue;
            scenery += std::string(scenery.empty() ? "" : ",") + "{\"name\":" + quoted(name) + "," +
                       out.box(spriteBox(*look, *camera, w, h)) + "}";
        }
        if (const GuyAnim* guy = world.findObjectOfType<GuyAnim>(); guy && guy->m_collider)
            // append, not + "}": GCC 12's optimiser warns falsely (-Wrestrict) on "{" + s + "}" here
            runner = "{" + out.box(colliderBox(*guy->m_collider, *camera, w, h)).append("}");
    }
    return "\"buttons\":[" + buttons + "],\"labels\":[" + labels + "],\"squares\":[" + squares + "],\"scenery\":[" +
           scenery + "],\"runner\":" + runner;
}

std::string DescribeScreen(engine::World& world, int w, int h) {
    // The scale stays at its default of 1, so the boxes are in the same pixels as the width and
    // height written here.
    return "{\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) + "," +
           DescribeScreenMembers(world, w, h) + "}\n";
}

}  // namespace app
