#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mixer
{
class Mixer;
class Track;
} // namespace mixer

/**
    The column geometry every row of the mixer body shares: tracks side by
    side in mixer order, each as wide as its own width, scrolled by the
    horizontal scroll bar's start (truncated). A track the mixer does not hold
    sits at x 0. Broadcasts when the mixer broadcasts and whenever the scroll
    bar moves, so that the rows place their cells again. Message thread; the
    mixer and the scroll bar outlive it.
*/
class LanesLayout : public Broadcaster, private Broadcaster::Listener, private juce::ScrollBar::Listener
{
public:
    LanesLayout(mixer::Mixer& mixer, juce::ScrollBar& horizontal);
    ~LanesLayout() override;

    int getScrollOffset() const;
    /** The column's left edge in row coordinates. */
    int getLeft(const mixer::Track* track) const;
    int getRight(const mixer::Track* track) const;
    /** The sum of all track widths. */
    int getTotalWidth() const;

    mixer::Mixer& getMixer() const noexcept { return mixer; }
    juce::ScrollBar& getScrollBar() const noexcept { return horizontal; }

private:
    void broadcasterChanged(Broadcaster&) override { broadcast(); }
    void scrollBarMoved(juce::ScrollBar*, double) override { broadcast(); }

    mixer::Mixer& mixer;
    juce::ScrollBar& horizontal;

    JUCE_DECLARE_NON_COPYABLE(LanesLayout)
};
