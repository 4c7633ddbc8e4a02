/*
 * Places cell centres along one axis, with y growing upwards.
 */
#include "engine/ui/GridLayoutGroup.h"

namespace engine {

Vec2 GridLayoutGroup::cellCentre(int index, Vec2 gridSize) const {
    const float i = static_cast<float>(index);
    // With a grid 400 high, cells of 100 and spacing 10, cell 1 sits at 200 - 50 - 110 = 40.
    if (direction == Direction::Column)
        return {0, gridSize.y / 2 - cellSize.y / 2 - i * (cellSize.y + spacing.y)};
    return {-gridSize.x / 2 + cellSize.x / 2 + i * (cellSize.x + spacing.x), 0};
}

}  // namespace engine
