#pragma once
// The leaderboard's overlay, the same for the local board and the online one: a full-screen dim
// backdrop that closes on a click anywhere or the back key, and a rounded card behind the lines a
// board adds. In reference pixels of a 1080 x 1920 canvas, y up from the centre.
//
//   world.beginBuild();
//   LeaderboardCard card = openLeaderboardCard(world);
//   cardLine(world, card.body, "LEADERBOARD", 400, kCardTitleSize, kCardTitle);  // ...
//   closeLeaderboardCard(card, top, bottom);  // sizes the card, wires the close
//   world.endBuild();
#include <string>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Image;
class RectTransform;
class Text;
class Transform;
class World;

inline constexpr Color kCardTitle{1.0f, 0.82f, 0.35f, 1};
inline constexpr Color kCardRow{1, 1, 1, 1};
inline constexpr Color kCardNote{0.75f, 0.75f, 0.8f, 1};
inline constexpr float kCardTitleSize = 60, kCardPadding = 90;

struct LeaderboardCard {
    GameObject* root = nullptr;
    Transform* body = nullptr;  // where the lines go, over the card
    RectTransform* rect = nullptr;
    Image* image = nullptr;
};

/// The overlay with an empty card, inside an open build scope.
LeaderboardCard openLeaderboardCard(World& world);
/// One centred line of text at height y.
Text& cardLine(World& world, Transform& parent, const std::string& text, float y, float size, Color color);
/// Sizes the card from top to bottom and makes a click on the backdrop close the overlay.
void closeLeaderboardCard(LeaderboardCard& card, float top, float bottom);

}  // namespace engine
