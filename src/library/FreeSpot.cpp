/*
 * Finds room for a rectangle by sliding a padded box past whatever it hits until a whole scan of
 * the level meets no obstacle. The two public searches share findFreeSpot and differ only in the
 * Surface, which selects the obstacles and the direction of the moves. The padding of 10 on each
 * side is added before the search and taken off the result. Nothing is placed or moved in the
 * patch here.
 */
#include "library/FreeSpot.h"

#include "patch/operators/Operator.h"
#include "patch/operators/OperatorList.h"
#include "patch/Patch.h"
#include "values/attributes/AreaAttribute.h"

#include <optional>

namespace module
{
namespace
{

// 41 becomes 50 and 40 stays. A negative edge can go further, as -15 becomes 0, but the result is
// never below the edge, which the search relies on.
int roundUpToTen(int edge)
{
    // C's truncating remainder: a positive edge goes up to the next multiple of 10.
    return edge % 10 == 0 ? edge : edge - edge % 10 + 10;
}

enum class Surface
{
    graph,
    panel
};

// An empty answer means the module is not in the way on that surface.
std::optional<juce::Rectangle<int>> obstacleOf(Operator& op, Surface surface)
{
    if (surface == Surface::graph)
    {
        if (auto* bounds = op.getGraphBounds())
            return bounds->getBounds();
        return std::nullopt;
    }

    if (!op.isShownOnPanel())
        return std::nullopt;

    if (auto* bounds = op.getPanelBounds())
        return bounds->getBounds();

    return std::nullopt;
}

juce::Rectangle<int> findFreeSpot(Patch& patch, int parentId, juce::Rectangle<int> wanted, Surface surface)
{
    // With (0, 0, 100, 50) wanted, the box is 120 by 70 at (-10, -10). An obstacle at (50, 0, 80,
    // 40) hits it, left becomes 130, and the answer is x 140, y 0, which leaves a gap of 10.
    const int width = juce::jmax(0, wanted.getWidth() + 20);
    const int height = juce::jmax(0, wanted.getHeight() + 20);
    int left = wanted.getX() - 10;
    int top = wanted.getY() - 10;

    auto& level = patch.getOperatorsIn(parentId);
    bool moved = true;

    // Every move goes strictly past one of finitely many obstacles, so the scan ends.
    while (moved)
    {
        moved = false;

        // Stops at the first hit and starts over from the first module, because the new place may
        // collide with one already passed.
        for (int i = 0; i < level.size() && !moved; ++i)
        {
            const auto obstacle = obstacleOf(*level.get(i), surface);
            if (!obstacle.has_value())
                continue;

            const auto o = *obstacle;
            // The strict comparisons let edges touch, so a box moved exactly to an obstacle's edge
            // no longer hits it. Empty obstacles, or an empty box, collide with nothing.
            const bool collides = o.getWidth() > 0 && o.getHeight() > 0 && width > 0 && height > 0 &&
                                  o.getRight() > left && o.getX() < left + width && o.getBottom() > top &&
                                  o.getY() < top + height;

            if (!collides)
                continue;

            if (surface == Surface::graph)
                left = roundUpToTen(o.getRight());
            else
                top = roundUpToTen(o.getBottom());

            moved = true;
        }
    }

    return {left + 10, top + 10, juce::jmax(0, width - 20), juce::jmax(0, height - 20)};
}

} // namespace

juce::Rectangle<int> findFreeGraphSpot(Patch& patch, int parentId, juce::Rectangle<int> wanted)
{
    return findFreeSpot(patch, parentId, wanted, Surface::graph);
}

juce::Rectangle<int> findFreePanelSpot(Patch& patch, int parentId, juce::Rectangle<int> wanted)
{
    return findFreeSpot(patch, parentId, wanted, Surface::panel);
}

bool isShownOnPanelThroughMacros(Operator* op)
{
    // Null never enters the loop and so gives true.
    for (auto* level = op; level != nullptr; level = level->getParent())
        if (!level->isShownOnPanel())
            return false;

    return true;
}

} // namespace module
