/*
 * Builds one lane per mixer track and routes pointer, key, menu and drag events over the row to
 * whatever acts on them. Mouse events pass the source filter and reach the current tool: a press
 * starts with the hover tool, which may hand the gesture on to the pre-drag and drag tools, and
 * the release puts the hover tool back. Drags from the browser or desktop go to the drop state
 * instead. These paths share one cursor, which marks an insertion place in a lane and so must be
 * hidden before that lane goes. Mixer changes add lanes, and track disposal removes them.
 */
#include "ui/pages/mixer/PluginsComp.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/settings/Shortcuts.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Selection.h"
#include "ui/pages/mixer/LaneComponent.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/pages/mixer/MixerFrameCursor.h"
#include "ui/pages/mixer/PluginInstanceComponent.h"
#include "ui/pages/mixer/PluginsCompDropState.h"
#include "ui/pages/mixer/PluginsCompTools.h"
#include "ui/pages/mixer/TrackEdits.h"
#include "widgets/buttons/MouseSourceFilter.h"
#include "widgets/layout/AutoScroller.h"
#include "widgets/lookandfeel/Theme.h"

PluginsComp::PluginsComp(const MixerFrame::Services& s, MouseSourceFilter& filter, LanesLayout& l,
                         juce::ScrollBar& h, juce::ScrollBar& v, MixerFrame::Cursor& c,
                         MixerFrame::Controller& ctrl)
    : services(s), mouseSource(filter), layout(l), horizontal(h), vertical(v), cursor(c), controller(ctrl)
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
    auto& graph = services.mixer.getFilterGraph();
    dropState = std::make_unique<DropState>(*this, graph.getKnownPluginList(), graph.getFormatManager());
    layout.addListener(this);
    services.mixer.addListener(this);
    services.mixer.addDisposalListener(this);
    // Listening reports later changes only, so tracks that already exist get their lanes here.
    addMissingLanes();
    hoverTool = std::make_unique<HoverTool>(*this);
    preDragTool = std::make_unique<PreDragNodeTool>(*this);
    dragTool = std::make_unique<DragNodeTool>(*this);
    // A non-owning pointer to one of the three tools. The mouse handlers use it without a null
    // test, so it must be set before the first event.
    tool = hoverTool.get();
}

PluginsComp::~PluginsComp()
{
    // Listeners go first, so that no mixer or layout callback reaches a row that is partly torn
    // down.
    layout.removeListener(this);
    services.mixer.removeDisposalListener(this);
    services.mixer.removeListener(this);
    // The cursor may still point at a lane, so it is hidden while the lanes exist.
    cursor.hide();
    // Ends the drop state's lifetime token too, which makes the callback of a scan still running
    // return without touching the row.
    dropState.reset();
    tool = nullptr;
    dragTool.reset();
    preDragTool.reset();
    hoverTool.reset();
    lanes.clear();
}

void PluginsComp::addMissingLanes()
{
    cursor.hide();
    auto& mixer = services.mixer;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
    {
        auto* track = mixer.getTrack(i);
        // Existing lanes are kept, so repeated calls add nothing twice. Lanes of removed tracks
        // are not looked for here; disposing() erases those.
        if (lanes.count(track) != 0)
            continue;
        auto lane = std::make_unique<LaneComponent>(*track, services, vertical, cursor, controller);
        addAndMakeVisible(*lane);
        lanes.emplace(track, std::move(lane));
    }
    layOutLanes();
}

void PluginsComp::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(4));
}

// Runs after a resize, a layout change and a check for new tracks, so lane bounds follow all
// three. Each lane starts at y 0 and fills the row's height.
void PluginsComp::layOutLanes()
{
    for (auto& [track, lane] : lanes)
        lane->setBounds(layout.getLeft(track), 0, track->getWidth(), getHeight());
}

LaneComponent* PluginsComp::findLane(const mixer::Track* track) const
{
    // The map's key is a non-const pointer, hence the cast. The lookup compares addresses and does
    // not read the track.
    const auto found = lanes.find(const_cast<mixer::Track*>(track));
    return found != lanes.end() ? found->second.get() : nullptr;
}

LaneComponent* PluginsComp::laneAt(juce::Point<int> position) const
{
    // The range is half-open, so a shared edge belongs to one lane: a lane at x 100 with width 80
    // holds 100 to 179, and 180 falls to its neighbour. The y of the point is not tested.
    for (const auto& [track, lane] : lanes)
        if (lane->getX() <= position.x && position.x < lane->getRight())
            return lane.get();
    return nullptr;
}

PluginInstanceComponent* PluginsComp::slotAt(juce::Point<int> position) const
{
    auto* lane = laneAt(position);
    if (lane == nullptr)
        return nullptr;
    // Slot bounds are relative to the lane, so the row's y is converted before comparing.
    const int y = position.y - lane->getY();
    auto& track = lane->getTrack();
    for (int i = 0; i < track.getNumPlugins(); ++i)
        if (auto* slot = lane->findSlot(track.getPlugin(i)->getNodeId()))
            if (slot->getY() <= y && y < slot->getBottom())
                return slot;
    return nullptr;
}

