/*
 * Keeps the sorting as positions into the found presets: order leads from row to position, rowOf
 * back again, and previous holds the order before the last change. A change of the presets either
 * merges the new tail in or rebuilds everything, while a new sort order rebuilds. Both ways end in
 * updateRows before the broadcast, so listeners find the vectors in agreement.
 */
#include "ui/browsers/SortedPresets.h"

#include "library/FindPresets.h"

#include <algorithm>

SortedPresets::SortedPresets(presetfinder::Presets& p) : presets(p)
{
    rebuild();
    presets.addListener(this);
}

SortedPresets::~SortedPresets()
{
    presets.removeListener(this);
}

const presetfinder::PresetEntry& SortedPresets::get(int row) const
{
    return presets.getPreset(order[(size_t)row]);
}

int SortedPresets::getRow(int foundIndex) const
{
    return juce::isPositiveAndBelow(foundIndex, (int)rowOf.size()) ? rowOf[(size_t)foundIndex] : -1;
}

bool SortedPresets::comesBefore(const presetfinder::PresetEntry& a, const presetfinder::PresetEntry& b,
                                int column, bool forwards)
{
    // Backwards is the exact reverse: the same test with the two exchanged.
    const auto& first = forwards ? a : b;
    const auto& second = forwards ? b : a;

    switch (column)
    {
    case nameColumn:
        return first.name.compareIgnoreCase(second.name) < 0;
    case authorColumn:
        return first.author.compareIgnoreCase(second.author) < 0;
    case modifiedColumn:
    {
        const bool firstHasTime = first.modified > 0;
        const bool secondHasTime = second.modified > 0;
        // Forwards, a preset with a time precedes one without; backwards, the exchange above turns
        // that round. Two without a time count as equal.
        if (firstHasTime != secondHasTime)
            return firstHasTime;
        return firstHasTime && first.modified < second.modified;
    }
    default:
        return false;
    }
}

void SortedPresets::setSortOrder(int newColumn, bool newForwards)
{
    column = newColumn;
    forwards = newForwards;
    // Must be saved before rebuild overwrites it. The found positions themselves stay valid, since
    // only the rows move.
    previous = order;
    positionsKept = true;
    rebuild();
    broadcast();
}

void SortedPresets::broadcasterChanged(Broadcaster&)
{
    previous = order;
    const int known = (int)order.size();
    // An append leaves the last known preset in its place: with 3 known and 5 now, the preset at
    // position 2 must still have lastPath. An empty list counts as appended to.
    const bool appended =
        presets.size() >= known && (known == 0 || presets.getPreset(known - 1).path == lastPath);
    positionsKept = appended;

    if (appended)
        mergeFrom(known);
    else
        rebuild();

    broadcast();
}

void SortedPresets::rebuild()
{
    order.resize((size_t)presets.size());
    for (int i = 0; i < presets.size(); ++i)
        order[(size_t)i] = i;

    if (column != unsorted)
        std::sort(order.begin(), order.end(),
                  [this](int a, int b)
                  { return comesBefore(presets.getPreset(a), presets.getPreset(b), column, forwards); });

    updateRows();
}

void SortedPresets::mergeFrom(int firstNew)
{
    const int total = presets.size();
    if (firstNew == total)
    {
        updateRows();
        return;
    }

    if (column == unsorted)
    {
        for (int i = firstNew; i < total; ++i)
            order.push_back(i);
        updateRows();
        return;
    }

    const auto less = [this](int a, int b)
    { return comesBefore(presets.getPreset(a), presets.getPreset(b), column, forwards); };

    std::vector<int> batch;
    batch.reserve((size_t)(total - firstNew));
    for (int i = firstNew; i < total; ++i)
        batch.push_back(i);
    std::sort(batch.begin(), batch.end(), less);

    // Each new preset finds its place by halving; the rows between are copied once. A batch is small and the
    // list large, so this compares far less than a merge that walks the whole list.
    std::vector<int> merged;
    merged.reserve((size_t)total);
    auto from = order.begin();
    for (const int index : batch)
    {
        // Because the batch is sorted, each search can start where the last one ended. If order is
        // 2, 0, 1 for the names a, b, d and the new 3 and 4 are c and e, the result is 2, 0, 3, 1,
        // 4.
        const auto place = std::upper_bound(from, order.end(), index, less);
        merged.insert(merged.end(), from, place);
        merged.push_back(index);
        from = place;
    }
    merged.insert(merged.end(), from, order.end());
    order.swap(merged);
    updateRows();
}

void SortedPresets::updateRows()
{
    rowOf.assign(order.size(), -1);
    // Inverts order: 2, 0, 1 gives rowOf 1, 2, 0.
    for (size_t row = 0; row < order.size(); ++row)
        rowOf[(size_t)order[row]] = (int)row;
    // Takes the last found preset, not the one in the last row, for the next append test.
    lastPath = order.empty() ? juce::String() : presets.getPreset((int)order.size() - 1).path;
}
