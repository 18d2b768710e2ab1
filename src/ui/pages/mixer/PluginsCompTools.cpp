/*
 * Turns presses, drags and releases over the row into selection changes, menus and plug-in moves.
 * The hover tool judges each press; one on a slot passes the gesture to the pre-drag tool, which
 * waits for either a release or enough movement, and movement passes it to the drag tool. Each
 * tool is given its data through begin() before it becomes the current one. A Ctrl press on
 * something already selected is settled on release, so the press alone does not deselect it. Since
 * tracks can vanish during a gesture, stored track pointers are checked against the mixer before
 * use.
 */
#include "ui/pages/mixer/PluginsCompTools.h"

#include "foundation/undo/ActionHandler.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/TrackListActions.h"
#include "ui/pages/mixer/LaneComponent.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/pages/mixer/MixerFrameCursor.h"
#include "ui/pages/mixer/PluginInstanceComponent.h"
#include "ui/pages/mixer/PluginsCompDropState.h"
#include "ui/pages/mixer/TrackEdits.h"
#include "widgets/layout/AutoScroller.h"

namespace
{
// An event's position is relative to the component it was sent to, while the lane and slot lookups
// expect row coordinates.
juce::Point<int> rowPosition(const juce::MouseEvent& e, juce::Component& row)
{
    return e.getEventRelativeTo(&row).getPosition();
}
} // namespace

//==============================================================================
void PluginsComp::HoverTool::mouseDown(const juce::MouseEvent& e)
{
    // A drag begun on an empty part of a lane makes mouseUp() return early with this still set, so
    // each press starts by clearing it.
    pendingTrack = nullptr;
    row.cursor.hide();
    const bool left = e.mods.isLeftButtonDown();
    const bool right = e.mods.isRightButtonDown();
    if (!left && !right)
        return;

    auto& selection = row.services.selection;
    const bool shift = e.mods.isShiftDown();
    const bool ctrl = e.mods.isCommandDown();
    const auto position = rowPosition(e, row);

    auto* lane = row.laneAt(position);
    if (lane == nullptr)
    {
        // A plain press beside the lanes clears the selection; with Shift or Ctrl it is kept.
        if (!shift && !ctrl)
            selection.clear();
        return;
    }
    auto& track = lane->getTrack();

    if (auto* slot = row.slotAt(position))
    {
        const int nodeId = slot->getNodeId();
        const bool selected = selection.isNodeSelected(nodeId);
        bool deselectOnRelease = false;
        if (right)
        {
            // Without a modifier, a slot already selected leaves the selection alone, so the menu
            // acts on all selected plug-ins. An unselected slot is selected first.
            if (shift || ctrl)
                selection.addNode(nodeId);
            else if (!selected)
                selection.selectNode(&track, nodeId);
            // The slot may be gone by the time an item is chosen, and the choice is then dropped.
            juce::Component::SafePointer<PluginInstanceComponent> held(slot);
            auto& owner = row;
            row.showMenu(row.makePluginMenu(), *slot,
                         [&owner, held](int result)
                         {
                             if (held != nullptr)
                                 owner.handlePluginMenuResult(result, *held);
                         });
        }
        else if (shift)
        {
            selection.addNode(nodeId);
        }
        else if (ctrl)
        {
            // Deselecting at once would take the pressed plug-in out of a Ctrl drag, which copies
            // the selection. It therefore waits for a release without a drag.
            if (!selected)
                selection.addNode(nodeId);
            else
                deselectOnRelease = true;
        }
        else if (!selected)
        {
            selection.selectNode(&track, nodeId);
        }
        // From here the rest of the gesture goes to the pre-drag tool, for the right button as
        // well.
        row.preDragTool->begin(*slot, track, deselectOnRelease);
        row.tool = row.preDragTool.get();
        return;
    }

    // The marker stays visible after the release, since mouseUp() does not hide it.
    row.cursor.show(*lane, row.findClickIndex(*lane, position.y));
    const bool trackSelected = selection.isTrackSelected(&track);
    // Same rule as for slots: a modifier extends, and a plain right press on a selected track
    // changes nothing.
    if (right)
    {
        if (shift || ctrl)
            selection.selectTrack(&track, false, true);
        else if (!trackSelected)
            selection.selectTrack(&track, true, true);
        juce::Component::SafePointer<LaneComponent> held(lane);
        auto& controller = row.controller;
        row.showMenu(row.makeLaneMenu(), *lane,
                     [held, &controller](int result)
                     {
                         if (held != nullptr)
                             handleLaneMenuResult(result, *held, controller);
                     });
        return;
    }
    // Only Ctrl without Shift toggles a selected track off, and not before the release. Other left
    // presses select the track below, with the second argument true only when no modifier is held.
    if (ctrl && !shift && trackSelected)
    {
        pendingTrack = &track;
        return;
    }
    selection.selectTrack(&track, !shift && !ctrl, true);
}

