#pragma once
// What is on screen, as JSON, for tests and tools (--describe, the page's rimwhirl.describe()).
//
// Every box is x, y of its top-left corner from the screen's top-left, width and height, in the
// screen's pixels times `scale` (1 for a picture; the page passes its CSS pixels per device pixel).
//   "buttons": every button of the interface: name, box, visible, interactable;
//   "labels":  every visible, non-empty text: name, text, its box (the text wraps inside it);
//   "squares": every square in play: its collider's box on screen, dark;
//   "scenery": the gradient wash and each row of hills: name, the box of its picture on screen;
//   "runner":  the runner's collider's box on screen (null without a runner).
#include <string>

namespace engine {
class World;
}

namespace app {

/// The members above, comma-separated without the enclosing braces, so that a caller can add
/// its own.
std::string DescribeScreenMembers(engine::World& world, int screenWidth, int screenHeight, double scale = 1);

/// A whole JSON object: the screen's "width" and "height", then the members above.
std::string DescribeScreen(engine::World& world, int screenWidth, int screenHeight);

}  // namespace app
