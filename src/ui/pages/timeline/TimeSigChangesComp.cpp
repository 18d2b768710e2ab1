/*
 * Supplies the time-signature half of a metre row: it copies the signature marks from VisibleTime
 * into items, stacks each numerator over its denominator, and passes edits on to the action
 * handler or a dialog. Areas and painting index the same item list, which a rebuild replaces
 * whole.
 */
#include "ui/pages/timeline/TimeSigChangesComp.h"

#include "ui/pages/timeline/ArrangeFrameOperations.h"

#include "foundation/undo/ActionHandler.h"
#include "timing/time/Metre.h"
#include "timing/time/MetreActions.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/TimeSignatureDialog.h"
#include "ui/pages/timeline/VisibleTime.h"

TimeSigChangesComp::TimeSigChangesComp(Body& b, VisibleTime& time)
    : MetreChangesRow(b, time, "Time Signature", TimeSignatureDialog::centreOffset)
{
    // Called once the base and the item list exist, since virtual calls from the base constructor
    // would miss this class.
    rebuild();
}

void TimeSigChangesComp::rebuildItems()
{
    items.clear();

    // The item is as wide as the wider of its two numbers, so 12/8 takes the width of "12".
    for (const auto& mark : visibleTime.getSignatureMarks())
        items.push_back({mark.bar, mark.tick, mark.x, mark.numerator, mark.denominator,
                         std::max(font.getStringWidth(juce::String(mark.numerator)),
                                  font.getStringWidth(juce::String(mark.denominator)))});
}

juce::Rectangle<int> TimeSigChangesComp::areaOf(size_t item) const noexcept
{
    // The extra 8 px are the 4 px indent of the text and 4 px after it; the bottom pixel row is
    // left out of the area.
    return {items[item].x, 0, items[item].width + 8, getHeight() - 1};
}

void TimeSigChangesComp::paintItem(juce::Graphics& g, size_t index) const
{
    const auto& item = items[index];
    // In a 30 px row half is 15: the numerator's box spans 2 to 17 and the denominator's 15 to 28,
    // leaving 2 px free at the bottom.
    const int half = getHeight() / 2;
    g.drawText(juce::String(item.numerator), item.x + 4, 2, item.width + 6, half,
               juce::Justification::centredLeft, false);
    g.drawText(juce::String(item.denominator), item.x + 4, half, item.width + 6, half - 2,
               juce::Justification::centredLeft, false);
}

bool TimeSigChangesComp::hasChangeAt(int bar) const
{
    // True only for a bar with its own entry, not for one that continues an earlier signature.
    return body.getContext().metre.getTimeSignatures().count(bar) != 0;
}

void TimeSigChangesComp::removeChangeAt(int bar)
{
    body.getContext().actions.performAction(metre::makeRemoveTimeSigAction(body.getContext().metre, bar),
                                            false);
}

void TimeSigChangesComp::showDialog(int bar, juce::Point<int> point)
{
    if (operations != nullptr)
        operations->showTimeSignatureDialog(bar, point);
    else
        TimeSignatureDialog::show(body, bar, point);
}