void PluginsComp::HoverTool::mouseUp(const juce::MouseEvent& e)
{
    // The row clears its drag flag after this call, so a release that ends a drag is still
    // recognised here and leaves the selection alone.
    if (row.isDragging())
        return;
    auto& selection = row.services.selection;
    if (pendingTrack != nullptr)
    {
        // The track may have been removed since the press, in which case only the pointer is
        // cleared.
        if (row.services.mixer.indexOfTrack(pendingTrack) >= 0)
            selection.deselectTrack(pendingTrack);
        pendingTrack = nullptr;
    }
    else if (!e.mods.isShiftDown() && !e.mods.isCommandDown())
    {
        // A click without modifiers that hit no slot drops the plug-in selection; no track is
        // deselected here.
        selection.clearNodes();
    }
}

void PluginsComp::HoverTool::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (auto* slot = row.slotAt(rowPosition(e, row)))
        slot->openEditor();
}

//==============================================================================
void PluginsComp::PreDragNodeTool::begin(PluginInstanceComponent& pressed, mixer::Track& pressedTrack,
                                         bool deselect)
{
    // The node id is stored apart from the slot, so that mouseUp() can deselect without touching
    // the component.
    slot = &pressed;
    track = &pressedTrack;
    nodeId = pressed.getNodeId();
    deselectOnRelease = deselect;
}

void PluginsComp::PreDragNodeTool::mouseUp(const juce::MouseEvent&)
{
    // Carries out the deselection a Ctrl press put off. Once a drag has started, the drag tool
    // gets the release instead and the plug-in stays selected.
    if (deselectOnRelease)
        row.services.selection.deselectNode(nodeId);
}

void PluginsComp::PreDragNodeTool::mouseDrag(const juce::MouseEvent& e)
{
    auto& mixer = row.services.mixer;
    // If the track has left the mixer, no drag starts and this tool stays current until the
    // release.
    if (slot == nullptr || mixer.indexOfTrack(track) < 0)
        return;

    // Only one track's plug-ins travel together.
    auto& selection = row.services.selection;
    // Ids are collected first and deselected afterwards, so the selection does not change while it
    // is walked. With 3 and 7 on the pressed track and 9 on another, only 9 is deselected.
    std::vector<int> others;
    for (const int id : selection.getSelectedNodes())
        if (mixer.findTrackOwningNode(id) != track)
            others.push_back(id);
    if (!others.empty())
        selection.deselectNodes(others);

    // The drag tool is prepared, made current and given this same event, so the marker appears
    // without a further movement.
    row.dragTool->begin(*track);
    row.tool = row.dragTool.get();
    row.dragTool->mouseDrag(e);
}

//==============================================================================
PluginsComp::DragNodeTool::~DragNodeTool() = default;

void PluginsComp::DragNodeTool::begin(mixer::Track& source)
{
    sourceTrack = &source;
    horizontalScroller = makeRowScroller(row, false);
    verticalScroller = makeRowScroller(row, true);
}

void PluginsComp::DragNodeTool::mouseDrag(const juce::MouseEvent& e)
{
    const auto position = rowPosition(e, row);
    // Uses the same insertion rule as drops from the browser, and hides the marker outside the
    // lanes.
    if (auto* lane = row.laneAt(position))
        row.cursor.show(*lane, row.findInsertionIndex(*lane, position.y));
    else
        row.cursor.hide();
    if (horizontalScroller != nullptr)
        horizontalScroller->update(position);
    if (verticalScroller != nullptr)
        verticalScroller->update(position);
}

void PluginsComp::DragNodeTool::mouseUp(const juce::MouseEvent& e)
{
    horizontalScroller.reset();
    verticalScroller.reset();

    const auto position = rowPosition(e, row);
    auto& mixer = row.services.mixer;
    auto* lane = row.laneAt(position);
    // The marker is worked out again for the release point, which may differ from that of the last
    // drag event.
    if (lane != nullptr)
        row.cursor.show(*lane, row.findInsertionIndex(*lane, position.y));

    // Needs a lane under the pointer, a visible marker and a source track that is still in the
    // mixer. Otherwise the drag ends with nothing changed.
    if (lane != nullptr && row.cursor.isShown() && row.cursor.getSlotIndex() >= 0 &&
        mixer.indexOfTrack(sourceTrack) >= 0)
    {
        const int index = row.cursor.getSlotIndex();
        auto& destination = lane->getTrack();
        auto& controller = row.controller;
        // Modifiers are read at the release, so the user can decide during the drag. They are
        // tested before the tracks are compared, which makes a copy within the same track
        // possible.
        if (e.mods.isShiftDown() || e.mods.isCommandDown())
        {
            controller.copyPluginsTo(index, destination);
        }
        else if (&destination == sourceTrack)
        {
            controller.movePluginsWithinTrack(index, destination);
        }
        else
        {
            // The ids are copied before the action runs, because their count is needed afterwards
            // for the rows to show. Three plug-ins moved to index 2 give the range 2 to 5, its end
            // one past the last. Nothing is announced if the action fails.
            const auto ids = row.services.selection.getSelectedNodes();
            if (!ids.empty() && row.services.actionHandler.performAction(
                                    mixer::makeMovePluginsAction(mixer, mixer.indexOfTrack(sourceTrack), ids,
                                                                 mixer.indexOfTrack(&destination), index),
                                    false))
            {
                controller.notifyShowTracks({&destination});
                controller.notifyShowPluginRows(index, index + static_cast<int>(ids.size()));
            }
        }
    }
    // Reached with or without a move, so no marker or source track is left over from a finished
    // drag.
    row.cursor.hide();
    sourceTrack = nullptr;
}
