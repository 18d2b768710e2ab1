/*
 * Draws a progress value as a pill: setProgress stores it, and paint turns it into pixels through
 * filledWidth.
 */
#include "widgets/controls/ProgressBar.h"

namespace components
{

void ProgressBar::setProgress(double newProgress)
{
    if (newProgress == progress)
        return;

    progress = newProgress;
    repaint();
}

int ProgressBar::filledWidth(int width, double progressToShow)
{
    // Truncated to whole pixels: width 50 at 0.33 gives 16.5, so 16. A negative product becomes 0.
    return std::max(0, static_cast<int>(width * progressToShow));
}

void ProgressBar::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto radius = bounds.getHeight() / 2.0f;

    g.setColour(juce::Colour(0xff101010));
    g.fillRoundedRectangle(bounds, radius);

    g.setColour(juce::Colour(0xffffb86c));
    g.fillRoundedRectangle(bounds.withWidth(static_cast<float>(filledWidth(getWidth(), progress))), radius);
}

} // namespace components
