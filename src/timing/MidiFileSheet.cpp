/*
 * Builds the rows of a MIDI pool element's property sheet and turns edits of its name and colour
 * into actions on its pool. Each action is handed to the supplied perform callback together with
 * the element's index, which is looked up afresh at that moment; if the element has left its pool,
 * the edit returns false and performs nothing. Both controllers share ownership of the element, so
 * it stays alive as long as they do.
 */
#include "timing/MidiFileSheet.h"

#include "foundation/TimeAndSizeText.h"
#include "timing/MidiPool.h"
#include "timing/MidiPoolActions.h"

namespace midi::sheet
{
namespace
{
// The element's index, or -1 when it is no longer in its pool.
int currentIndex(const PoolElement& element)
{
    const auto index = element.getPool().indexOf(&element);
    return element.getPool().isValidIndex(index) ? index : -1;
}
} // namespace

std::vector<Row> buildRows(PoolElement& element, juce::Time now)
{
    std::vector<Row> rows;
    rows.push_back({"General", "Name", {}, Row::Kind::text, 1, false});
    rows.push_back({"General", "Colour", {}, Row::Kind::colour, 1, false});
    rows.push_back({"General", "Event Channels", formatChannelRanges(element.getEventChannels())});
    rows.push_back({"General", "Num Tracks", juce::String(element.getNumTracks())});

    // Tracks are numbered from 0, and one without a name shows a dash.
    for (int i = 0; i < element.getNumTracks(); ++i)
        rows.push_back({"Tracks", "Track " + juce::String(i), element.getTrackName(i).value_or("-"),
                        Row::Kind::text, 19});

    rows.push_back({"General", "Length", formatDuration(element.getLengthMs() / 1000, true)});
    rows.push_back(
        {"General", "Modification Time", formatFileTime(element.getModificationTime(), false, true, now)});
    return rows;
}

NameController::NameController(std::shared_ptr<PoolElement> shown, PerformAction performAction)
    : element(std::move(shown)), perform(std::move(performAction))
{
    element->addListener(this);
}

NameController::~NameController()
{
    // The element was given a pointer to this controller, so it must be withdrawn before the
    // controller goes.
    element->removeListener(this);
}

bool NameController::setValue(const juce::String& text)
{
    const auto index = currentIndex(*element);

    if (index < 0)
        return false;

    return perform(makeRenameElementsAction(element->getPool(), text, index), false);
}

ColourController::ColourController(std::shared_ptr<PoolElement> shown, PerformAction performAction)
    : element(std::move(shown)), perform(std::move(performAction))
{
}

void ColourController::beginColourChange()
{
    // Must be taken before the first setColour, which overwrites the element's colour and would
    // lose the old value.
    startColour = element->getColour();
}

void ColourController::setColour(juce::Colour colour)
{
    element->setColour(colour);
}

bool ColourController::endColourChange()
{
    const auto index = currentIndex(*element);

    if (index < 0)
        return false;

    // However many setColour calls came between, one action covers the change from startColour to
    // the present colour.
    return perform(makeColourElementsAction(element->getPool(), startColour, element->getColour(), index),
                   false);
}
} // namespace midi::sheet
