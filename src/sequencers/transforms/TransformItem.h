#pragma once

#include "values/grids/GridBits.h"
#include "values/grids/StepValues.h"

#include <cstdint>
#include <memory>

namespace transform
{

/**
    The working copy of one whole row that a transform edits: a value row
    (kind 0, `values`) or a grid (kind 1, `grid`). Copying an item shares its
    working copy, so a function handed a vector of items edits the very copies
    the item source compares afterwards. An item of kind 0 without values
    stands for a row the sequencer does not know; everything skips it.
*/
struct TransformItem
{
    enum Kind : std::int32_t
    {
        valueRow = 0,
        gridRow = 1,
    };

    std::int32_t kind = valueRow;
    std::int32_t rowKey = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    double interval = 0.0;
    double defaultValue = 0.0;
    bool pitchGrid = false;
    std::shared_ptr<StepValues> values;
    std::shared_ptr<GridBits> grid;

    bool isEmpty() const noexcept { return values == nullptr && grid == nullptr; }
};

} // namespace transform
