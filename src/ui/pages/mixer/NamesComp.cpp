/*
 * Runs the row of track names as a small state machine: hovering, a press that may become a drag,
 * dragging tracks, and resizing columns. The component's mouse methods filter the pointer, free
 * the state that was left last and hand the event to the current one; the release that ends a
 * press brings back hovering. Cells follow the mixer: its broadcasts add missing ones, its
 * disposal notices drop them, and layout broadcasts place them again. Menu choices and the add
 * button lead to edits through the controller or the shared track helpers.
 */
#include "ui/pages/mixer/NamesComp.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/TrackListActions.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/pages/mixer/MixerFrameCursor.h"
#include "ui/pages/mixer/NameComp.h"
#include "ui/pages/mixer/Reticle.h"
#include "ui/pages/mixer/TrackDragOverlay.h"
#include "ui/pages/mixer/TrackEdits.h"
#include "widgets/buttons/MouseSourceFilter.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/layout/AutoScroller.h"

#include <cstdlib>
#include <map>

//==============================================================================
class NamesComp::HoverState : public NamesComp::State
{
public:
    using State::State;

    void mouseMove(const juce::MouseEvent& e) override
    {
        // Uses the same edge test as the press, so the cursor shows in advance whether a press
        // here would resize.
        names.setMouseCursor(names.findEdge(e.x) != nullptr ? juce::MouseCursor::LeftRightResizeCursor
                                                            : juce::MouseCursor::NormalCursor);
    }

    void mouseDown(const juce::MouseEvent& e) override;
};

// Covers the time between a press and either a real drag or the release. The remembered track,
// when there is one, is deselected only if the release comes first; once DragState takes over, it
// stays selected and moves with the others.
class NamesComp::PreDragState : public NamesComp::State
{
public:
    PreDragState(NamesComp& n, mixer::Track* remembered) : State(n), remembered(remembered) {}

    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override
    {
        if (remembered != nullptr)
            names.services.selection.deselectTrack(remembered);
    }

private:
    mixer::Track* remembered;
};

// Keeps the insertion mark under the pointer and turns the release into a single move action for
// all selected tracks.
class NamesComp::DragState : public NamesComp::State
{
public:
    using State::State;

    void mouseDrag(const juce::MouseEvent& e) override
    {
        auto& overlay = names.overlay;
        // The overlay's mark and scroller work in the overlay's coordinates, not in the row's, so
        // the position is converted first.
        const auto position = e.getEventRelativeTo(&overlay).getPosition();
        overlay.setInsertionIndex(names.insertionIndexAt(position.x));
        overlay.placeReticle();
        if (auto* scroller = overlay.getAutoScroller())
            scroller->update(position);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        auto& overlay = names.overlay;
        const auto position = e.getEventRelativeTo(&overlay).getPosition();
        // Worked out again from the release position, so the drop does not depend on the last drag
        // event. The index counts the tracks as they stand before the move, the dragged ones
        // included: with three tracks of 100 px, dropping the first one beyond the centre of the
        // last gives 3, not 2.
        const int index = names.insertionIndexAt(position.x);
        overlay.setInsertionIndex(index);
        overlay.endDrag();

        auto& selection = names.services.selection;
        std::vector<boost::uuids::uuid> ids;
        for (int i = 0; i < selection.getNumSelectedTracks(); ++i)
            ids.push_back(selection.getSelectedTrack(i)->getId());
        names.services.actionHandler.performAction(
            mixer::makeMoveTracksAction(names.services.mixer, ids, index), false);
    }
};

// Gives each selected track its starting width plus the whole drag distance, so the tracks keep
// their differences in width until a limit stops one of them.
class NamesComp::ResizeState : public NamesComp::State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent&) override
    {
        // HoverState passes the press on after it has settled the selection, so the pressed column
        // is among the widths recorded here.
        widths.clear();
        auto& selection = names.services.selection;
        for (int i = 0; i < selection.getNumSelectedTracks(); ++i)
            if (auto* track = selection.getSelectedTrack(i))
                widths[track] = track->getWidth();
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        const int dx = e.getDistanceFromDragStartX();
        bool changed = false;
        for (auto& [track, start] : widths)
        {
            // Starts from the recorded width, not the current one, so dragging beyond a limit and
            // back loses nothing: from 100 px, a distance of -90 gives 24 and a return to -50
            // gives 50.
            const int width = juce::jlimit(minimumWidth, maximumWidth, start + dx);
            if (width != track->getWidth())
            {
                track->setWidth(width);
                changed = true;
            }
        }
        if (!changed)
            return;
        // The track tells nobody of its width and keeps no undo step for it; the document still changed.
        if (names.services.markModified)
            names.services.markModified();
        // One broadcast after the loop serves all the tracks; this row answers it by placing its
        // cells again.
        names.layout.broadcast();
    }

    void mouseUp(const juce::MouseEvent&) override { widths.clear(); }

