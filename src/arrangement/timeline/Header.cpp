/*
 * Paints a row for each lane and turns mouse and key input on the rows into selection, resizing
 * and deletion. Lane positions become component positions by adding the clip area's top and
 * subtracting the scroll bar's start, and painting and hit tests have to agree on this. A press
 * collects the lanes to resize with their heights, drags apply to that list and the release
 * empties it. A second list holds the curves being listened to; it is rebuilt when the curves or
 * lanes broadcast.
 */
#include "arrangement/timeline/Header.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/timeline/Body.h"
#include "arrangement/timeline/ClipArea.h"
#include "core/PluginCore.h"
#include "core/document/ModifiedFlag.h"
#include "editor/window/UIEditor.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "widgets/lookandfeel/Theme.h"

Header::Header(Body& b, ArrangeFrame::Operations& o) : body(b), operations(o)
{
    setWantsKeyboardFocus(true);
    body.getLanes().Broadcaster::addListener(this);
    body.getLaneSelection().addListener(this);
    body.getEditor().getAutomationCurves().addListener(this);
    body.getEditor().getAutomationCurves().getDisposer().addListener(this);
    body.getScrollBar().addListener(this);
    operations.addListener(this);
    watchCurves();
}

// Undoes each registration of the constructor, since the sources outlive this component and would
// otherwise call into it after its end.
Header::~Header()
{
    operations.removeListener(this);
    unwatchCurves();
    body.getEditor().getAutomationCurves().getDisposer().removeListener(this);
    body.getScrollBar().removeListener(this);
    body.getEditor().getAutomationCurves().removeListener(this);
    body.getLaneSelection().removeListener(this);
    body.getLanes().Broadcaster::removeListener(this);
}

void Header::watchCurves()
{
    // Starting from an empty list keeps a curve from being registered and listed twice when this
    // runs again.
    unwatchCurves();
    auto& curves = body.getEditor().getAutomationCurves();

    for (int i = 0; i < curves.getNumCurves(); ++i)
        if (auto* curve = curves.curveAt(i))
        {
            curve->Broadcaster::addListener(this);
            watched.push_back(curve);
        }
}

void Header::unwatchCurves()
{
    for (auto* curve : watched)
        curve->Broadcaster::removeListener(this);
    watched.clear();
}

// Takes the curve out of the list, because the next unwatchCurves would otherwise call through a
// pointer to a deleted object.
void Header::disposing(arrange::Curve* curve)
{
    auto found = std::find(watched.begin(), watched.end(), curve);
    if (found == watched.end())
        return;

    curve->Broadcaster::removeListener(this);
    watched.erase(found);
}

void Header::broadcasterChanged(Broadcaster& source)
{
    auto& curves = body.getEditor().getAutomationCurves();
    // The casts give the Broadcaster part of each object, which is what source refers to. A
    // broadcast from a watched curve, such as a new name, needs only the repaint.
    if (&source == static_cast<Broadcaster*>(&curves) ||
        &source == static_cast<Broadcaster*>(&body.getLanes()))
        watchCurves();
    repaint();
}

juce::String Header::laneName(const arrange::Lane& lane) const
{
    if (lane.getType() == arrange::Lane::automationLane)
        if (auto* curve = body.getEditor().getAutomationCurves().find(lane.getId()))
            return curve->getName();

    if (lane.getType() == arrange::Lane::sequencerLane)
        if (auto* op = body.getEditor().getPatch().findOperator(lane.getId()))
            return op->getName();

    // Reached for unknown lane types and for ids that find no curve or operator; id 7 then shows
    // as "Lane 7".
    return "Lane " + juce::String(lane.getId());
}

arrange::Lane* Header::laneAt(int y) const
{
    // With the clip area at y 30 and the view scrolled by 100, a y of 50 becomes 120 in lane
    // coordinates.
    const int inLanes = y - body.getClipArea().getY() + (int)body.getScrollBar().getCurrentRangeStart();
    return inLanes >= 0 ? body.getLanes().laneAt(inLanes) : nullptr;
}

arrange::Lane* Header::edgeAt(int y) const
{
    auto& lanes = body.getLanes();
    const int top = body.getClipArea().getY();
    const int s = (int)body.getScrollBar().getCurrentRangeStart();

    for (int i = 0; i < lanes.size(); ++i)
    {
        auto* lane = lanes.getLane(i);
        const auto bounds = lanes.getLaneBounds(lane);
        // A lane ending at 80, with the clip area at 30 and no scrolling, has its edge at 110 and
        // is caught from y 108 to 114.
        const int edge = top + (int)(bounds.top + bounds.height) - s;
        if (y >= edge - 2 && y <= edge + 4)
            return lane;
    }

    return nullptr;
}

