#pragma once

#include "ui/pages/timeline/MetreChangesRow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class Body;
class VisibleTime;

/**
    The ruler's tempo row (standalone program only): a label at every tempo
    change in view, cut 2 px before the next change's line. A left press on a
    label, or a double click, opens the tempo dialog for its bar; any other
    press moves the caret, and the right button offers "Add Tempo", or "Edit
    Tempo" and "Remove Tempo" (never at bar 0), for the bar under the pointer.

    Made by the ruler; the body outlives it. Message thread.
*/
class TempoChangesComp : public MetreChangesRow
{
public:
    static constexpr int rowHeight = 24;

    struct Item
    {
        int bar = 0;
        std::int64_t tick = 0;
        int x = 0;
        juce::String label;
        int width = 0; // the label's width plus 4
    };

    TempoChangesComp(Body& body, VisibleTime& visibleTime);

    const std::vector<Item>& getItems() const noexcept { return items; }

private:
    void rebuildItems() override;
    size_t itemCount() const noexcept override { return items.size(); }
    int barOf(size_t item) const noexcept override { return items[item].bar; }
    juce::Rectangle<int> areaOf(size_t item) const noexcept override;
    void paintItem(juce::Graphics&, size_t item) const override;
    bool hasChangeAt(int bar) const override;
    void removeChangeAt(int bar) override;
    void showDialog(int bar, juce::Point<int> point) override;

    std::vector<Item> items;

    JUCE_DECLARE_NON_COPYABLE(TempoChangesComp)
};
