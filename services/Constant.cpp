/*
 * Draws palette colours from the world's random generator and builds the share text, anew at each
 * call from the highest level unlocked.
 */
#include "services/Constant.h"

#include "engine/core/World.h"
#include "game/Util.h"

engine::Color Constant::RandomBrightColor() {
    if (backgroundColors.empty()) return engine::Color::white();
    const int n = static_cast<int>(backgroundColors.size());
    return backgroundColors[static_cast<std::size_t>(world().random().range(0, n))];
}

std::string Constant::GetShareMessage() {
    shareMessage = "I'm on level " + std::to_string(Util::GetMaxLevelUnlock()) + "! #Rimwhirl by #tamberlo " + "\n" + " ";
    return shareMessage;
}
