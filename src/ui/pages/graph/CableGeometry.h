#pragma once

#include "patch/cables/CableConfig.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/** How a cable's route becomes what the cable layer draws and hit-tests. Plain functions. */
namespace rack::cable
{

using Points = std::vector<juce::Point<int>>;

/**
    The route in canvas coordinates between two anchors. A cable whose end box is
    not on the canvas has no anchor there: its route is empty, so it is neither
    drawn nor counted in the scrollable area.
*/
Points route(const patch::CableConfig& config, std::optional<juce::Point<int>> outletAnchor,
             std::optional<juce::Point<int>> inletAnchor);

/**
    The points the drawn path runs through: every inner corner is replaced by the
    two points at min(half the segment, 10) before and after it. Coincident points
    give the corner itself.
*/
std::vector<juce::Point<float>> cornerPoints(const Points& route);

/** The centre line: straight pieces, each corner a quadratic curve with the corner as control point. */
juce::Path makePath(const Points& route);

/** The stroke colour of an unselected cable. */
juce::Colour colourFor(int kind, bool inletFlag, bool faded);

const juce::Colour selectedUnder{0xff101010};
const juce::Colour selectedOver{0xffff7043};
constexpr float selectedUnderWidth = 3.0f;
constexpr float strokeWidth = 2.0f;

/** Whether a segment of the route has an end inside `area` (half-open) or crosses one of its edges. */
bool routeMeetsRect(const Points& route, juce::Rectangle<int> area);

/** The inner route points (never the ends at the pins) inside `area` grown by 2. */
std::vector<int> nodesInRect(const Points& route, juce::Rectangle<int> area);

/** The bounding box of the route points; empty for a route of fewer than two points. */
juce::Rectangle<int> routeBounds(const Points& route);

} // namespace rack::cable
