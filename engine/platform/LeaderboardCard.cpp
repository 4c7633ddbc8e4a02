/*
 * Builds the leaderboard overlay in two stages around the caller's own lines. Opening makes the
 * canvas, the full-screen backdrop and a card with no size yet; the caller then adds text under
 * the backdrop, and closing sizes the card and connects the click. The returned struct carries the
 * pointers from the first stage to the last.
 */
#include "engine/platform/LeaderboardCard.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/LocalSocial.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedPanel.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

constexpr Color kBackdrop{0.05f, 0.05f, 0.08f, 0.92f};
constexpr Color kCard{0.16f, 0.16f, 0.22f, 1};
constexpr float kCardWidth = 960, kCardCorner = 56;

}  // namespace

LeaderboardCard openLeaderboardCard(World& world) {
    auto& root = world.createObject("Leaderboard overlay");
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = LocalSocial::kOverlaySortingOrder;
    canvas.keepReferenceWidth = true;  // the rows fit a narrow phone
    auto& backdrop = world.createObject("Backdrop", &root.transform());
    auto& fill = backdrop.addComponent<RectTransform>();
    // With no size of its own and a full stretch, the backdrop takes its whole extent from the
    // canvas.
    fill.size = {};
    fill.stretch = {1, 1};
    backdrop.addComponent<Image>().color = kBackdrop;
    backdrop.addComponent<Button>();
    backdrop.addComponent<BackButton>();
    // Behind the lines (made after it) and sized to them once they are placed.
    auto& card = world.createObject("Card", &backdrop.transform());
    LeaderboardCard made{&root, &backdrop.transform(), &card.addComponent<RectTransform>(),
                         &card.addComponent<Image>()};
    made.image->color = kCard;
    return made;
}

Text& cardLine(World& world, Transform& parent, const std::string& text, float y, float size, Color color) {
    auto& o = world.createObject("Line", &parent);
    auto& r = o.addComponent<RectTransform>();
    r.offset = {0, y};
    r.size = {1000, size * 1.4f};
    auto& t = o.addComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    return t;
}

void closeLeaderboardCard(LeaderboardCard& card, float top, float bottom) {
    // Needs top above bottom, as y grows upwards. An empty local board passes 490 and -100, giving
    // a height of 590 centred at 195.
    card.rect->size = {kCardWidth, top - bottom};
    card.rect->offset = {0, (top + bottom) / 2};
    card.image->sprite = roundedPanel(card.rect->size, kCardCorner);
    // The listener holds a handle, not the caller's struct, which may be gone by the time of a
    // click.
    const Ref<GameObject> self(*card.root);
    card.body->gameObject().getComponent<Button>()->onClick.addListener([self] {
        if (self) self->world().destroy(*self);
    });
}

}  // namespace engine
