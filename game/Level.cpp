#include "game/Level.h"

#include <string_view>

#include "engine/tween/Ease.h"
#include "game/Util.h"

namespace {

// The ring never turns on the Elastic curves or the two internal entries; the test is on the
// names so that it follows the curve table.
bool SkippedCurve(int index) {
    std::string_view name = engine::easeName(index);
    return name.find("Elastic") != std::string_view::npos || name.find("INTERNAL_Zero") != std::string_view::npos ||
           name.find("INTERNAL_Custom") != std::string_view::npos;
}

}  // namespace

// All remainders are truncated (C++'s %): for the levels of play, 1 to 999, the ordinary ones.
Level::Level(int level) {
    levelNumber = level;
    rotateEaseType = 1;
    sizeRayonRation = 0.25f;
    rotateDelay = static_cast<float>(20 - level % 10);
    rotateLoopType = level % 2 > 0 ? 1 : 2;

    // 23, 24 and 25 move on to 26 (InBack); 36 and 37 wrap to 0 (Unset). A negative level
    // leaves a negative index, which names no curve and so stays; the tween library reads an
    // index outside the table as Unset.
    int i = level % engine::kEaseCount;
    for (;;) {
        rotateEaseType = i;
        if (!SkippedCurve(i)) break;
        i = i + 1 >= engine::kEaseCount ? 0 : i + 1;
    }

    numberDotsOnCircle = level <= 11 ? 5 : level % 35 + 10;
    if (level == 2) numberDotsOnCircle = 2;
    if (level == 1) numberDotsOnCircle = 1;
}

void Level::ApplyLimit() const {
    if (!ExceedsMaxLevel()) return;
    Util::SetLastLevelPlayed(maxLevel);
    Util::SetMaxLevelUnlock(maxLevel);
}
