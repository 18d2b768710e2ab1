/*
 * Turns mouse events into requested positions for a SplitterLayout. A press records the pointer
 * and the layout's actual position, each drag adds the travel since then, and the release ends the
 * press. The layout is changed before listeners hear of a drag, so they can lay out at once in the
 * callback.
 */
#include "widgets/layout/SplitterBar.h"

SplitterBar::SplitterBar(SplitterLayout& layoutToUse) : layout(&layoutToUse)
{
    pointer.reset();
    // The layout makes the bar overlap both neighbours by a few pixels, and it must stay above
    // them to receive the mouse there.
    setAlwaysOnTop(true);
    setMouseCursor(layout->isVertical() ? juce::MouseCursor::LeftRightResizeCursor
                                        : juce::MouseCursor::UpDownResizeCursor);
}

void SplitterBar::mouseDown(const juce::MouseEvent& e)
{
    pointerDown(e.source.getIndex(), e.getMouseDownPosition(), e.mods.isLeftButtonDown());
}

void SplitterBar::mouseDrag(const juce::MouseEvent& e)
{
    // Both positions are relative to where the bar is now, and the bar follows the drag: only their
    // difference is the pointer's travel since the press.
    pointerDrag(e.source.getIndex(), pressPoint + (e.getPosition() - e.getMouseDownPosition()),
                e.mods.isLeftButtonDown());
}

void SplitterBar::mouseUp(const juce::MouseEvent& e)
{
    pointerUp(e.source.getIndex(), e.mods.isLeftButtonDown());
}

void SplitterBar::pointerDown(int sourceIndex, juce::Point<int> position, bool leftButton)
{
    if (!pointer.beginPress(sourceIndex) || !leftButton)
        return;

    pressPoint = position;
    // Starts from the position in view, not the wanted one, which may be larger than the area
    // allows.
    positionAtPress = layout->getActualPosition();
    listeners.call([this](Listener& l) { l.splitterDragStarted(this); });
}

void SplitterBar::pointerDrag(int sourceIndex, juce::Point<int> position, bool leftButton)
{
    if (!pointer.isTracked(sourceIndex) || !leftButton)
        return;

    const auto travel = position - pressPoint;
    const int distance = layout->isVertical() ? travel.x : travel.y;
    // A part measured from the end grows as the pointer moves back. From 200, a travel of +30 asks
    // for 230, or 170 when from the end.
    const int requested = layout->isFromEnd() ? positionAtPress - distance : positionAtPress + distance;
    layout->setWantedFromRequest(requested);
    // Listeners get the raw request, so they can see a drag that goes below the minimum.
    listeners.call([this, requested](Listener& l) { l.splitterDragged(this, requested); });
}

void SplitterBar::pointerUp(int sourceIndex, bool leftButton)
{
    if (!pointer.endPress(sourceIndex))
        return;

    if (leftButton)
        listeners.call([this](Listener& l) { l.splitterDragEnded(this); });
}
