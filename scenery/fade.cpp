#include "scenery/fade.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/GuiLayer.h"

void fade::onGui() {
    alpha = std::clamp(alpha + fadeDir * fadespeed * world().time().deltaTime(), 0.0f, 1.0f);
    // The GUI layer keeps no drawing colour of its own: white is its default tint.
    const engine::Color tint = engine::Color::white().withAlpha(alpha);
    const auto width = static_cast<float>(world().input().screenWidth());
    const auto height = static_cast<float>(world().input().screenHeight());
    world().gui().drawTexture(0, 0, width, height, fadeTexture, tint, drawDepth);
}
