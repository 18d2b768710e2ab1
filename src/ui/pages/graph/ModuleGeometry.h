#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/**
    Geometry and colours of a module box (box coordinates: (0, 0) is its top left)
    and of its pins, which the cable layer, the tools and the labels share.
*/
namespace rack::module
{

constexpr int pinWidth = 10;
constexpr int pinHeight = 5;
constexpr int railHeight = 5;
/** Where a box's icon is fitted. */
const juce::Rectangle<float> iconArea{4.0f, 7.0f, 16.0f, 16.0f};

/** Left x of pin `index` of `count` on an edge of a box `width` wide; pins may overlap on narrow boxes. */
int pinLeft(int index, int count, int width);

/** A pin's centre, the cable anchor, for a box at `bounds` (any coordinates). */
juce::Point<int> inletCentre(juce::Rectangle<int> bounds, int index, int count);
juce::Point<int> outletCentre(juce::Rectangle<int> bounds, int index, int count);

/** The argument panel above a box at `bounds` (canvas coordinates) with `inlets` inlets; none without inlets.
 */
std::optional<juce::Rectangle<int>> argPanelBounds(juce::Rectangle<int> bounds, int inlets);

juce::Rectangle<int> topRail(int width, int height);
juce::Rectangle<int> bottomRail(int width, int height);
/** The body between the rails; height 0 on a box under 10 high. */
juce::Rectangle<int> body(int width, int height);
/** Where an embedded control sits: inset 5 at top and bottom when framed. */
juce::Rectangle<int> embeddedControlBounds(int width, int height, bool framed);
/** The area a name or display-text change repaints. */
juce::Rectangle<int> titleRepaintArea(int width, int height);

juce::Colour bodyColour(int boxStyle);
juce::Colour railColour(int boxStyle);
juce::Colour inletColour(int pinType, bool active);
juce::Colour outletColour(int pinType);
/** Title text colour; `pill` is the step sequencer's colour behind the name, when there is one. */
juce::Colour titleColour(int boxStyle, std::optional<juce::Colour> pill);

const juce::Colour badgeText{0xffe0e0e0};
const juce::Colour badgeBackground{0xff3493ec};

/** The order badge's top left in a box of the given size for a label of the given size. */
juce::Point<int> badgePosition(int width, int height, float labelWidth, float labelHeight);

/**
    Which pin lies under `point`: the nearest centre whose truncated distance is
    below the tolerance, the first found among equals. `centreOf (i)` gives the
    centre of pin i of `count`, in the point's coordinates; nothing is allocated.
*/
template <typename CentreOf>
std::optional<size_t> findPinNear(int count, CentreOf&& centreOf, juce::Point<int> point, float tolerance)
{
    std::optional<size_t> found;
    int best = (int)tolerance;
    for (int i = 0; i < count; ++i)
    {
        const int distance = (int)point.toDouble().getDistanceFrom(centreOf(i).toDouble());
        if (distance < best)
        {
            best = distance;
            found = (size_t)i;
        }
    }
    return found;
}

std::optional<size_t> findPinNear(const std::vector<juce::Point<int>>& centres, juce::Point<int> point,
                                  float tolerance);

} // namespace rack::module
