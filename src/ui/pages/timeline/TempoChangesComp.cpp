/*
 * Turns the tempo marks held by VisibleTime into the row's items and gives the shared row code
 * their areas, text and edits. Painting and hit areas read these copied items by index, so an
 * index holds only until the next rebuild. Removal goes through the action handler and never
 * touches the item list here.
 */
#include "ui/pages/timeline/TempoChangesComp.h"

#include "ui/pages/timeline/ArrangeFrameOperations.h"

#include "foundation/undo/ActionHandler.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/TempoDialog.h"
#include "ui/pages/timeline/VisibleTime.h"

TempoChangesComp::TempoChangesComp(Body& b, VisibleTime& time)
    : MetreChangesRow(b, time, "Tempo", TempoDialog::centreOffset)
{
    // Runs in this constructor because a virtual call made from the base constructor would not
    // reach the overrides here.
    rebuild();
}

void TempoChangesComp::rebuildItems()
{
    items.clear();

    for (const auto& mark : visibleTime.getTempoMarks())
        items.push_back({mark.bar, mark.tick, mark.x, mark.label, font.getStringWidth(mark.label) + 4});
}

juce::Rectangle<int> TempoChangesComp::areaOf(size_t item) const noexcept
{
    // The width includes the 4 px indent used when painting: a 40 px label gives an area of 44 px.
    return {items[item].x, 0, items[item].width, getHeight()};
}

void TempoChangesComp::paintItem(juce::Graphics& g, size_t index) const
{
    const auto& item = items[index];
    g.drawText(item.label, item.x + 4, 0, item.width, getHeight(), juce::Justification::centredLeft, false);
}

bool TempoChangesComp::hasChangeAt(int bar) const
{
    // Only a change stored at exactly this bar counts; a bar that merely inherits an earlier tempo
    // gives false.
    return body.getContext().metre.getTempos().count(bar) != 0;
}

void TempoChangesComp::removeChangeAt(int bar)
{
    body.getContext().actions.performAction(metre::makeRemoveTempoAction(body.getContext().metre, bar),
                                            false);
}

void TempoChangesComp::showDialog(int bar, juce::Point<int> point)
{
    // Without an operations object the row opens the dialog itself, with the same bar and point.
    if (operations != nullptr)
        operations->showTempoDialog(bar, point);
    else
        TempoDialog::show(body, bar, point);
}
