#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Body;
class VisibleTime;
class ZoomScroll;

/**
    The ruler's row of position labels. Bar numbers always show; beat labels
    only when every visible one fits with 10 px after it, and finer labels
    only when the beats showed and the finer ones fit among them. The label at
    tick 0 starts at its line; the others are centred on theirs.

    A press moves the caret to the snapped tick under the pointer; dragging
    then zooms (down zooms in, up out, up to 20 % per event) around the
    pointer and scrolls by twice the horizontal movement. In the standalone
    program a double click moves the play position there.

    It paints no background: the ruler's tick lines show through. Made by
    the ruler; the body outlives it. Message thread.
*/
class MarkersComp : public juce::Component, private Broadcaster::Listener
{
public:
    /** Baseline of every label. */
    static constexpr int baseline = 20;

    /** A label as the row draws it: its text, level (0 bar, 1 beat, 2 finer) and left x. */
    struct DrawnLabel
    {
        juce::String text;
        int level = 0;
        int x = 0;
    };

    MarkersComp(Body& body, VisibleTime& visibleTime);
    ~MarkersComp() override;

    /** The labels that show when the row is painted from clipLeft on, level by level, each level left to
     * right. */
    std::vector<DrawnLabel> labelsToDraw(int clipLeft) const;

    void paint(juce::Graphics&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

private:
    void broadcasterChanged(Broadcaster&) override { repaint(); }

    Body& body;
    MouseSourceFilter filter;
    VisibleTime& visibleTime;
    ZoomScroll& zoom;
    juce::Colour baseColour;
    double lastZoom = 1.0;
    juce::Point<float> lastPosition;

    JUCE_DECLARE_NON_COPYABLE(MarkersComp)
};
