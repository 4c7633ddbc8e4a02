#pragma once
// Where a UI element sits, in reference pixels of its canvas (see Canvas.h).
//
// The element's centre is placed at `anchor` within its parent's rectangle (0..1 per axis, from
// the bottom-left; the outermost canvas's rectangle is the screen), moved by `offset`. Its size is
// `size` plus `stretch` times the parent's size, so stretch (1, 1) with size (0, 0) fills the
// parent. The object's own Transform then scales and turns the element about its centre, and the
// parents' scales and turns apply to everything below them; the Transform's position is not used.
// An object under a canvas without a RectTransform fills its parent's rectangle. The children of a
// GridLayoutGroup take their place and size from the grid instead.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

/// An axis-aligned rectangle in screen pixels, origin at the bottom-left, y up.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 centre() const { return {x + width / 2, y + height / 2}; }
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 offset;             // reference pixels from the anchor to the centre
    Vec2 size{100, 100};     // reference pixels
    Vec2 stretch;            // share of the parent's size added to size

    /// The element's rectangle on a screen of this size, including the scale of its own and its
    /// parents' transforms (rotation is left out: it is the unturned box about the centre). Empty
    /// when the object is not under a canvas.
    ScreenRect screenRect(int screenWidth, int screenHeight) const;
};

}  // namespace engine
