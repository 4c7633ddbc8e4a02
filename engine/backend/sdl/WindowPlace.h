#pragma once
// Where the window was, kept across runs in the progress file, and where it goes back to.
//
// Kept: the windowed size and the position as an offset from the top-left corner of the display
// it was on (window units, y down), that display's index, and whether it was fullscreen. Put back
// (placeWindow): on the same display at the same offset when that display is still there and
// enough of the window (kMinShown each way) stays on it; otherwise centred on the primary
// display. A window larger than the display it lands on shrinks to fit it.
#include <optional>
#include <vector>

namespace engine {

class KeyValueStore;

struct WindowPlace {
    int display = 0;
    int x = 0, y = 0;  // from the display's top-left corner
    int width = 0, height = 0;
    bool fullscreen = false;
};

/// A display's usable area in desktop coordinates (window units, y down).
struct DisplayArea {
    int x = 0, y = 0, width = 0, height = 0;
};

/// Window units of a restored window that must stay on its display.
constexpr int kMinShown = 64;

/// The place to open at, given the displays now (index 0 is the primary one; none: unchanged).
WindowPlace placeWindow(const WindowPlace& kept, const std::vector<DisplayArea>& displays);

/// The place kept in the store, or nothing when none is (or it is unusable).
std::optional<WindowPlace> loadWindowPlace(const KeyValueStore& store);
void saveWindowPlace(KeyValueStore& store, const WindowPlace& place);

}  // namespace engine
