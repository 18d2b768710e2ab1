/*
 * Draws dashed frames and scaled rectangles. Each rectangle passes through scaledPixelRectangle,
 * so a caller can ask for exactly the pixels that fillScaledRectangles would paint.
 */
#include "widgets/gfx/ScaledDrawing.h"

#include <cmath>
#include <optional>

namespace
{
std::optional<int> roundFinite(float value)
{
    // Beyond the int range the cast would be undefined: treated as not drawable too.
    if (!std::isfinite(value) || std::abs(value) > 1.0e9f)
        return {};

    return static_cast<int>(std::round(value));
}
} // namespace

void drawDashedFrame(juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour(juce::Colour(0xff101010));
    g.drawRect(area, 1);

    juce::Path outline;
    outline.addRectangle(area.toFloat());
    juce::Path dashed;
    // Dash and gap lengths in pixels; the 2 below is the length of this array. The dark frame
    // shows through the gaps.
    const float dashes[] = {3.0f, 7.0f};
    juce::PathStrokeType(1.0f).createDashedStroke(dashed, outline, dashes, 2);
    g.setColour(juce::Colour(0xfffdfdfd));
    g.fillPath(dashed);
}

juce::Rectangle<int> scaledPixelRectangle(juce::Rectangle<float> r, juce::Point<int> origin, float xScale,
                                          float yScale)
{
    const auto x = roundFinite(r.getX() * xScale);
    const auto y = roundFinite(r.getY() * yScale);
    const auto w = roundFinite(r.getWidth() * xScale);
    const auto h = roundFinite(r.getHeight() * yScale);

    // One unusable coordinate drops the whole rectangle.
    if (!x || !y || !w || !h)
        return {};

    // A width of 4 at scale 0.1 gives 0.4, rounds to 0 and becomes 1. Negative sizes stay
    // negative, count as empty and are not filled.
    return {origin.x + *x, origin.y + *y, *w == 0 ? 1 : *w, *h == 0 ? 1 : *h};
}

void fillScaledRectangles(juce::Graphics& g, const juce::Array<juce::Rectangle<float>>& rectangles,
                          juce::Point<int> origin, float xScale, float yScale)
{
    for (const auto& r : rectangles)
    {
        const auto pixels = scaledPixelRectangle(r, origin, xScale, yScale);

        if (!pixels.isEmpty())
            g.fillRect(pixels);
    }
}
