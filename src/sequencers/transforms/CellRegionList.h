#pragma once

#include "sequencers/transforms/CellRegion.h"

#include <optional>
#include <vector>

/**
    A set of step cells kept as a short ordered list of rectangles: the
    editors' selections, the cells a transform works on and the cells a group
    edit touches. Entries of different rows never interact; a list built only
    with these operations never holds a cell twice in one row.

    The lists stay short (one entry per selected block), so every operation is
    a plain scan. The exact splitting and merging matter: they decide the
    entries, and their order, that editors show and transforms receive.
    Value semantics; message thread.
*/
class CellRegionList
{
public:
    struct Found
    {
        bool found = false;
        int index = -1;
    };

    CellRegionList() = default;
    CellRegionList(std::initializer_list<CellRegion> regions) : entries(regions) {}

    int size() const noexcept { return static_cast<int>(entries.size()); }
    CellRegion at(int index) const { return entries[static_cast<size_t>(index)]; }
    bool isEmpty() const noexcept { return entries.empty(); }
    void clear() noexcept { entries.clear(); }
    const std::vector<CellRegion>& getEntries() const noexcept { return entries; }

    /** The first entry of the row whose steps and sub-rows include the cell. */
    Found contains(int rowKey, int step, int subRow) const noexcept;

    std::optional<int> minStep() const noexcept;
    std::optional<int> endStep() const noexcept;
    std::optional<int> minSubRow(int rowKey) const noexcept;
    std::optional<int> endSubRow(int rowKey) const noexcept;

    /**
        The overlap of two rectangles, with a's row key (the keys are not
        compared); both counts 0 when they share no cell.
    */
    static CellRegion intersect(const CellRegion& a, const CellRegion& b) noexcept;

    /** Whether the two lists hold different cells, however they are split. */
    bool differs(const CellRegionList& other) const;

    /** Appends the cells of the region not yet in the list, split around the entries. */
    void insertRaw(const CellRegion& region);
    void add(const CellRegion& region);
    void addAll(const CellRegionList& list);

    /** Removes the region's cells, splitting each touched entry into up to four pieces. */
    void subtractRaw(const CellRegion& region);
    void subtract(const CellRegion& region);
    void subtractAll(const CellRegionList& list);

    /** Merges entries of equal extent that touch along a whole edge, until none do. */
    void coalesce();

    /** The list limited to steps below numSteps: longer entries shortened, later ones dropped. */
    static CellRegionList clipToSteps(const CellRegionList& list, int numSteps);

    /** The cells in exactly one of the lists. */
    static CellRegionList symmetricDifference(const CellRegionList& a, const CellRegionList& b);

    bool operator==(const CellRegionList& other) const noexcept { return entries == other.entries; }
    bool operator!=(const CellRegionList& other) const noexcept { return entries != other.entries; }

private:
    std::vector<CellRegion> entries;
};