private:
    std::map<mixer::Track*, int> widths;
};

// Settles the selection first, then decides what the press becomes: a menu, a resize or a possible
// drag. The menus and the later states work on the selection left here.
void NamesComp::HoverState::mouseDown(const juce::MouseEvent& e)
{
    const bool left = e.mods.isLeftButtonDown();
    const bool right = e.mods.isRightButtonDown();
    if (!left && !right)
        return;

    auto& selection = names.services.selection;
    const bool shift = e.mods.isShiftDown();
    const bool ctrl = e.mods.isCtrlDown();
    names.cursor.hide();

    auto* edge = names.findEdge(e.x);
    // An edge wins over the column under the pointer: when a track ends at 100, a press at 102
    // takes that track's edge although it already lies in the next column.
    auto* track = edge != nullptr ? edge : names.findTrack(e.x);
    if (track == nullptr)
    {
        // A plain press beside the tracks clears the selection; with Shift or Ctrl held it stays
        // as it is.
        if (!shift && !ctrl)
            selection.clear();
        if (right)
            names.showMenu(names.makeEmptyAreaMenu(), false);
        return;
    }

    if (right)
    {
        // A plain right press on a track that is already selected changes nothing, so the menu can
        // act on the whole selection.
        if (shift || ctrl)
            selection.selectTrack(track, false, true);
        else if (!selection.isTrackSelected(track))
            selection.selectTrack(track, true, true);
        names.showMenu(names.makeTrackMenu(), true);
        return;
    }

    // Set only by a Ctrl press on a selected track, whose deselection must wait because the press
    // may still become a drag. A press on an edge does not pass it on, so resizing with Ctrl held
    // deselects nothing.
    mixer::Track* remembered = nullptr;
    if (shift)
        selection.selectTrack(track, false, true);
    else if (!ctrl)
    {
        // Pressing one of several selected tracks keeps them all selected, so that they can be
        // dragged together; a release without a drag leaves them selected too.
        if (!selection.isTrackSelected(track))
            selection.selectTrack(track, true, true);
    }
    else if (!selection.isTrackSelected(track))
        selection.selectTrack(track, false, true);
    else
        remembered = track;

    auto& owner = names;
    if (edge != nullptr)
        owner.setState(std::make_unique<ResizeState>(owner));
    else
        owner.setState(std::make_unique<PreDragState>(owner, remembered));
    // ResizeState needs this press to record the starting widths; PreDragState ignores it.
    owner.state->mouseDown(e);
}

void NamesComp::PreDragState::mouseDrag(const juce::MouseEvent& e)
{
    // JUCE does not report a drag for a slight movement during a quick click, so such a click
    // stays a click and the release is handled here.
    if (!e.mods.isLeftButtonDown() || !e.mouseWasDraggedSinceMouseDown())
        return;

    auto& owner = names;
    auto& overlay = owner.overlay;
    auto reticle = std::make_unique<Reticle>();
    reticle->setAlwaysOnTop(true);
    // The overlay takes over the reticle. Both it and the scroller must be in place before the
    // first DragState::mouseDrag, which uses them.
    overlay.setReticle(std::move(reticle));
    overlay.setAutoScroller(
        std::make_unique<AutoScroller>(overlay.getScrollBar(), overlay, false, 40, 40, 100, 1));
    owner.setState(std::make_unique<DragState>(owner));
    // The same event goes on to the new state, so the mark appears at the pointer at once and not
    // only after the next movement.
    owner.state->mouseDrag(e);
}

