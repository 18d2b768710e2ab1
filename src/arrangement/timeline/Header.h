#pragma once

#include "arrangement/timeline/ArrangeFrameOperations.h"
#include "foundation/notification/Broadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The column left of the lanes: one row per lane with its name, level with
    the lane in the body and scrolled with it; the selected lanes are marked.
    Brings a lane into view when the page's operations ask. The body, the
    lanes view and the operations outlive it. Message thread.
*/
class Header : public juce::Component,
               public ArrangeFrame::Operations::Events,
               private Broadcaster::Listener,
               private juce::ScrollBar::Listener
{
public:
    Header(Body& body, ArrangeFrame::Operations& operations);
    ~Header() override;

    /** The name a lane row shows. */
    juce::String laneName(const arrange::Lane& lane) const;

    void revealLane(arrange::Lane* lane) override;
    void paint(juce::Graphics&) override;

private:
    void broadcasterChanged(Broadcaster&) override { repaint(); }
    void scrollBarMoved(juce::ScrollBar*, double) override { repaint(); }

    Body& body;
    ArrangeFrame::Operations& operations;

    JUCE_DECLARE_NON_COPYABLE(Header)
};
