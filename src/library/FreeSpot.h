#pragma once

#include <juce_graphics/juce_graphics.h>

class Operator;
class Patch;

namespace module
{

/**
    Where a new rectangle of the wanted size fits among the modules of one level
    (parentId 0: the top level) with a margin of 10 around it, starting at the
    wanted position. In the graph every module is an obstacle and the spot moves
    right past it; on the panel only modules shown there count and the spot
    moves down. Edges are rounded up to multiples of 10. Message thread.
*/
juce::Rectangle<int> findFreeGraphSpot(Patch& patch, int parentId, juce::Rectangle<int> wanted);
juce::Rectangle<int> findFreePanelSpot(Patch& patch, int parentId, juce::Rectangle<int> wanted);

/** True when the module and every macro around it show on the panel; true for null. */
bool isShownOnPanelThroughMacros(Operator* op);

} // namespace module