// Counts the slots whose top lies above y. With tops at 0, 30 and 60, a click at 35 gives 2, and a
// click below them all gives 3. An empty lane gives 0.
int PluginsComp::findClickIndex(const LaneComponent& lane, int y) const
{
    const int inLane = y - lane.getY();
    auto& track = lane.getTrack();
    int index = 0;
    for (int i = 0; i < track.getNumPlugins(); ++i)
        if (auto* slot = lane.findSlot(track.getPlugin(i)->getNodeId());
            slot != nullptr && slot->getY() < inLane)
            ++index;
    return index;
}

// Differs from findClickIndex() in looking for a slot top near the pointer. With tops at 0, 30 and
// 60 and a reach of 19, y 35 misses the first slot (-19 to 19) and hits the second (11 to 49),
// giving 1. Where two ranges overlap, as at y 45, the earlier slot wins. If no range holds y, the
// result is the number of slots.
int PluginsComp::findInsertionIndex(const LaneComponent& lane, int y) const
{
    const int inLane = y - lane.getY();
    auto& track = lane.getTrack();
    int index = 0;
    for (int i = 0; i < track.getNumPlugins(); ++i)
    {
        auto* slot = lane.findSlot(track.getPlugin(i)->getNodeId());
        // A plug-in without a slot is passed over and not counted.
        if (slot == nullptr)
            continue;
        if (slot->getY() - slotReach <= inLane && inLane <= slot->getY() + slotReach)
            break;
        ++index;
    }
    return index;
}

//==============================================================================
void PluginsComp::mouseDown(const juce::MouseEvent& e)
{
    // A press the filter refuses must not reset the drag flag or reach the tool, as another
    // pointer's gesture may be under way.
    if (!mouseSource.beginPress(e))
        return;
    dragging = false;
    tool->mouseDown(e);
}

void PluginsComp::mouseDrag(const juce::MouseEvent& e)
{
    if (!mouseSource.isTracked(e))
        return;
    if (!dragging)
    {
        // A distance of 4 is still a click and 5 starts the drag. Once started, the drag goes on
        // even if the pointer returns to where it was pressed.
        if (e.getDistanceFromDragStart() <= dragThreshold)
            return;
        dragging = true;
    }
    tool->mouseDrag(e);
}

void PluginsComp::mouseUp(const juce::MouseEvent& e)
{
    if (!mouseSource.endPress(e))
        return;
    // The tool runs before the flag is cleared, because the hover tool's mouseUp() reads
    // isDragging() to tell a click from a drag. Going back to the hover tool comes last, so the
    // tool that owned the gesture also finishes it.
    tool->mouseUp(e);
    dragging = false;
    tool = hoverTool.get();
}

void PluginsComp::mouseDoubleClick(const juce::MouseEvent& e)
{
    // JUCE reports a double click after the second release, when mouseUp() has already restored
    // the hover tool, so that tool handles it.
    tool->mouseDoubleClick(e);
}

void PluginsComp::focusOfChildComponentChanged(FocusChangeType)
{
    cursor.hide();
}

// Returning true consumes the key. Delete, duplicate, copy and cut return false when nothing is
// selected, which lets the key travel on to the parent components.
bool PluginsComp::keyPressed(const juce::KeyPress& key)
{
    const auto& keys = services.shortcuts;
    auto& selection = services.selection;
    const auto selected = selection.getSelectedNodes();

    if (keys.matches("edit--delete", key))
    {
        if (selected.empty())
            return false;
        controller.removePlugins(selected);
        return true;
    }
    if (keys.matches("edit--select-all", key))
    {
        // Ids are gathered track by track in plug-in order, leaving out plug-ins that have no
        // slot, and are added to the current selection.
        std::vector<int> all;
        auto& mixer = services.mixer;
        for (int i = 0; i < mixer.getNumTracks(); ++i)
            if (auto* lane = findLane(mixer.getTrack(i)))
                for (const int id : lane->getTrack().getPluginOrder())
                    if (lane->findSlot(id) != nullptr)
                        all.push_back(id);
        selection.addNodes(all);
        return true;
    }
    if (keys.matches("edit--duplicate", key))
    {
        if (selected.empty())
            return false;
        controller.duplicatePlugins(selected);
        return true;
    }
    if (keys.matches("edit--copy", key))
    {
        if (selected.empty())
            return false;
        controller.copyPlugins(selected);
        return true;
    }
    if (keys.matches("edit--cut", key))
    {
        if (selected.empty())
            return false;
        // Copying comes first, while the plug-ins are still there to be copied. Both steps use the
        // list taken at the top, whatever removal does to the selection.
        controller.copyPlugins(selected);
        controller.removePlugins(selected);
        return true;
    }
    if (keys.matches("edit--paste", key))
    {
        controller.paste(true);
        return true;
    }
    return false;
}

