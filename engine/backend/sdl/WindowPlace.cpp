/*
 * Turns a remembered window placement into one that fits the displays now attached, and moves it
 * to and from a key-value store as six integers. Loading rejects a missing or non-positive size,
 * while fitting works purely on values and touches neither the store nor the window. Positions
 * stay relative to a display throughout, so a display's own desktop corner plays no part.
 */
#include "engine/backend/sdl/WindowPlace.h"

#include <algorithm>

#include "engine/storage/KeyValueStore.h"

namespace engine {
namespace {

// Keys of their own beside the game's progress.
constexpr const char* kDisplay = "__WINDOW_DISPLAY";
constexpr const char* kX = "__WINDOW_X";
constexpr const char* kY = "__WINDOW_Y";
constexpr const char* kWidth = "__WINDOW_W";
constexpr const char* kHeight = "__WINDOW_H";
constexpr const char* kFullscreen = "__WINDOW_FULLSCREEN";

}  // namespace

WindowPlace placeWindow(const WindowPlace& kept, const std::vector<DisplayArea>& displays) {
    if (displays.empty()) return kept;
    WindowPlace place = kept;
    const bool known = kept.display >= 0 && kept.display < static_cast<int>(displays.size());
    // An unknown index borrows display 0 only to keep this lookup in range; the test on known
    // below still sends the window to the centre.
    const DisplayArea& on = displays[static_cast<std::size_t>(known ? kept.display : 0)];
    place.width = std::min(kept.width, on.width);
    place.height = std::min(kept.height, on.height);
    // Overlap with the display, negative when wholly outside: x 1880, width 800 on 1920 gives 1920
    // - 1880 = 40, under 64, so the window is recentred at x 560.
    const int shownX = std::min(place.x + place.width, on.width) - std::max(place.x, 0);
    const int shownY = std::min(place.y + place.height, on.height) - std::max(place.y, 0);
    // A window smaller than kMinShown must be entirely visible.
    const int needX = std::min(kMinShown, place.width), needY = std::min(kMinShown, place.height);
    if (known && shownX >= needX && shownY >= needY) return place;
    const DisplayArea& primary = displays.front();
    place.display = 0;
    // Starts again from the kept size, since place may already be shrunk to another display.
    place.width = std::min(kept.width, primary.width);
    place.height = std::min(kept.height, primary.height);
    place.x = (primary.width - place.width) / 2;
    place.y = (primary.height - place.height) / 2;
    return place;
}

std::optional<WindowPlace> loadWindowPlace(const KeyValueStore& store) {
    if (!store.hasKey(kWidth) || !store.hasKey(kHeight)) return std::nullopt;
    WindowPlace p;
    p.display = store.getInt(kDisplay, 0);
    p.x = store.getInt(kX, 0);
    p.y = store.getInt(kY, 0);
    p.width = store.getInt(kWidth, 0);
    p.height = store.getInt(kHeight, 0);
    p.fullscreen = store.getInt(kFullscreen, 0) != 0;
    if (p.width <= 0 || p.height <= 0) return std::nullopt;
    return p;
}

void saveWindowPlace(KeyValueStore& store, const WindowPlace& place) {
    store.setInt(kDisplay, place.display);
    store.setInt(kX, place.x);
    store.setInt(kY, place.y);
    store.setInt(kWidth, place.width);
    store.setInt(kHeight, place.height);
    store.setInt(kFullscreen, place.fullscreen ? 1 : 0);
}

}  // namespace engine
