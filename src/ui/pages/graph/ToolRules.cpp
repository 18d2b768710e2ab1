/*
 * Plain functions without state that decide what a pointer gesture on the canvas does. A press
 * picks a tool with chooseTool(), and toolAfterDrag() may swap it once the pointer has moved far
 * enough. Hit testing and resizing share one numbering: the handle found by findModuleAt() means
 * the same edge or corner as the mode of dragBounds(), with 0 for the body and for moving.
 */
#include "ui/pages/graph/ToolRules.h"

#include "foundation/text/NumericHelpers.h"
#include "ui/pages/graph/RackGeometry.h"
#include "ui/sheets/modules/GeneralRows.h"

namespace rack::tools
{

// Handles 1 to 3 run along the top, 4 and 5 sit at the left and right, 6 to 8 run along the
// bottom. The frame (0, 0, 112, 42) puts handle 4 at (2, 17) and handle 5 at (102, 17).
std::map<int, juce::Rectangle<int>> makeResizeHandles(juce::Rectangle<int> frame, bool horizontalOnly)
{
    std::map<int, juce::Rectangle<int>> handles;
    const auto inner = frame.reduced(2);
    const int right = frame.getRight() - 2, bottom = frame.getBottom() - 2;
    // The 12 is the inset of 2 on both sides plus the 8 px square, which centres the handle.
    const int midX = inner.getX() + (frame.getWidth() - 12) / 2;
    const int midY = inner.getY() + (frame.getHeight() - 12) / 2;
    auto square = [](int x, int y) { return juce::Rectangle<int>(x, y, 8, 8); };

    // A frame of 14 px or less in either direction has no room for handles between the corners. It
    // gets the corners alone, or none at all when only the width may change.
    const bool roomy = frame.getWidth() - 4 > 10 && frame.getHeight() - 4 > 10;
    if (roomy)
    {
        handles[4] = square(inner.getX(), midY);
        handles[5] = square(right - 8, midY);
        if (horizontalOnly)
            return handles;
        handles[2] = square(midX, inner.getY());
        handles[7] = square(midX, bottom - 8);
    }
    else if (horizontalOnly)
        return handles;

    handles[1] = square(inner.getX(), inner.getY());
    handles[3] = square(right - 8, inner.getY());
    handles[6] = square(inner.getX(), bottom - 8);
    handles[8] = square(right - 8, bottom - 8);
    return handles;
}

juce::Rectangle<int> handleFrameOf(juce::Rectangle<int> canvasBox)
{
    return repaintAreaAround(canvasBox);
}

// Two passes, so a handle of a selected box wins even where another box's body lies over it. Both
// run backwards because the last box is on top. A miss, or an empty list, returns no id and handle
// 0.
ModuleHit findModuleAt(const std::vector<BoxEntry>& boxes, juce::Point<int> point)
{
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
    {
        if (!it->selected)
            continue;
        for (const auto& [number, square] :
             makeResizeHandles(handleFrameOf(toCanvas(it->area)), it->horizontalOnly))
            if (square.contains(point))
                return {it->id, number};
    }
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (toCanvas(it->area).contains(point))
            return {it->id, 0};
    return {};
}

int snapNode(int value, const std::set<int>& targets, int anchor, bool snapToGrid)
{
    if (targets.count(value) != 0)
        return value;
    // Looks only at targets from value - 6 to value + 6. The set is ascending and the comparison
    // strict, so the lower target wins a tie: 100 between 96 and 104 gives 96.
    std::optional<int> best;
    for (auto it = targets.lower_bound(value - 6); it != targets.end() && *it <= value + 6; ++it)
        if (!best.has_value() || std::abs(*it - value) < std::abs(*best - value))
            best = *it;
    if (best.has_value())
        return *best;
    if (!snapToGrid)
        return value;
    // The grid is shifted to pass through the anchor. With anchor 13 the offset is 3, and 49
    // becomes 3 + 10 * 4 = 43, as the integer division drops the rest.
    const int g = anchor % gridSize;
    return g + gridSize * ((value - g) / gridSize);
}

Limits limitsFor(const RackSettings& settings, int kindFlags)
{
    // Index 2 is the width and 3 the height. The values fill Limits by position, so its field
    // order must stay as it is.
    const GraphBoundsLimits limits(settings, kindFlags);
    return {limits.getMinimum(2), limits.getMaximum(2), limits.getMinimum(3), limits.getMaximum(3)};
}

juce::Rectangle<int> dragBounds(juce::Rectangle<int> start, int dx, int dy, int mode, const Limits& limits,
                                bool snapToGrid)
{
    const int x = start.getX(), y = start.getY(), w = start.getWidth(), h = start.getHeight();
    const int right = x + w, bottom = y + h;
    int nx = x, ny = y, nw = w, nh = h;

    // A move snaps the resulting position, not the offset, and ignores the size limits. Resizing
    // doesn't use the grid.
    if (mode == 0)
    {
        nx = x + dx;
        ny = y + dy;
        if (snapToGrid)
        {
            nx = roundToMultiple(nx, gridSize);
            ny = roundToMultiple(ny, gridSize);
        }
        return {nx, ny, nw, nh};
    }

    // Each block below moves one edge and holds the opposite one still; a corner mode enters two
    // of them. The edge is clamped, not the size, so the box can't creep once it reaches a limit.
    // With both height limits at 30, a box at y 100 stays there for any dy.
    if (mode == 1 || mode == 2 || mode == 3)
    {
        ny = y + dy < bottom - limits.maxHeight ? bottom - limits.maxHeight
                                                : juce::jmin(y + dy, bottom - limits.minHeight);
        nh = juce::jmax(0, bottom - ny);
    }
    if (mode == 6 || mode == 7 || mode == 8)
    {
        int newBottom = y + h + dy;
        newBottom = newBottom < y + limits.minHeight ? y + limits.minHeight
                                                     : juce::jmin(newBottom, y + limits.maxHeight);
        nh = newBottom - y;
    }
    // Dragging the left edge of a box at x 100, width 50, by 60 with a minimum width of 10 stops
    // at x 140, leaving width 10.
    if (mode == 1 || mode == 4 || mode == 6)
    {
        nx = x + dx < right - limits.maxWidth ? right - limits.maxWidth
                                              : juce::jmin(x + dx, right - limits.minWidth);
        nw = juce::jmax(0, right - nx);
    }
    if (mode == 3 || mode == 5 || mode == 8)
    {
        int newRight = x + w + dx;
        newRight =
            newRight < x + limits.minWidth ? x + limits.minWidth : juce::jmin(newRight, x + limits.maxWidth);
        nw = newRight - x;
    }
    return {nx, ny, nw, nh};
}

// The order of the tests is the priority: Alt or the middle button drags the canvas whatever lies
// below. A right press outside edit mode 1 opens no menu and falls through to selector or hover.
ToolKind chooseTool(const Press& press)
{
    if (press.alt || press.middle)
        return ToolKind::dragCanvas;
    if (press.onArgument && press.left)
        return ToolKind::argument;
    if (press.right && press.editMode == 1)
        return press.onModule ? ToolKind::moduleMenu : ToolKind::graphMenu;
    if (press.onModule)
        return ToolKind::selector;
    return ToolKind::hover;
}

ToolKind toolAfterDrag(ToolKind active, int distance, int editMode)
{
    // Under 5 pixels the gesture still counts as a click, so a small jitter neither moves a box
    // nor starts a lasso.
    if (distance < 5)
        return active;
    switch (active)
    {
    case ToolKind::hover:
    case ToolKind::argument:
        return ToolKind::lasso;
    case ToolKind::selector:
        // Boxes move only in edit mode 1; otherwise the selector stays active.
        return editMode == 1 ? ToolKind::mover : active;
    default:
        return active;
    }
}

LassoMode lassoModeFor(bool shift, bool ctrl)
{
    // Shift wins when both keys are down.
    if (shift)
        return LassoMode::add;
    return ctrl ? LassoMode::remove : LassoMode::replace;
}

juce::Rectangle<int> lassoRect(juce::Point<int> anchor, juce::Point<int> pointer)
{
    // Works for a drag in any direction: anchor (50, 40) and pointer (20, 60) give (20, 40, 30,
    // 20).
    return {juce::jmin(anchor.x, pointer.x), juce::jmin(anchor.y, pointer.y), std::abs(anchor.x - pointer.x),
            std::abs(anchor.y - pointer.y)};
}

juce::Point<int> moverOffset(juce::Point<int> dragDistance, juce::Point<int> scrolled, double zoom,
                             bool snapToGrid)
{
    // Scrolling is divided by the zoom before it is added, so 30 scrolled at zoom 2 counts as 15.
    // The zoom must not be 0.
    int dx = dragDistance.x + (int)(scrolled.x / zoom);
    int dy = dragDistance.y + (int)(scrolled.y / zoom);
    // Snaps the offset, so a box that starts off the grid keeps its distance from it.
    if (snapToGrid)
    {
        dx = roundToMultiple(dx, gridSize);
        dy = roundToMultiple(dy, gridSize);
    }
    return {dx, dy};
}

juce::String labelText(const juce::String& text)
{
    return text.length() >= 64 ? text.substring(0, 64) + "..." : text;
}

int levelToShow(int layer, bool layerIsMacroOfPatch)
{
    return layer != 0 && layerIsMacroOfPatch ? layer : 0;
}

} // namespace rack::tools
