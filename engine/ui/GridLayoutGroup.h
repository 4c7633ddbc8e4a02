#pragma once
// Lays out the active children of its object in one column (top to bottom) or one row (left to
// right), each child a cell of cellSize, one after another with `spacing` between cells. A
// negative spacing overlaps the cells. The layout is read live wherever UI geometry is needed, so
// a tween of the spacing moves the cells in the same frame.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class GridLayoutGroup : public Component {
public:
    enum class Direction { Column, Row };

    Vec2 cellSize{100, 100};  // reference pixels
    Vec2 spacing;             // reference pixels; y between cells of a column, x between cells of a row
    Direction direction = Direction::Column;

    /// Centre of cell `index` relative to the centre of the grid's own rectangle of `gridSize`
    /// (reference pixels). A column starts at the top edge and is centred across; a row starts at
    /// the left edge and is centred vertically.
    Vec2 cellCentre(int index, Vec2 gridSize) const;
};

}  // namespace engine
