/*
 * Turns track order, track widths and the scroll position into column edges, computed afresh on
 * each call, so there is no cached geometry to invalidate.
 */
#include "ui/pages/mixer/LanesLayout.h"

#include "hosting/mixer/Mixer.h"

LanesLayout::LanesLayout(mixer::Mixer& m, juce::ScrollBar& bar) : mixer(m), horizontal(bar)
{
    mixer.addListener(this);
    horizontal.addListener(this);
}

LanesLayout::~LanesLayout()
{
    horizontal.removeListener(this);
    mixer.removeListener(this);
}

int LanesLayout::getScrollOffset() const
{
    return static_cast<int>(horizontal.getCurrentRangeStart());
}

int LanesLayout::getLeft(const mixer::Track* track) const
{
    int x = 0;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
    {
        auto* t = mixer.getTrack(i);
        // With widths 100, 80 and 120 and a scroll offset of 30, the third track starts at 180 -
        // 30 = 150.
        if (t == track)
            return x - getScrollOffset();
        x += t->getWidth();
    }
    return 0;
}

int LanesLayout::getRight(const mixer::Track* track) const
{
    // The width is read only for a track the mixer holds; for another pointer both edges are 0.
    return getLeft(track) + (mixer.indexOfTrack(track) >= 0 ? track->getWidth() : 0);
}

int LanesLayout::getTotalWidth() const
{
    int total = 0;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
        total += mixer.getTrack(i)->getWidth();
    return total;
}
