/*
 * Paints an owned drawable scaled to its component, and plain separators.
 */
#include "widgets/gfx/SvgComp.h"

#include "foundation/text/NumericHelpers.h"

namespace mivo
{

SvgComp::SvgComp(std::unique_ptr<juce::Drawable> drawableToOwn) : drawable(std::move(drawableToOwn)) {}

// Bounds of 20 by 10 give 0.5. A missing drawable or zero width gives 0, which avoids the
// division.
float SvgComp::getAspectRatio() const
{
    if (drawable == nullptr)
        return 0.0f;

    const auto bounds = drawable->getDrawableBounds();
    return bounds.getWidth() > 0.0f ? bounds.getHeight() / bounds.getWidth() : 0.0f;
}

void SvgComp::paint(juce::Graphics& g)
{
    if (drawable == nullptr)
        return;

    const auto area = fitRectangle(drawable->getDrawableBounds(), getLocalBounds().toFloat(), 4);
    // The area is already fitted, so stretching merely fills it.
    drawable->drawWithin(g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
}

} // namespace mivo

void SeperatorComp::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0x80808080));
}
