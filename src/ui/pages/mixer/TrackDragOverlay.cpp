/*
 * Shows where a dragged track would be inserted. It owns the reticle and the auto-scroller for the
 * length of a drag, and places the reticle from insertionIndex and the column edges in the layout.
 */
#include "ui/pages/mixer/TrackDragOverlay.h"

#include "hosting/mixer/Mixer.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/Reticle.h"
#include "widgets/layout/AutoScroller.h"

TrackDragOverlay::TrackDragOverlay(juce::ScrollBar& bar, LanesLayout& lanes) : horizontal(bar), layout(lanes)
{
    setWantsKeyboardFocus(false);
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
    horizontal.addListener(this);
}

TrackDragOverlay::~TrackDragOverlay()
{
    horizontal.removeListener(this);
    scroller.reset();
    reticle.reset();
}

// Replaces and deletes the previous reticle; null just removes it.
void TrackDragOverlay::setReticle(std::unique_ptr<Reticle> newReticle)
{
    reticle = std::move(newReticle);
    if (reticle != nullptr)
        addAndMakeVisible(*reticle);
}

void TrackDragOverlay::setAutoScroller(std::unique_ptr<AutoScroller> newScroller)
{
    scroller = std::move(newScroller);
}

void TrackDragOverlay::endDrag()
{
    scroller.reset();
    reticle.reset();
}

// With three tracks, index 0 gives x 0, index 1 the left edge of the second track less 1, so the
// 2-pixel mark straddles the border, and index 3 the right edge of the last.
void TrackDragOverlay::placeReticle()
{
    if (reticle == nullptr)
        return;
    auto& mixer = layout.getMixer();
    const int count = mixer.getNumTracks();
    int x = 0;
    if (insertionIndex <= 0 || count == 0)
        x = 0;
    else if (insertionIndex < count)
        x = layout.getLeft(mixer.getTrack(insertionIndex)) - 1;
    else
        x = layout.getRight(mixer.getTrack(count - 1));
    reticle->setBounds(x, 0, 2, getHeight());
}

// Scrolling can move the columns while insertionIndex stays the same.
void TrackDragOverlay::scrollBarMoved(juce::ScrollBar*, double)
{
    placeReticle();
}