//==============================================================================
juce::PopupMenu PluginsComp::makePluginMenu() const
{
    const auto& keys = services.shortcuts;
    juce::PopupMenu menu;
    // The item ids must match the cases of handlePluginMenuResult(); they do not follow the
    // display order. Zero cannot be used, since JUCE returns it for a dismissed menu.
    keyboard::addMenuItem(menu, 5, "Show Window", keys.getKeyDescription("edit--activate"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, 2, "Cut", keys.getKeyDescription("edit--cut"), true, false);
    keyboard::addMenuItem(menu, 3, "Copy", keys.getKeyDescription("edit--copy"), true, false);
    keyboard::addMenuItem(menu, 4, "Duplicate", keys.getKeyDescription("edit--duplicate"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, 1, "Delete", keys.getKeyDescription("edit--delete"), true, false);
    return menu;
}

juce::PopupMenu PluginsComp::makeLaneMenu() const
{
    juce::PopupMenu menu;
    // Id 1 means Paste here but Delete in the plug-in menu, so each menu needs its own handler.
    keyboard::addMenuItem(menu, 1, "Paste", services.shortcuts.getKeyDescription("edit--paste"),
                          clipboard::hasKind(services.clipboard, "PLUGINS"), false);
    return menu;
}

void PluginsComp::handlePluginMenuResult(int result, PluginInstanceComponent& slot)
{
    // The selection is read when the choice is made, not when the menu opened. The slot matters
    // only for opening the window; the other choices act on all selected plug-ins.
    const auto ids = services.selection.getSelectedNodes();
    switch (result)
    {
    case 1:
        controller.removePlugins(ids);
        break;
    case 2:
        controller.copyPlugins(ids);
        controller.removePlugins(ids);
        break;
    case 3:
        controller.copyPlugins(ids);
        break;
    case 4:
        controller.duplicatePlugins(ids);
        break;
    case 5:
        slot.openEditor();
        break;
    default:
        break;
    }
}

void PluginsComp::showMenu(juce::PopupMenu menu, juce::Component& target, std::function<void(int)> handler)
{
    // The menu is asynchronous, so the target may be deleted while it is open. The handler then
    // does not run, nor does it for a dismissed menu.
    juce::Component::SafePointer<juce::Component> held(&target);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target).withMousePosition(),
                       [held, handler = std::move(handler)](int result)
                       {
                           if (held != nullptr && result != 0)
                               handler(result);
                       });
}

//==============================================================================
bool PluginsComp::isInterestedInDragSource(const SourceDetails& details)
{
    return dropState->findKnown(details.description.toString()) != nullptr;
}

void PluginsComp::itemDragEnter(const SourceDetails& details)
{
    dropState->enter(details.localPosition.toInt());
}

void PluginsComp::itemDragMove(const SourceDetails& details)
{
    dropState->move(details.localPosition.toInt());
}

void PluginsComp::itemDragExit(const SourceDetails&)
{
    dropState->exit();
}

void PluginsComp::itemDropped(const SourceDetails& details)
{
    // dropItem() takes its target from the cursor, so the marker is first brought to the exact
    // drop point.
    dropState->move(details.localPosition.toInt());
    dropState->dropItem(details.description.toString());
}

bool PluginsComp::isInterestedInFileDrag(const juce::StringArray& files)
{
    return dropState->acceptsFiles(files);
}

void PluginsComp::fileDragEnter(const juce::StringArray&, int x, int y)
{
    dropState->enter({x, y});
}

void PluginsComp::fileDragMove(const juce::StringArray&, int x, int y)
{
    dropState->move({x, y});
}

void PluginsComp::fileDragExit(const juce::StringArray&)
{
    dropState->exit();
}

void PluginsComp::filesDropped(const juce::StringArray& files, int x, int y)
{
    dropState->move({x, y});
    // Any other count inserts nothing, but the drag must still be ended to remove the marker and
    // scrollers.
    if (files.size() == 1)
        dropState->dropFile(files[0]);
    else
        dropState->exit();
}

//==============================================================================
void PluginsComp::broadcasterChanged(Broadcaster& source)
{
    // The row listens to two broadcasters. A mixer change may mean new tracks, while a layout
    // change only moves lanes.
    if (&source == &services.mixer)
        addMissingLanes();
    else
        layOutLanes();
}

void PluginsComp::disposing(mixer::Track* track)
{
    // The cursor must let go of the lane before the erase below destroys it. A cursor in another
    // lane stays.
    if (auto* lane = findLane(track); lane != nullptr && cursor.getLane() == lane)
        cursor.hide();
    lanes.erase(track);
}
