#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Remembers which mouse input source owns a widget's current press, so that
    a pressable widget follows one pointer at a time: a press begun by one
    source (the mouse, a touch point, a pen) is continued and ended only by
    that source, and the others are ignored meanwhile.

    Call beginPress first in mouseDown, isTracked first in mouseDrag and
    endPress first in mouseUp, and return at once when they say false. A plain
    value: no allocation, message thread like its widget.
*/
class MouseSourceFilter
{
public:
    /** No press: the state of a new filter. */
    void reset() noexcept { index = -1; }

    /** When no press is active the event's source starts one (true); otherwise false and nothing changes. */
    bool beginPress(const juce::MouseEvent& e) noexcept { return beginPress(e.source.getIndex()); }

    /** Whether the event comes from the source that owns the press. */
    bool isTracked(const juce::MouseEvent& e) const noexcept { return isTracked(e.source.getIndex()); }

    /** When the event comes from the owning source the press ends (true); otherwise false. */
    bool endPress(const juce::MouseEvent& e) noexcept { return endPress(e.source.getIndex()); }

    /** The same by source index (juce::MouseInputSource::getIndex). */
    bool beginPress(int sourceIndex) noexcept
    {
        if (index != -1)
            return false;

        index = sourceIndex;
        return true;
    }

    bool isTracked(int sourceIndex) const noexcept { return sourceIndex == index; }

    bool endPress(int sourceIndex) noexcept
    {
        if (!isTracked(sourceIndex))
            return false;

        index = -1;
        return true;
    }

    /** The owning source's index, -1 when no press is active. */
    int getTrackedIndex() const noexcept { return index; }

private:
    // Source indices are never negative, so -1 matches no event.
    int index = -1;
};
