#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mixer
{
class Selection;
class Track;
} // namespace mixer

/**
    Attached to a track's cell in a row (events of all nested children), it
    selects the track alone when a mouse button goes down anywhere in the
    cell, except on the track's name cell (which selects by itself), on a
    track's delete button, or while more than one pointer drags.
*/
class TrackMouseFocusListener : public juce::MouseListener
{
public:
    TrackMouseFocusListener(mixer::Track& track, juce::Component& cell, mixer::Selection& selection);

    void mouseDown(const juce::MouseEvent& e) override;

private:
    mixer::Track& track;
    juce::Component& cell;
    mixer::Selection& selection;
};
