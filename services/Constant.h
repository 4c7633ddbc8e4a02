#pragma once
// Theme settings of the scene: the palette the scenery's colours are drawn from, three named
// colours, an icon and a link (all set by the scene; no code gives the colours a value), and the
// share text built from the player's progress.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "services/SceneHelper.h"

class Constant : public SceneHelper {
public:
    /// The text last built by GetShareMessage.
    std::string shareMessage;
    // Set by the scene; nothing in the game reads the next five.
    std::string url;
    engine::SpritePtr smallIcon;
    engine::Color FailColor{0, 0, 0, 0};
    engine::Color SuccessColor{0, 0, 0, 0};
    engine::Color BackgroundColor{0, 0, 0, 0};
    /// The palette, set by the scene.
    std::vector<engine::Color> backgroundColors;

    /// One palette entry drawn at random (the shared generator), unchanged; opaque white when the
    /// palette is empty.
    engine::Color RandomBrightColor();
    /// "I'm on level <highest unlocked>! #Rimwhirl by #tamberlo \n " (ends in space, line feed,
    /// space); also kept in shareMessage.
    std::string GetShareMessage();
};
