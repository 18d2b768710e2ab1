#pragma once

#include "arrangement/timeline/ArrangeFrameOperations.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace arrange
{
class Curve;
}

/**
    The column left of the lanes: one row per lane with its name, level with
    the lane in the body and scrolled with it; the selected lanes are marked.
    A click selects a lane (Shift adds, Ctrl toggles) and "edit--delete" then
    deletes the selected lanes. Brings a lane into view when the page's
    operations ask. The body, the
    lanes view and the operations outlive it. Message thread.
*/
class Header : public juce::Component,
               public ArrangeFrame::Operations::Events,
               private Broadcaster::Listener,
               private juce::ScrollBar::Listener,
               private Disposer<arrange::Curve*>::Listener
{
public:
    Header(Body& body, ArrangeFrame::Operations& operations);
    ~Header() override;

    /** The name a lane row shows. */
    juce::String laneName(const arrange::Lane& lane) const;

    /** The lane whose row holds the header's y, or null. */
    arrange::Lane* laneAt(int y) const;

    void revealLane(arrange::Lane* lane) override;
    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    void broadcasterChanged(Broadcaster& source) override;
    void scrollBarMoved(juce::ScrollBar*, double) override { repaint(); }
    void disposing(arrange::Curve* curve) override;
    /** Every curve is listened to, so that a renamed one shows its new name. */
    void watchCurves();
    void unwatchCurves();

    std::vector<arrange::Curve*> watched;

    Body& body;
    ArrangeFrame::Operations& operations;

    JUCE_DECLARE_NON_COPYABLE(Header)
};
