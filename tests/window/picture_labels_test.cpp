// Labels that are not shown yet (an inactive popup's, one under a faded-out group) are laid out
// while other frames are drawn, so that the frame that first shows them lays out nothing, and
// shows the same pixels as a renderer that lays them out then.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/backend/sdl/FontFinder.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/window/software_picture.h"

using namespace engine;

namespace {

constexpr int kWidth = 240, kHeight = 320;

Text& label(World& world, GameObject& parent, const std::string& text, float fontSize, Vec2 offset,
            TextAlignment alignment) {
    GameObject& o = world.createObject("label", &parent.transform());
    auto& rt = o.addComponent<RectTransform>();
    rt.size = {200, 80};
    rt.offset = offset;
    auto& t = o.addComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = alignment;
    return t;
}

/// A shown score, a popup not active yet and a hint under a group faded out: labels in three
/// font sizes and two alignments, one wrapped over two lines.
struct PopupScene {
    World world;
    GameObject* popup = nullptr;
    CanvasGroup* hint = nullptr;

    PopupScene() {
        GameObject& eye = world.createObject("Main Camera");
        eye.setTag("MainCamera");
        eye.transform().setLocalPosition({0, 0, -10});
        eye.addComponent<Camera>().backgroundColor = Color::black();
        GameObject& root = world.createObject("canvas");
        root.addComponent<Canvas>().referenceResolution = {480, 640};  // scale 0.5
        label(world, root, "Level 7", 40, {0, 250}, TextAlignment::Center);
        popup = &world.createObject("popup", &root.transform());
        popup->setActive(false);
        label(world, *popup, "Do you like this game?", 44, {0, 60}, TextAlignment::Center);
        label(world, *popup, "Rate it now", 36, {0, -40}, TextAlignment::Left);
        GameObject& hintObject = world.createObject("hint", &root.transform());
        hint = &hintObject.addComponent<CanvasGroup>();
        hint->alpha = 0;
        label(world, hintObject, "Touch to jump over the dark squares", 30, {0, -200}, TextAlignment::Center);
    }
};

}  // namespace

TEST(LabelsAhead, ThePopupsFirstFrameLaysOutNothingAndLooksTheSame) {
    if (findUiFont().empty()) GTEST_SKIP() << kFontMissingMessage;
    PopupScene scene;
    picturetest::SoftwarePicture ahead(kWidth, kHeight);
    ASSERT_TRUE(ahead.ok()) << SDL_GetError();
    // However long the draws take, a label goes ahead at least every 30 draws.
    for (int frame = 0; frame < 120; ++frame) ahead.draw(scene.world);
    const long laidOut = ahead.scene().labelsLaidOut();
    EXPECT_EQ(laidOut, 4) << "the shown label and the three not shown, each once";

    scene.popup->setActive(true);
    scene.hint->alpha = 1;
    const std::vector<std::uint32_t> shown = ahead.draw(scene.world);
    EXPECT_EQ(ahead.scene().labelsLaidOut(), laidOut) << "laid out in the frame that first shows them";

    picturetest::SoftwarePicture atOnce(kWidth, kHeight);
    const std::vector<std::uint32_t> fresh = atOnce.draw(scene.world);
    EXPECT_EQ(atOnce.scene().labelsLaidOut(), 4);
    EXPECT_TRUE(shown == fresh) << "the labels laid out ahead look as those laid out when drawn";

    // What the popup shows next (a label's text changed while it was hidden) is laid out ahead
    // again, and the old text, gone from the scene, is no longer looked for.
    scene.popup->setActive(false);
    scene.popup->transform().children()[0]->gameObject().getComponent<Text>()->text = "Thank you!";
    for (int frame = 0; frame < 60; ++frame) ahead.draw(scene.world);
    EXPECT_EQ(ahead.scene().labelsLaidOut(), laidOut + 1);
    scene.popup->setActive(true);
    ahead.draw(scene.world);
    EXPECT_EQ(ahead.scene().labelsLaidOut(), laidOut + 1);
}
