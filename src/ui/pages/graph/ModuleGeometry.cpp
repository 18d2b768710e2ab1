/*
 * Computes where the parts of a module box lie and which colours they take, as pure functions of
 * sizes, indexes and style numbers. Pin centres and the argument panel build on the same pin
 * spacing, so a change to pinLeft moves the cable anchors as well.
 */
#include "ui/pages/graph/ModuleGeometry.h"

#include "widgets/lookandfeel/Theme.h"

#include <cmath>

namespace rack::module
{

// Spreads pins so that the first touches the left edge and the last the right. With width 100 and
// 3 pins the pitch is 70 / 2 + 10 = 45, giving 0, 45 and 90. At width 20 it is 5, less than a
// pin's width, so pins overlap.
int pinLeft(int index, int count, int width)
{
    if (count <= 1)
        return 0;
    const double pitch = (double)(width - pinWidth * count) / (count - 1) + pinWidth;
    // Truncating the product instead of the pitch keeps the rounding from growing with the index.
    return (int)(index * pitch);
}

juce::Point<int> inletCentre(juce::Rectangle<int> bounds, int index, int count)
{
    // 2 is the middle row of a pin 5 high; the outlet's 3 up from the bottom is the matching row
    // there.
    return {bounds.getX() + pinLeft(index, count, bounds.getWidth()) + pinWidth / 2, bounds.getY() + 2};
}

juce::Point<int> outletCentre(juce::Rectangle<int> bounds, int index, int count)
{
    return {bounds.getX() + pinLeft(index, count, bounds.getWidth()) + pinWidth / 2, bounds.getBottom() - 3};
}

std::optional<juce::Rectangle<int>> argPanelBounds(juce::Rectangle<int> bounds, int inlets)
{
    if (inlets <= 0)
        return std::nullopt;
    // A single inlet has no gap to measure, and the formula below would divide by zero.
    if (inlets == 1)
        return juce::Rectangle<int>(bounds.getX() - 20, bounds.getY() - 20, 50, 20);

    // Half the gap between neighbouring pins is added on each side. Width 100 with 3 inlets gives
    // 70 / 4 = 17.5, rounded up to 18, so the panel is 136 wide. On a box too narrow for its pins
    // the value is negative and the panel shrinks.
    const float spread = (float)(bounds.getWidth() - pinWidth * inlets) / (float)(2 * (inlets - 1));
    const int e = (int)std::ceil(spread);
    return juce::Rectangle<int>(bounds.getX() - e, bounds.getY() - 20, bounds.getWidth() + 2 * e, 20);
}

juce::Rectangle<int> topRail(int width, int height)
{
    return {0, 0, width, juce::jmin(railHeight, height)};
}

juce::Rectangle<int> bottomRail(int width, int height)
{
    const int rail = juce::jmin(railHeight, height);
    return {0, height - rail, width, rail};
}

juce::Rectangle<int> body(int width, int height)
{
    return {0, railHeight, width, juce::jmax(0, height - 2 * railHeight)};
}

juce::Rectangle<int> embeddedControlBounds(int width, int height, bool framed)
{
    juce::Rectangle<int> area(0, 0, width, height);
    if (!framed)
        return area;
    area.removeFromTop(juce::jmin(railHeight, area.getHeight()));
    // The height is read again after the top cut: a box 7 high loses 5, then the remaining 2, and
    // ends at 0.
    area.removeFromBottom(juce::jmin(railHeight, area.getHeight()));
    return area;
}

juce::Rectangle<int> titleRepaintArea(int width, int height)
{
    return body(width, height);
}

juce::Colour bodyColour(int boxStyle)
{
    return juce::Colour(boxStyle == 2 ? 0xff3a5472 : 0xffa0a0a0);
}

juce::Colour railColour(int boxStyle)
{
    switch (boxStyle)
    {
    case 1:
        return juce::Colour(0xffc0c0c0);
    case 2:
        return juce::Colour(0xff4a6482);
    default:
        return juce::Colour(0xff808080);
    }
}

juce::Colour inletColour(int pinType, bool active)
{
    // Types 1 and 2 have fixed colours; active matters only for the rest.
    switch (pinType)
    {
    case 1:
        return juce::Colour(0xff84b5e8);
    case 2:
        return juce::Colour(0xffe74c3c);
    default:
        return juce::Colour(active ? 0xff8bb664 : 0xff181818);
    }
}

juce::Colour outletColour(int pinType)
{
    switch (pinType)
    {
    case 1:
        return juce::Colour(0xff84b5e8);
    case 2:
        return juce::Colour(0xffe74c3c);
    default:
        return juce::Colour(0xff181818);
    }
}

juce::Colour titleColour(int boxStyle, std::optional<juce::Colour> pill)
{
    // Style 2 is decided first, so a pill has no effect on it. Otherwise only a dark pill asks for
    // light text.
    if (boxStyle == 2)
        return juce::Colours::white;
    if (pill.has_value() && !Theme::isLight(*pill))
        return juce::Colour(0xfff4f4f2);
    return juce::Colour(0xff1b1b1b);
}

juce::Point<int> badgePosition(int width, int height, float labelWidth, float labelHeight)
{
    // Leaves 6 pixels to the right of the truncated label width and centres the label vertically.
    return {width - (int)labelWidth - 6, (int)((height - labelHeight) * 0.5f)};
}

std::optional<size_t> findPinNear(const std::vector<juce::Point<int>>& centres, juce::Point<int> point,
                                  float tolerance)
{
    // The lambda holds the vector by reference, which is enough because it is used only during
    // this call.
    return findPinNear((int)centres.size(), [&centres](int i) { return centres[(size_t)i]; }, point,
                       tolerance);
}

} // namespace rack::module
