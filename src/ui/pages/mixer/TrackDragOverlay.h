#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AutoScroller;
class LanesLayout;
class Reticle;

/**
    Lies over the rows of the mixer body while a track column is dragged: it
    holds the insertion index of the drop, the reticle that marks it and the
    auto-scroller of the horizontal scroll bar (both only during a drag), and
    keeps the reticle on its index while the rows scroll. Lets every click
    through. Message thread.
*/
class TrackDragOverlay : public juce::Component, private juce::ScrollBar::Listener
{
public:
    TrackDragOverlay(juce::ScrollBar& horizontal, LanesLayout& layout);
    ~TrackDragOverlay() override;

    /** Takes the reticle, deleting any before, and shows it. */
    void setReticle(std::unique_ptr<Reticle> reticle);
    void setAutoScroller(std::unique_ptr<AutoScroller> scroller);
    /** Deletes the reticle and the auto-scroller. */
    void endDrag();

    Reticle* getReticle() const noexcept { return reticle.get(); }
    AutoScroller* getAutoScroller() const noexcept { return scroller.get(); }
    juce::ScrollBar& getScrollBar() const noexcept { return horizontal; }

    int getInsertionIndex() const noexcept { return insertionIndex; }
    void setInsertionIndex(int index) noexcept { insertionIndex = index; }
    /** Places the reticle at the insertion index: x 0 before the first track, the left edge minus 1 of the
        track at the index, the right edge of the last track past the end. */
    void placeReticle();

private:
    void scrollBarMoved(juce::ScrollBar*, double) override;

    juce::ScrollBar& horizontal;
    LanesLayout& layout;
    int insertionIndex = 0;
    std::unique_ptr<Reticle> reticle;
    std::unique_ptr<AutoScroller> scroller;

    JUCE_DECLARE_NON_COPYABLE(TrackDragOverlay)
};
