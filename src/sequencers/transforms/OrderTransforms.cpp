/*
 * Reorders step data in place. Each function reduces the filtered cells to one step range and has
 * it turned into lanes, one per value row or listed grid sub-row, which it then handles one after
 * the other. Steps outside the range are not written, and the unfiltered cells come back as the
 * selection. The shuffle draws from one shared engine, so its outcome depends on the draws made
 * before it.
 */
#include "sequencers/transforms/OrderTransforms.h"

#include "sequencers/transforms/TransformOptions.h"

#include <algorithm>
#include <ctime>
#include <set>

namespace transform
{

std::mt19937 randomEngine(static_cast<std::mt19937::result_type>(std::time(nullptr)));

namespace
{

/**
    The lanes of an order transform: each value row whole, and each listed
    sub-row of each grid, as accessors by step within [first, end).
*/
struct Lane
{
    // Points into the caller's item list, so a lane is good only while that list keeps its size.
    TransformItem* item;
    int subRow; // -1 for a value row

    void swap(int a, int b) const
    {
        if (subRow < 0)
        {
            const double va = item->values->get(a);
            item->values->set(a, item->values->get(b));
            item->values->set(b, va);
        }
        else
        {
            const bool ca = item->grid->get(subRow, a);
            item->grid->set(subRow, a, item->grid->get(subRow, b));
            item->grid->set(subRow, b, ca);
        }
    }

    void reverse(int first, int end) const
    {
        // Swaps the ends inward up to half the length. With first 2 and end 7 it swaps 2 with 6
        // and 3 with 5 and leaves step 4; a range of zero or one step stays as it is.
        for (int k = 0; k < (end - first) / 2; ++k)
            swap(first + k, end - 1 - k);
    }
};

struct StepRange
{
    int first = 0;
    int end = 0;
    int length() const noexcept { return end - first; }
};

StepRange rangeOf(const CellRegionList& cells)
{
    // An empty list gives {0, 0}, which the functions see as length 0. The first step is raised to
    // 0 here, while the upper end is checked in lanesOf against each item's own number of steps.
    const auto first = cells.minStep();
    const auto end = cells.endStep();
    if (!first || !end || *end <= *first)
        return {};
    return {std::max(*first, 0), *end};
}

/** The lanes in item order; a grid's listed sub-rows ascending. Items shorter than the range are left out. */
std::vector<Lane> lanesOf(const CellRegionList& cells, std::vector<TransformItem>& items,
                          const StepRange& range)
{
    std::vector<Lane> lanes;
    for (auto& item : items)
    {
        if (item.kind == TransformItem::valueRow && item.values != nullptr)
        {
            if (range.end <= item.values->getNumSteps())
                lanes.push_back({&item, -1});
        }
        else if (item.kind == TransformItem::gridRow && item.grid != nullptr)
        {
            if (range.end > item.grid->getNumSteps())
                continue;
            // The set merges cells that overlap in sub-rows. A sub-row listed twice would
            // otherwise become two lanes, and a reverse would undo itself.
            std::set<int> subRows;
            for (const auto& cell : cells.getEntries())
                if (cell.rowKey == item.rowKey)
                    for (int r = std::max(cell.subRow, 0);
                         r < std::min(cell.subRowEnd(), item.grid->getNumRows()); ++r)
                        subRows.insert(r);
            for (const int r : subRows)
                lanes.push_back({&item, r});
        }
    }
    return lanes;
}

} // namespace

void shuffleSteps(std::vector<int>& perm)
{
    constexpr std::uint64_t b = 0xffffffffu;
    // The index is signed so that an empty list starts at -1 and ends the loop at once.
    for (auto i = static_cast<std::int64_t>(perm.size()) - 1; i >= 1; --i)
    {
        const auto count = static_cast<std::uint64_t>(i) + 1;
        // The bucket is 2^32 divided by count, rounded down, worked out from 2^32 - 1: one is
        // added when the remainder is count - 1. For count 4 that is 1073741823 + 1; for count 3
        // it is 1431655765.
        const auto bucket = b / count + (b % count == static_cast<std::uint64_t>(i) ? 1 : 0);
        std::uint64_t j;
        // Draws that fall past the last full bucket are taken again, which keeps the positions
        // equally likely. For count 3 the draw 4294967295 gives 3, beyond i = 2, and is repeated.
        do
            j = static_cast<std::uint64_t>(randomEngine()) / bucket;
        while (j > static_cast<std::uint64_t>(i));
        std::swap(perm[static_cast<size_t>(i)], perm[static_cast<size_t>(j)]);
    }
}

TransformResult ReverseFunc::apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                                   std::vector<TransformItem>& items, int, int, juce::String&,
                                   const juce::XmlElement*) const
{
    const auto range = rangeOf(cells);
    for (const auto& lane : lanesOf(cells, items, range))
        lane.reverse(range.first, range.end);
    return {true, unfiltered};
}

