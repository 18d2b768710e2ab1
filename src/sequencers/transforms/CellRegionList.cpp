/*
 * Keeps a set of cells as non-overlapping rectangles by splitting and merging them. Additions and
 * removals both rest on one splitting step, which cuts a rectangle around its overlap with
 * another. The raw operations leave the pieces unmerged, so a batch can run many of them and
 * coalesce once at the end. New pieces go to the end of the list, so the order of calls affects
 * the order of entries.
 */
#include "sequencers/transforms/CellRegionList.h"

#include <algorithm>

namespace
{

struct Overlap
{
    // Half-open bounds; an end at or below its start means there is no shared cell.
    int step, stepEnd, subRow, subRowEnd;
    bool hasCells() const noexcept { return stepEnd > step && subRowEnd > subRow; }
};

// Row keys are not compared here, so callers working within a row must check them first.
Overlap overlapOf(const CellRegion& e, const CellRegion& s) noexcept
{
    return {std::max(e.step, s.step), std::min(e.stepEnd(), s.stepEnd()), std::max(e.subRow, s.subRow),
            std::min(e.subRowEnd(), s.subRowEnd())};
}

bool holdsCells(const std::vector<CellRegion>& regions) noexcept
{
    return std::any_of(regions.begin(), regions.end(), [](const CellRegion& r) { return !r.isEmpty(); });
}

} // namespace

CellRegionList::Found CellRegionList::contains(int rowKey, int step, int subRow) const noexcept
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        if (e.rowKey == rowKey && step >= e.step && step < e.stepEnd() && subRow >= e.subRow &&
            subRow < e.subRowEnd())
            return {true, static_cast<int>(i)};
    }
    return {};
}

// Spans all rows; an empty list gives no value rather than 0.
std::optional<int> CellRegionList::minStep() const noexcept
{
    std::optional<int> result;
    for (const auto& e : entries)
        if (!result || e.step < *result)
            result = e.step;
    return result;
}

std::optional<int> CellRegionList::endStep() const noexcept
{
    std::optional<int> result;
    for (const auto& e : entries)
        if (!result || e.stepEnd() > *result)
            result = e.stepEnd();
    return result;
}

std::optional<int> CellRegionList::minSubRow(int rowKey) const noexcept
{
    std::optional<int> result;
    for (const auto& e : entries)
        if (e.rowKey == rowKey && (!result || e.subRow < *result))
            result = e.subRow;
    return result;
}

std::optional<int> CellRegionList::endSubRow(int rowKey) const noexcept
{
    std::optional<int> result;
    for (const auto& e : entries)
        if (e.rowKey == rowKey && (!result || e.subRowEnd() > *result))
            result = e.subRowEnd();
    return result;
}

CellRegion CellRegionList::intersect(const CellRegion& a, const CellRegion& b) noexcept
{
    const auto o = overlapOf(a, b);
    // Without a shared cell the bounds can be inverted, so the counts are set to 0 instead of
    // going negative.
    if (!o.hasCells())
        return {a.rowKey, o.step, o.subRow, 0, 0};
    return {a.rowKey, o.step, o.subRow, o.stepEnd - o.step, o.subRowEnd - o.subRow};
}

bool CellRegionList::differs(const CellRegionList& other) const
{
    const auto remainsOf = [](const CellRegion& region, const CellRegionList& minus)
    {
        // Cuts all of the other list out of one region; whatever still holds cells is missing from
        // that list. Working on cells rather than entries makes steps 0 to 7 in one entry equal to
        // the same steps in two.
        CellRegionList rest;
        rest.entries.push_back(region);
        for (const auto& e : minus.entries)
            rest.subtractRaw(e);
        // An empty region overlaps nothing and so survives the subtraction; testing for cells
        // keeps it from counting as a difference.
        return holdsCells(rest.entries);
    };

    for (const auto& e : entries)
        if (remainsOf(e, other))
            return true;
    // The second direction is needed because the first finds nothing when this list is a subset of
    // the other.
    for (const auto& e : other.entries)
        if (remainsOf(e, *this))
            return true;
    return false;
}

// Splits the region around the first entry it overlaps, then inserts each piece by recursion,
// since a piece may still overlap a later entry. With an entry of 4 steps at step 0, inserting 4
// steps at step 2 appends only 2 steps at step 4.
void CellRegionList::insertRaw(const CellRegion& region)
{
    const auto first = std::find_if(entries.begin(), entries.end(),
                                    [&](const CellRegion& e)
                                    { return e.rowKey == region.rowKey && overlapOf(e, region).hasCells(); });

    if (first == entries.end())
    {
        entries.push_back(region);
        return;
    }

    const auto e = *first;
    if (region.step >= e.step && region.stepEnd() <= e.stepEnd() && region.subRow >= e.subRow &&
        region.subRowEnd() <= e.subRowEnd())
        return;

    CellRegionList pieces;
    pieces.entries.push_back(region);
    pieces.subtractRaw(e);
    for (const auto& piece : pieces.entries)
        insertRaw(piece);
}

void CellRegionList::add(const CellRegion& region)
{
    insertRaw(region);
    coalesce();
}

