/*
 * Keeps one marker component as a child of the lane last shown and positions it from the slot and
 * the scroll offset. The show method creates it on demand, and scrolling only repositions it.
 */
#include "ui/pages/mixer/MixerFrameCursor.h"

#include "ui/pages/mixer/LaneComponent.h"
#include "ui/pages/mixer/Reticle.h"

MixerFrame::Cursor::Cursor() = default;

MixerFrame::Cursor::~Cursor()
{
    follow(nullptr);
    marker.reset();
}

void MixerFrame::Cursor::follow(juce::ScrollBar* bar)
{
    if (scrollBar != nullptr)
        scrollBar->removeListener(this);
    scrollBar = bar;
    if (scrollBar != nullptr)
        scrollBar->addListener(this);
}

void MixerFrame::Cursor::show(LaneComponent& laneToUse, int slot)
{
    // The marker is a child of the old lane, so a new one is made for the new lane.
    if (lane != &laneToUse)
        marker.reset();
    lane = &laneToUse;
    slotIndex = slot;
    shown = true;
    if (marker == nullptr)
    {
        marker = std::make_unique<Reticle>();
        marker->setAlwaysOnTop(true);
        lane->addAndMakeVisible(*marker);
    }
    place();
}

void MixerFrame::Cursor::hide()
{
    marker.reset();
    shown = false;
}

void MixerFrame::Cursor::scrollBarMoved(juce::ScrollBar*, double)
{
    if (shown)
        place();
}

void MixerFrame::Cursor::place()
{
    const int start = scrollBar != nullptr ? static_cast<int>(scrollBar->getCurrentRangeStart()) : 0;
    // Slot 3 scrolled by 40 pixels gives 3 * 38 + 2 - 40 = 76.
    top = slotIndex * rowHeight + 2 - start;
    if (marker != nullptr && lane != nullptr)
        marker->setBounds(0, top, lane->getWidth(), 2);
}