TransformResult ShiftFunc::apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                                 std::vector<TransformItem>& items, int, int, juce::String&,
                                 const juce::XmlElement* settings) const
{
    const auto range = rangeOf(cells);
    const int amount = left ? -options::amount(settings) : options::amount(settings);
    if (amount == 0 || range.length() == 0)
        return {true, unfiltered};

    const int last = range.end - 1;
    for (const auto& lane : lanesOf(cells, items, range))
    {
        // Fills step d from the step that lies amount before it, or with the default (off in a
        // grid) when that source is outside the range. A shift by 1 over steps 0 to 3 fills step 0
        // this way.
        const auto move = [&](int d)
        {
            const int s = d - amount;
            const bool inside = s >= range.first && s <= last;
            if (lane.subRow < 0)
                lane.item->values->set(d, inside ? lane.item->values->get(s) : lane.item->defaultValue);
            else
                lane.item->grid->set(lane.subRow, d, inside && lane.item->grid->get(lane.subRow, s));
        };
        // Source steps must be read before they are overwritten: data moving toward the end is
        // written from the last step down, data moving toward the start from the first step up.
        if (amount > 0)
            for (int d = last; d >= range.first; --d)
                move(d);
        else
            for (int d = range.first; d <= last; ++d)
                move(d);
    }
    return {true, unfiltered};
}

TransformResult RollFunc::apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                                std::vector<TransformItem>& items, int, int, juce::String&,
                                const juce::XmlElement* settings) const
{
    const auto range = rangeOf(cells);
    const int n = range.length();
    // Has to come before the remainder below, which would divide by zero.
    if (n == 0)
        return {true, unfiltered};

    const int amount = left ? -options::amount(settings) : options::amount(settings);
    // The remainder keeps the sign of amount, so a negative one is brought into 0 to n - 1: left
    // by 3 in 8 steps gives -3, then 5, a roll of 5 toward the end.
    int r = amount % n;
    if (r < 0)
        r += n;
    const int c = range.first + r;

    for (const auto& lane : lanesOf(cells, items, range))
    {
        // Three reversals rotate without a buffer. ABCDE with r = 2 becomes EDCBA, then DECBA,
        // then DEABC.
        lane.reverse(range.first, range.end);
        lane.reverse(range.first, c);
        lane.reverse(c, range.end);
    }
    return {true, unfiltered};
}

TransformResult ShuffleFunc::apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                                   std::vector<TransformItem>& items, int, int, juce::String&,
                                   const juce::XmlElement* settings) const
{
    const auto range = rangeOf(cells);
    const int n = range.length();
    const bool coherent = options::coherent(settings, true);

    // Holds absolute steps, not offsets: entry k is the step whose data goes to range.first + k.
    std::vector<int> perm(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        perm[static_cast<size_t>(k)] = range.first + k;
    if (coherent)
        shuffleSteps(perm);

    for (const auto& lane : lanesOf(cells, items, range))
    {
        // Shuffles on from the previous lane's order; a uniform shuffle gives each order the same
        // chance whatever order it starts from.
        if (!coherent && !perm.empty())
            shuffleSteps(perm);

        if (lane.subRow < 0)
        {
            // Reads come from a copy, as the permutation may name steps that this loop has already
            // written.
            const StepValues copy = *lane.item->values;
            for (int k = 0; k < n; ++k)
                lane.item->values->set(range.first + k, copy.get(perm[static_cast<size_t>(k)]));
        }
        else
        {
            std::vector<bool> copy(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k)
                copy[static_cast<size_t>(k)] = lane.item->grid->get(lane.subRow, range.first + k);
            // The copy starts at range.first, so the absolute step is made relative: with first 4,
            // step 6 is read from copy[2].
            for (int k = 0; k < n; ++k)
                lane.item->grid->set(lane.subRow, range.first + k,
                                     copy[static_cast<size_t>(perm[static_cast<size_t>(k)] - range.first)]);
        }
    }
    return {true, unfiltered};
}

} // namespace transform