//==============================================================================
NamesComp::NamesComp(const MixerFrame::Services& s, MouseSourceFilter& filter, LanesLayout& l,
                     TrackDragOverlay& o, MixerFrame::Controller& c, MixerFrame::Cursor& cur)
    : services(s), mouseSource(filter), layout(l), cells(*this, s.selection), overlay(o), controller(c),
      addButton(component::makeAddButton()), cursor(cur)
{
    addAndMakeVisible(*addButton);
    addButton->addListener(this);
    state = std::make_unique<HoverState>(*this);
    services.mixer.addListener(this);
    layout.addListener(this);
    services.mixer.addDisposalListener(this);
    // Tracks that were in the mixer before this row began to listen get their cells here;
    // resized() places them later.
    updateNames();
    updateTooltip();
    services.shortcuts.addListener(this);
}

NamesComp::~NamesComp()
{
    services.shortcuts.removeListener(this);
    addButton->removeListener(this);
    services.mixer.removeDisposalListener(this);
    services.mixer.removeListener(this);
    layout.removeListener(this);
    state.reset();
    retired.reset();
    addButton.reset();
}

void NamesComp::updateTooltip()
{
    addButton->setTooltip(
        keyboard::appendKeyDescription("Add a new track", services.shortcuts, "mixer--add-new-track"));
}

// Call this at most once while a state's own method is running: a second call would overwrite the
// retired state and so delete the object whose method is still on the stack.
void NamesComp::setState(std::unique_ptr<State> next)
{
    // The state being left may be running this call; it lives until the next event.
    retired = std::move(state);
    state = std::move(next);
}

void NamesComp::mouseMove(const juce::MouseEvent& e)
{
    retired.reset();
    state->mouseMove(e);
}

void NamesComp::mouseDown(const juce::MouseEvent& e)
{
    if (!mouseSource.beginPress(e))
        return;
    retired.reset();
    state->mouseDown(e);
}

void NamesComp::mouseDrag(const juce::MouseEvent& e)
{
    if (!mouseSource.isTracked(e))
        return;
    retired.reset();
    state->mouseDrag(e);
}

void NamesComp::mouseUp(const juce::MouseEvent& e)
{
    if (!mouseSource.endPress(e))
        return;
    retired.reset();
    state->mouseUp(e);
    // Comes after the state's own mouseUp, so that the old state finishes its work first. Even a
    // press that never left HoverState, such as one that opened a menu, ends with a fresh one.
    setState(std::make_unique<HoverState>(*this));
}

void NamesComp::updateNames()
{
    // Tracks that have a cell are skipped, so this can run on every mixer broadcast. It removes
    // nothing; disposing() does that.
    cells.addMissing(services.mixer,
                     [this](mixer::Track& track) { return std::make_unique<NameComp>(track, services); });
}

void NamesComp::layOutCells()
{
    cells.place(layout, getHeight());
    // The button stands 4 px after the last column and scrolls with it: a total width of 300 and
    // an offset of 50 put it at x = 254.
    addButton->setBounds(layout.getTotalWidth() - layout.getScrollOffset() + 4, (getHeight() - 20) / 2, 20,
                         20);
}

void NamesComp::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.mixer)
    {
        // New cells come without bounds, so they must be made before the layout step, which also
        // moves the existing cells to their current columns.
        updateNames();
        layOutCells();
    }
    else if (&source == &layout)
    {
        layOutCells();
    }
    else if (&source == &services.shortcuts)
    {
        updateTooltip();
    }
}

void NamesComp::disposing(mixer::Track* track)
{
    // The cell's destructor takes itself off the track's listener list, so the cell has to go
    // while the track still exists; waiting for a later broadcast could leave it with a dead
    // reference.
    cells.drop(track);
}

mixer::Track* NamesComp::findEdge(int x) const
{
    auto& mixer = services.mixer;
    // The reach counts on both sides: an edge at 100 matches any x from 97 to 103. If two edges
    // are in reach, the earlier track wins.
    for (int i = 0; i < mixer.getNumTracks(); ++i)
        if (std::abs(layout.getRight(mixer.getTrack(i)) - x) <= edgeReach)
            return mixer.getTrack(i);
    return nullptr;
}

