/*
 * Turns a press in a track's cell into a selection of that track, unless an early exit applies.
 */
#include "ui/pages/mixer/TrackMouseFocusListener.h"

#include "hosting/mixer/Selection.h"
#include "ui/pages/mixer/NameComp.h"

TrackMouseFocusListener::TrackMouseFocusListener(mixer::Track& t, juce::Component& c, mixer::Selection& s)
    : track(t), cell(c), selection(s)
{
}

void TrackMouseFocusListener::mouseDown(const juce::MouseEvent& e)
{
    // This is the nested child that was pressed, not the cell, because JUCE passes on the child's
    // own event.
    auto* clicked = e.eventComponent;
    if (dynamic_cast<NameComp*>(clicked) != nullptr)
        return;
    if (clicked != nullptr && clicked->getComponentID() == NameComp::deleteButtonId)
        return;
    if (juce::Desktop::getInstance().getNumDraggingMouseSources() > 1)
        return;
    selection.selectTrack(&track, true, true);
}
