#pragma once

#include "arrangement/timeline/ArrangeFrameOperations.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace arrange
{
class Curve;
}

/**
    The column left of the lanes: one row per lane with its name, level with
    the lane in the body and scrolled with it; the selected lanes are marked.
    A click selects a lane (Shift adds, Ctrl toggles) and "edit--delete" then
    deletes the selected lanes. Dragging a lane's lower edge (from 2 px above
    to 4 px below it) resizes the selected lanes, or every lane with a
    modifier held, live and without an undo record; the document counts as
    changed afterwards. Brings a lane into view when the page's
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
    /** The lane whose lower edge's zone holds the header's y, or null. */
    arrange::Lane* edgeAt(int y) const;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    void broadcasterChanged(Broadcaster& source) override;
    void scrollBarMoved(juce::ScrollBar*, double) override { repaint(); }
    void disposing(arrange::Curve* curve) override;
    /** Every curve is listened to, so that a renamed one shows its new name. */
    void watchCurves();
    void unwatchCurves();

    std::vector<arrange::Curve*> watched;
    std::vector<std::pair<arrange::Lane*, double>>
        resized; // lanes being resized and their heights at the press
    bool heightsChanged = false;

    Body& body;
    ArrangeFrame::Operations& operations;

    JUCE_DECLARE_NON_COPYABLE(Header)
};
