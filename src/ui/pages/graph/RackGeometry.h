#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

/**
    Canvas geometry of the graph: the canvas is 80000 by 80000 pixels and canvas
    coordinates are patch coordinates plus 40000 on each axis. Plain functions.
*/
namespace rack
{

constexpr int canvasSize = 80000;
constexpr int canvasOffset = 40000;
constexpr int gridSize = 10;
/** Selection outlines and handles reach this far beyond a box, so repaints cover it. */
constexpr int repaintMargin = 6;

juce::Point<int> toCanvas(juce::Point<int> patchPoint);
juce::Rectangle<int> toCanvas(juce::Rectangle<int> patchArea);
juce::Point<int> toPatch(juce::Point<int> canvasPoint);

/**
    The box of a stored "graphBounds" rectangle, in canvas coordinates. A document
    may hold anything: the position is limited to -20000..20000 and the size to
    0..4000, so no box leaves the canvas or grows it without bound.
*/
juce::Rectangle<int> boxBoundsFor(juce::Rectangle<int> graphBounds);

/** The area repainted around a box: grown by the margin, width and height never below 0. */
juce::Rectangle<int> repaintAreaAround(juce::Rectangle<int> bounds);

/**
    The scrollable region (canvas coordinates) for content bounds seen through a
    viewport of the given visible size at the given zoom: at least one screen from
    the patch origin, grown to whatever the content covers.
*/
juce::Rectangle<int> scrollRegion(juce::Rectangle<int> content, int visibleWidth, int visibleHeight,
                                  double zoom);

/** Where new modules go after boxes covering `created` (canvas coordinates) were added. */
juce::Point<int> insertPointBelow(juce::Rectangle<int> created, bool snapToGrid);

/** The insert point after a level change or a new document: patch position (10, 20). */
juce::Point<int> defaultInsertPoint();

/** A canvas rectangle in the viewport's view coordinates: left and top floored, right and bottom ceiled. */
juce::Rectangle<int> mapToView(juce::Rectangle<int> canvasArea, juce::Point<int> regionOrigin, double zoom);

/** The view position that brings `mapped` into `view` with the least scrolling on each axis. */
juce::Point<int> viewPositionShowing(juce::Rectangle<int> mapped, juce::Rectangle<int> view);

/** None when `mapped` lies wholly inside `view`; otherwise the view position that centres it. */
std::optional<juce::Point<int>> viewPositionCentring(juce::Rectangle<int> mapped, juce::Rectangle<int> view);

/** The grid lines (every 50 pixels) that a paint of `clip` draws, in one list of pieces that never
    overlap: vertical lines whole, horizontal ones cut where they cross them. */
juce::RectangleList<float> gridLines(juce::Rectangle<int> clip);

/** The zoom after one Alt-wheel step: up 0.1 when deltaY < 0 equals reversed, else down; held at 0.2..4.0. */
double zoomAfterWheel(double zoom, float deltaY, bool reversed);

/**
    The view position after a zoom from z0 to z1 that keeps the canvas point under
    the pointer in place; (lx, ly) is the pointer's distance from the region's top left.
*/
juce::Point<int> viewPositionAfterZoom(juce::Point<int> view, juce::Point<int> pointerInRegion, double z0,
                                       double z1);

/** The pointer's distance from the scrollable region's top left, for a zoom about it. */
juce::Point<int> pointerInRegion(juce::Point<int> canvasPointer, juce::Rectangle<int> content);

/** The view position of a pan: the start position moved against the drag, kept inside the content. */
juce::Point<int> panViewPosition(juce::Point<int> start, juce::Point<int> dragDistance, double zoom,
                                 juce::Point<int> contentSize, juce::Point<int> viewSize);

} // namespace rack
