#pragma once
// Immediate-mode drawing requested by GUI hooks during one frame; the renderer draws the list on
// top of everything, lowest depth last (in front), and the World clears it before the next GUI pass.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

struct GuiQuad {
    float x = 0, y = 0, width = 0, height = 0;  // screen pixels, origin bottom-left
    Color color;          // tints the texture, or fills the quad when there is none
    int depth = 0;        // lower depth draws on top
    SpritePtr texture;    // stretched over the quad; none for a plain quad
};

class GuiLayer {
public:
    void drawQuad(const GuiQuad& quad) { quads_.push_back(quad); }
    void drawTexture(float x, float y, float width, float height, SpritePtr texture, Color tint, int depth) {
        quads_.push_back({x, y, width, height, tint, depth, std::move(texture)});
    }
    /// In the order they were asked for; a stable sort by depth gives the drawing order.
    const std::vector<GuiQuad>& quads() const { return quads_; }
    void clear() { quads_.clear(); }

private:
    std::vector<GuiQuad> quads_;
};

}  // namespace engine
