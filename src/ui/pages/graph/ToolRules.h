#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

class RackSettings;

/** The rules of the canvas's pointer tools, as plain functions over the model. */
namespace rack::tools
{

/** The frame the resize handles of a box (canvas coordinates) sit on: the box grown by the repaint margin,
    which the handles must not leave. */
juce::Rectangle<int> handleFrameOf(juce::Rectangle<int> canvasBox);

/** The 8 x 8 resize handles on `frame` (a box grown by 6), keyed by handle number 1..8. */
std::map<int, juce::Rectangle<int>> makeResizeHandles(juce::Rectangle<int> frame, bool horizontalOnly);

/** One operator of the shown level as the hit test sees it. */
struct BoxEntry
{
    int id = 0;
    juce::Rectangle<int> area; // "graphBounds", patch coordinates
    bool selected = false;
    bool horizontalOnly = true; // no embedded control: width only
};

struct ModuleHit
{
    std::optional<int> id;
    int handle = 0;
};

/**
    The box under a canvas point, `boxes` in the level's operator order (last on
    top): first the handles of selected boxes from the top down, then the bodies.
*/
ModuleHit findModuleAt(const std::vector<BoxEntry>& boxes, juce::Point<int> point);

struct Limits
{
    int minWidth = 10, maxWidth = 4000, minHeight = 30, maxHeight = 30;
};

/** The size limits of a box whose operator has the given kind bits, as its property sheet keeps them. */
Limits limitsFor(const RackSettings& settings, int kindFlags);

/** A box's bounds during a drag by (dx, dy) in resize mode `mode` (0 moves; 1..8 the handles). */
juce::Rectangle<int> dragBounds(juce::Rectangle<int> start, int dx, int dy, int mode, const Limits& limits,
                                bool snapToGrid);

enum class ToolKind
{
    hover = 0,
    selector = 1,
    mover = 2,
    lasso = 3,
    graphMenu = 4,
    moduleMenu = 5,
    dragCanvas = 6,
    argument = 8
};

struct Press
{
    bool alt = false, middle = false, left = false, right = false;
    bool onArgument = false, onModule = false;
    int editMode = 1;
};

/** The tool a press starts. */
ToolKind chooseTool(const Press& press);

/** The tool that takes over a gesture after a drag of `distance` pixels from the press. */
ToolKind toolAfterDrag(ToolKind active, int distance, int editMode);

enum class LassoMode
{
    replace,
    add,   // Shift
    remove // Ctrl
};

LassoMode lassoModeFor(bool shift, bool ctrl);

/** The selection a lasso makes from the snapshot at its start and what lies in the rubber band. */
template <typename T>
std::set<T> lassoSelection(LassoMode mode, const std::set<T>& snapshot, const std::set<T>& inside)
{
    switch (mode)
    {
    case LassoMode::add:
    {
        auto result = snapshot;
        result.insert(inside.begin(), inside.end());
        return result;
    }
    case LassoMode::remove:
    {
        auto result = snapshot;
        for (const auto& item : inside)
            result.erase(item);
        return result;
    }
    default:
        return inside;
    }
}

/** The rubber band from its anchor to the pointer. */
juce::Rectangle<int> lassoRect(juce::Point<int> anchor, juce::Point<int> pointer);

/** A drag offset as the mover applies it: scroll since the start added, snapped to the grid when asked. */
juce::Point<int> moverOffset(juce::Point<int> dragDistance, juce::Point<int> scrolled, double zoom,
                             bool snapToGrid);

/**
    One axis of a dragged node: a value on a snap target stays; else the nearest
    target within 6 pixels (the lower at equal distance); else, with the grid
    on, the grid of 10 through the anchor; else the value itself.
*/
int snapNode(int value, const std::set<int>& targets, int anchor, bool snapToGrid);

/** A label's shown text: 63 characters whole, from 64 on the first 64 and "...". */
juce::String labelText(const juce::String& text);

/**
    The level the canvas shows for a wanted "Layer": the layer when it names a
    macro of the patch, otherwise the root. A macro that left the patch (deleted,
    an undone add) must not leave the canvas on a level that no longer exists.
*/
int levelToShow(int layer, bool layerIsMacroOfPatch);

} // namespace rack::tools
