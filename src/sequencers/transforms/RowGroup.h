#pragma once

#include "sequencers/transforms/CellRegion.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace transform
{

/**
    A row, a whole grid or one sub-row of a grid as a member of a row group.
    The category names the row's role ("velocity", "cells", "pitches" ...);
    copy and paste match rows between sequencers by it.
*/
struct RowRef
{
    enum Kind : std::int32_t
    {
        rowKind = 0,
        gridKind = 1,
        subRowKind = 2,
    };

    static RowRef valueRow(std::int32_t rowKey, const juce::String& category);
    static RowRef grid(std::int32_t rowKey, const juce::String& category, std::int32_t numSubRows);
    static RowRef gridSubRow(std::int32_t rowKey, const juce::String& category, std::int32_t subRow);

    /** Same row and, for a sub-row reference, its sub-row inside the region's sub-rows. */
    bool matches(const CellRegion& region) const noexcept;

    /** The reference's whole extent over the region's steps. */
    CellRegion regionFor(const CellRegion& cells) const noexcept;

    /** For a whole grid the region's sub-rows limited to the grid; otherwise regionFor. */
    CellRegion clippedRegionFor(const CellRegion& cells) const noexcept;

    /** By kind, row key, index, then category. */
    bool operator<(const RowRef& other) const noexcept;

    std::int32_t kind = rowKind;
    std::int32_t rowKey = 0;
    /** Whole grid: its number of sub-rows; grid sub-row: the sub-row; value row: 0. */
    std::int32_t index = 0;
    juce::String category;
};

/** Rows that belong together, for widening a selection and for copy and paste. */
struct RowGroup
{
    explicit RowGroup(std::int32_t id_) noexcept : id(id_) {}

    void addRef(const RowRef& ref) { refs.push_back(ref); }

    std::int32_t id = 0;
    /** The group stands for one part of a grid, so copied data may land on another part. */
    bool movable = false;
    std::int32_t movableIndex = 0;
    std::vector<RowRef> refs;
};

using RowGroups = std::vector<RowGroup>;

} // namespace transform
