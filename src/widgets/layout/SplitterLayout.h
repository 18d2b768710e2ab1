#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Divides an area between two panes and a bar: it holds the wanted size of
    the first pane (the position), limits it to a minimum and a maximum, and
    uses it clamped to the length there is. The wanted position survives the
    area shrinking, so the pane comes back to its size when the area grows.

    A plain value held by its owner, which calls setBounds and layOut from its
    resized and saves getPosition when it keeps the division. Message thread.
*/
class SplitterLayout
{
public:
    static constexpr int noMaximum = 99999999;

    /** vertical 1: panes left and right, positions along x; 0: above and below, along y. fromEnd 1: the
        first pane sits at the right or bottom end. A position below the minimum is raised to it. */
    SplitterLayout(int vertical, int thickness, int position, int fromEnd, int minimum);

    /** The wanted position, limited to the minimum and maximum. */
    void setPosition(int position);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    /** The area to divide, in the owner's coordinates. */
    void setBounds(juce::Rectangle<int> area);
    /** Clamps the position in use again. */
    void update();

    int getPosition() const noexcept { return wantedPosition; }
    int getActualPosition() const noexcept { return actualPosition; }
    bool isVertical() const noexcept { return vertical != 0; }
    bool isFromEnd() const noexcept { return fromEnd != 0; }
    int getThickness() const noexcept { return thickness; }
    int getMinimum() const noexcept { return minimum; }
    int getMaximum() const noexcept { return maximum; }

    /** Sets the bounds of the two panes and the bar (any may be null). The bar's component reaches 2
        pixels into each pane beside a vertical bar and 4 above and below a horizontal one. */
    void layOut(juce::Component* first, juce::Component* bar, juce::Component* second) const;

    /** The wanted position the limits make of a requested one; the bar sets it while dragging. */
    void setWantedFromRequest(int requested);

private:
    void clamp();
    void setWanted(int position);

    int vertical;
    int thickness;
    int wantedPosition;
    int actualPosition = 0;
    int fromEnd;
    juce::Rectangle<int> area;
    int minimum;
    int maximum = noMaximum;
};