void Header::mouseMove(const juce::MouseEvent& e)
{
    setMouseCursor(edgeAt(e.y) != nullptr ? juce::MouseCursor::UpDownResizeCursor
                                          : juce::MouseCursor::NormalCursor);
}

void Header::mouseDown(const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    resized.clear();
    heightsChanged = false;
    auto& selection = body.getLaneSelection();
    auto* edge = edgeAt(e.y);
    // The edge takes precedence over the row: just below it the pointer is already over the next
    // lane, but the lane above is the one to resize.
    auto* lane = edge != nullptr ? edge : laneAt(e.y);

    if (lane == nullptr)
    {
        selection.clear();
        return;
    }

    // A plain press on a lane that is already selected leaves the selection alone, so a group can
    // be resized by dragging one of its edges.
    if (e.mods.isCtrlDown())
        selection.toggle(lane);
    else if (!selection.isSelected(lane))
        selection.select(lane, !e.mods.isShiftDown());

    if (edge == nullptr)
        return;

    // Evaluated after the selection was updated, so a newly selected lane is included. Ctrl may
    // have just deselected the pressed lane, but it also makes every lane resize.
    const bool all = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();
    auto& lanes = body.getLanes();
    for (int i = 0; i < lanes.size(); ++i)
        if (all || selection.isSelected(lanes.getLane(i)))
            resized.emplace_back(lanes.getLane(i), lanes.getLane(i)->getHeight());
}

void Header::mouseDrag(const juce::MouseEvent& e)
{
    for (auto& [lane, height] : resized)
    {
        const auto before = lane->getHeight();
        // Works from the height at the press, so steps do not add up and a clamped lane follows
        // the mouse back: from 40, a drag of -30 gives 20 and one of -10 gives 30.
        lane->setHeight(height + e.getDistanceFromDragStartY());
        // Compares heights after clamping, so pushing against a limit is no change. Once set, the
        // flag stays set until the release, even if the height returns.
        heightsChanged = heightsChanged || lane->getHeight() != before;
    }
}

void Header::mouseUp(const juce::MouseEvent&)
{
    // Heights change without an undo record, but they are saved: closing should ask about them.
    if (heightsChanged)
        body.getEditor().getProcess().getModifiedFlag().set(true);
    resized.clear();
    heightsChanged = false;
}

bool Header::keyPressed(const juce::KeyPress& key)
{
    if (!body.getEditor().getShortcuts().matches("edit--delete", key))
        return false;

    const auto selected = body.getLaneSelection().getSelected();
    if (!selected.empty())
        operations.deleteLanes(selected);
    // The key counts as handled even when no lane is selected.
    return true;
}

void Header::revealLane(arrange::Lane* lane)
{
    if (lane == nullptr)
        return;

    auto& bar = body.getScrollBar();
    const auto bounds = body.getLanes().getLaneBounds(lane);
    const auto range = bar.getCurrentRange();

    // Scrolls only as far as needed. With 0 to 200 in view, a lane from 190 to 230 moves the start
    // to 30; a lane fully in view moves nothing.
    if (bounds.top < range.getStart())
        bar.setCurrentRangeStart(bounds.top);
    else if (bounds.top + bounds.height > range.getEnd())
        bar.setCurrentRangeStart(bounds.top + bounds.height - range.getLength());
}

void Header::paint(juce::Graphics& g)
{
    auto* theme = Theme::getInstance();
    g.fillAll(theme->getColour(3));

    auto& lanes = body.getLanes();
    const int top = body.getClipArea().getY();
    const int v = (int)body.getScrollBar().getCurrentRangeStart();
    g.setFont(FontHolder::getInstance()->getSemiboldFont().withHeight(fontSizeForStep(-1)));

    for (int i = 0; i < lanes.size(); ++i)
    {
        auto* lane = lanes.getLane(i);
        const auto bounds = lanes.getLaneBounds(lane);
        const juce::Rectangle<int> row(0, top + (int)bounds.top - v, getWidth(), (int)bounds.height);

        if (row.getBottom() < top || row.getY() > getHeight())
            continue;

        const bool selected = body.getLaneSelection().isSelected(lane);
        const auto fill = selected ? theme->getColour(5).darker(0.15f) : theme->getColour(5);
        g.setColour(fill);
        // The last pixel row stays unfilled, so the background shows as a line between lanes.
        g.fillRect(row.withTrimmedBottom(1));
        g.setColour(Theme::contrastingTextColour(fill));
        g.drawText(laneName(*lane), row.reduced(8, 0), juce::Justification::centredLeft, true);
    }
}
