#pragma once
// Immediate-mode drawing requested by GUI hooks during one frame; the renderer draws the list on
// top of everything and the World clears it before the next GUI pass.
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct GuiQuad {
    float x = 0, y = 0, width = 0, height = 0;  // screen pixels, origin bottom-left
    Color color;
    int depth = 0;  // lower depth draws on top
};

class GuiLayer {
public:
    void drawQuad(const GuiQuad& quad) { quads_.push_back(quad); }
    const std::vector<GuiQuad>& quads() const { return quads_; }
    void clear() { quads_.clear(); }

private:
    std::vector<GuiQuad> quads_;
};

}  // namespace engine
