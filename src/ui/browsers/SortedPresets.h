#pragma once

#include "foundation/notification/Broadcaster.h"
#include "library/PresetEntry.h"

#include <vector>

namespace presetfinder
{
class Presets;
}

/**
    The found presets in the list view's order: by Name or Author (letter
    case ignored), by Modified (presets without a time after the others
    forwards, before them backwards) or as found. Rows map to positions in
    the found presets, so the list keeps no copies: a batch appended by the
    finder is sorted on its own and merged in, a change of the order sorts
    once. The sort is not stable.

    Broadcasts after every change of the found presets and of the order.
    Between a change and the next one it also answers for the rows as they
    were before it (getPreviousFoundIndex), so that the view can carry its
    selection over. Message thread (and the finder's thread while it holds
    the message-manager lock).
*/
class SortedPresets : public Broadcaster, private Broadcaster::Listener
{
public:
    enum Column
    {
        unsorted = 0,
        nameColumn = 1,
        authorColumn = 2,
        modifiedColumn = 3
    };

    explicit SortedPresets(presetfinder::Presets& presets);
    ~SortedPresets() override;

    int size() const noexcept { return (int)order.size(); }
    /** The preset shown in a row in range. */
    const presetfinder::PresetEntry& get(int row) const;
    int getFoundIndex(int row) const { return order[(size_t)row]; }
    /** The row of a found preset, -1 outside. */
    int getRow(int foundIndex) const;

    /** Before the last change: the number of rows, and the found position a row stood for. Valid positions
        of the found presets only when keptPositions(). */
    int getPreviousSize() const noexcept { return (int)previous.size(); }
    int getPreviousFoundIndex(int row) const { return previous[(size_t)row]; }
    /** False when the last change took presets away (the finder cleared or a preset was removed): the
       previous rows then name positions that mean something else now. */
    bool keptPositions() const noexcept { return positionsKept; }

    /** Sorts by the column in that direction and broadcasts. */
    void setSortOrder(int column, bool forwards);
    int getColumn() const noexcept { return column; }
    bool isForwards() const noexcept { return forwards; }

    /** Whether a comes before b in that order. */
    static bool comesBefore(const presetfinder::PresetEntry& a, const presetfinder::PresetEntry& b,
                            int column, bool forwards);

private:
    void broadcasterChanged(Broadcaster&) override;
    void rebuild();
    void mergeFrom(int firstNew);
    void updateRows();

    presetfinder::Presets& presets;
    int column = unsorted;
    bool forwards = false;
    std::vector<int> order;
    std::vector<int> previous;
    std::vector<int> rowOf;
    bool positionsKept = true;
    /** The path of the last preset seen, to tell an appended batch from a list refilled to a larger size. */
    juce::String lastPath;
};