mixer::Track* NamesComp::findTrack(int x) const
{
    auto& mixer = services.mixer;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
    {
        auto* track = mixer.getTrack(i);
        // Both ends are included, so an x that is one track's right end and the next one's left
        // goes to the earlier track.
        if (layout.getLeft(track) <= x && x <= layout.getRight(track))
            return track;
    }
    return nullptr;
}

int NamesComp::insertionIndexAt(int x) const
{
    auto& mixer = services.mixer;
    for (int i = 0; i < mixer.getNumTracks(); ++i)
    {
        auto* track = mixer.getTrack(i);
        // With columns of 100 px starting at 0, x = 49 gives 0 and x = 50 gives 1. An x beyond
        // every centre falls through to the number of tracks, which means the end; an empty mixer
        // gives 0.
        if (x < layout.getLeft(track) + track->getWidth() / 2)
            return i;
    }
    return mixer.getNumTracks();
}

NameComp* NamesComp::findCell(const mixer::Track* track) const
{
    return cells.find(track);
}

void NamesComp::addNewTrack()
{
    auto& mixer = services.mixer;
    const auto id = addTrack(services.actionHandler, mixer, mixer.makeUniqueTrackName());
    // The edit returns an id, not a track, so the track is looked up; if it is not found, the
    // selection stays unchanged.
    if (auto* track = mixer.findTrack(id))
        controller.selectTrack(mixer.indexOfTrack(track), false);
}

// The ids must match handleNamesMenuResult. They are separate from those of the track menu: 1 is
// New Track here but Delete there.
juce::PopupMenu NamesComp::makeEmptyAreaMenu() const
{
    const auto& keys = services.shortcuts;
    juce::PopupMenu menu;
    keyboard::addMenuItem(menu, 1, "New Track", keys.getKeyDescription("mixer--add-new-track"), true, false);
    keyboard::addMenuItem(menu, 2, "Paste", keys.getKeyDescription("edit--paste"),
                          clipboard::hasKind(services.clipboard, "TRACKS"), false);
    return menu;
}

// The ids must match the cases of handleTrackMenuResult; they do not follow the order in which the
// items are shown.
juce::PopupMenu NamesComp::makeTrackMenu() const
{
    const auto& keys = services.shortcuts;
    juce::PopupMenu menu;
    keyboard::addMenuItem(menu, 5, "Cut", keys.getKeyDescription("edit--cut"), true, false);
    keyboard::addMenuItem(menu, 3, "Copy", keys.getKeyDescription("edit--copy"), true, false);
    keyboard::addMenuItem(menu, 4, "Paste", keys.getKeyDescription("edit--paste"),
                          clipboard::hasKind(services.clipboard, "TRACKS"), false);
    keyboard::addMenuItem(menu, 2, "Duplicate", keys.getKeyDescription("edit--duplicate"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, 1, "Delete", keys.getKeyDescription("edit--delete"), true, false);
    return menu;
}

void NamesComp::showMenu(juce::PopupMenu menu, bool trackMenu)
{
    // The menu returns at once and the row may be deleted while it is open; the pointer is then
    // null and the choice is dropped. A result of 0 means the menu was dismissed.
    juce::Component::SafePointer<NamesComp> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withMousePosition(),
                       [self, trackMenu](int result)
                       {
                           if (self == nullptr || result == 0)
                               return;
                           if (trackMenu)
                               handleTrackMenuResult(result, *self);
                           else
                               self->handleNamesMenuResult(result);
                       });
}

void NamesComp::handleNamesMenuResult(int result)
{
    if (result == 1)
        addNewTrack();
    else if (result == 2)
        pasteFromMenu(controller);
}

void handleTrackMenuResult(int result, NamesComp& names)
{
    auto& controller = names.getController();
    switch (result)
    {
    case 1:
        controller.deleteSelectedTracks();
        break;
    case 2:
        controller.duplicateTracks();
        break;
    case 3:
        controller.copyTracks();
        break;
    case 4:
        if (clipboard::hasKind(controller.getClipboard(), "PLUGINS"))
            controller.pastePlugins(false);
        else if (clipboard::hasKind(controller.getClipboard(), "TRACKS"))
            controller.pasteTracks();
        break;
    case 5:
        // The copy has to come first, while the tracks are still there to be copied.
        controller.copyTracks();
        controller.deleteSelectedTracks();
        break;
    default:
        break;
    }
}
