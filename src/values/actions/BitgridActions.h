#pragma once

#include "foundation/undo/Accessor.h"
#include "foundation/undo/MeldableAction.h"
#include "values/grids/Bitgrid.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace attr
{

/** One cell taking a value. */
struct CellChange
{
    std::int32_t row = 0;
    std::int32_t column = 0;
    bool value = false;
};

/**
    Undoable change of cells, applied in list order (undo sets the opposite
    values). Melding drops a cell toggled back within the gesture, so clicking a
    cell on and off again leaves nothing to undo. Cells outside the grid at the
    time the action runs are skipped. The grid is found through the accessor
    every time; an accessor that cannot find it throws through. Message thread.
*/
std::shared_ptr<MeldableAction> makeSetBitsAction(std::shared_ptr<Accessor<Bitgrid>> accessor,
                                                  std::vector<CellChange> changes);

/**
    Undoable change of the grid's dimensions; set cells that fall outside the
    new dimensions are kept by the action and restored by undo. Dimensions are
    limited to 0 .. Bitgrid::maxDimension and Bitgrid::maxCells cells. Message thread.
*/
std::shared_ptr<MeldableAction> makeSetDimensionsAction(std::shared_ptr<Accessor<Bitgrid>> accessor,
                                                        int newRows, int newColumns);

} // namespace attr