void CellRegionList::addAll(const CellRegionList& list)
{
    // Merging waits until all regions are in, which saves a coalesce for each one.
    for (const auto& region : list.entries)
        insertRaw(region);
    coalesce();
}

void CellRegionList::subtractRaw(const CellRegion& s)
{
    // Changes are collected first and applied after the loop, because editing entries while
    // iterating would invalidate the iteration.
    std::vector<CellRegion> removed;
    std::vector<CellRegion> pieces;

    for (const auto& e : entries)
    {
        if (e.rowKey != s.rowKey)
            continue;
        const auto o = overlapOf(e, s);
        if (!o.hasCells())
            continue;

        removed.push_back(e);
        const int height = o.subRowEnd - o.subRow;
        // The pieces are the lower sub-rows at full width, the parts left and right of the
        // overlap, and the upper sub-rows at full width. Taking 2 steps by 1 sub-row at (1, 1)
        // from 4 by 3 at (0, 0) leaves 4, 1, 1 and 4 cells, which is 12 less 2. Sides without
        // cells are dropped below.
        const CellRegion candidates[] = {
            {e.rowKey, e.step, e.subRow, e.numSteps, o.subRow - e.subRow},
            {e.rowKey, e.step, o.subRow, o.step - e.step, height},
            {e.rowKey, o.stepEnd, o.subRow, e.stepEnd() - o.stepEnd, height},
            {e.rowKey, e.step, o.subRowEnd, e.numSteps, e.subRowEnd() - o.subRowEnd},
        };
        for (const auto& piece : candidates)
            if (!piece.isEmpty())
                pieces.push_back(piece);
    }

    for (const auto& gone : removed)
        entries.erase(std::remove(entries.begin(), entries.end(), gone), entries.end());
    entries.insert(entries.end(), pieces.begin(), pieces.end());
}

void CellRegionList::subtract(const CellRegion& region)
{
    subtractRaw(region);
    coalesce();
}

void CellRegionList::subtractAll(const CellRegionList& list)
{
    for (const auto& region : list.entries)
        subtractRaw(region);
    coalesce();
}

void CellRegionList::coalesce()
{
    // A merge can create an extent that now fits an entry already passed over, so passes repeat
    // until one changes nothing. Each merge removes an entry, so this ends.
    for (bool merged = true; merged;)
    {
        merged = false;
        for (size_t j = 0; j < entries.size(); ++j)
        {
            // Index 0 is never the entry removed; its pairs are tried when j is 0. Going backwards
            // keeps the indices still to be visited valid after an erase.
            for (auto i = static_cast<std::ptrdiff_t>(entries.size()) - 1; i >= 1; --i)
            {
                // Erasing an entry before j shifts the list down, which can leave j past the end.
                if (j >= entries.size())
                    break;
                const auto ui = static_cast<size_t>(i);
                if (ui == j || ui >= entries.size())
                    continue;

                auto& a = entries[j];
                const auto b = entries[ui];
                if (a.rowKey != b.rowKey)
                    continue;

                // Equal step ranges can join vertically, equal sub-row ranges horizontally. Any
                // other pair would not form a rectangle.
                if (a.step == b.step && a.numSteps == b.numSteps)
                {
                    if (a.subRow == b.subRowEnd())
                    {
                        a.subRow -= b.numSubRows;
                        a.numSubRows += b.numSubRows;
                    }
                    else if (b.subRow == a.subRowEnd())
                        a.numSubRows += b.numSubRows;
                    else
                        continue;
                }
                else if (a.subRow == b.subRow && a.numSubRows == b.numSubRows)
                {
                    // Here b ends where a starts, so a moves back to b's start: a at step 4 with 2
                    // steps and b at step 0 with 4 become 6 steps at step 0.
                    if (a.step == b.stepEnd())
                    {
                        a.step -= b.numSteps;
                        a.numSteps += b.numSteps;
                    }
                    else if (b.step == a.stepEnd())
                        a.numSteps += b.numSteps;
                    else
                        continue;
                }
                else
                    continue;

                entries.erase(entries.begin() + i);
                merged = true;
            }
        }
    }
}

CellRegionList CellRegionList::clipToSteps(const CellRegionList& list, int numSteps)
{
    CellRegionList result;
    // Taken by value because the copy may be shortened. With a limit of 16, 4 steps at step 14
    // become 2; starts below 0 are left as they are.
    for (auto e : list.entries)
    {
        if (e.stepEnd() > numSteps)
        {
            if (e.step >= numSteps)
                continue;
            e.numSteps = numSteps - e.step;
        }
        result.add(e);
    }
    return result;
}

CellRegionList CellRegionList::symmetricDifference(const CellRegionList& a, const CellRegionList& b)
{
    CellRegionList result = a;
    for (const auto& e : b.entries)
        result.subtractRaw(e);
    result.coalesce();

    CellRegionList second = b;
    // Subtracts the original a, not the result so far, which no longer has the shared cells and
    // would leave them in.
    for (const auto& e : a.entries)
        second.subtractRaw(e);
    second.coalesce();

    // The two remainders share no cell, so nothing is split here; the last coalesce joins those
    // that touch.
    for (const auto& e : second.entries)
        result.insertRaw(e);
    result.coalesce();
    return result;
}
