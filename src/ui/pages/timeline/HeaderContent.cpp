/*
 * Keeps one header component per lane, level with the lanes of the body, and turns mouse and key
 * input on that list into selecting, resizing, reordering, deleting and adding lanes. A press
 * starts in the selection state, which may pass it to the splitter state or the pre-drag state;
 * the latter turns into a lane drag once the pointer has moved far enough, and the release brings
 * the selection state back. Callbacks from the lanes, the curves and the patch add headers and
 * drop them when what they watch goes away. Screen positions are list positions less the
 * scrollbar's start.
 */
#include "ui/pages/timeline/HeaderContent.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/Lanes.h"
#include "core/PluginCore.h"
#include "core/document/ModifiedFlag.h"
#include "core/document/UiState.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "library/LaneActions.h"
#include "patch/Patch.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/Operator.h"
#include "ui/pages/timeline/ClipArea.h"
#include "ui/pages/timeline/HeaderLaneHeader.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"

#include <cstdlib>

namespace
{
/** The add-lane menu's sequencer items: text, the command whose keys show, the operator type. */
struct SequencerItem
{
    int itemId;
    const char* text;
    const char* command;
    int type;
};

// Read in two places: makeAddMenu builds the menu items from it, and addMenuChosen turns a chosen
// id back into the operator type. A new row serves both.
constexpr SequencerItem sequencerItems[] = {
    {Header::Content::addMonoItem, "mono step sequencer", "modules--add-mono-seq", 1},
    {Header::Content::addPolyItem, "poly step sequencer", "modules--add-poly-seq", 3},
    {Header::Content::addGridItem, "grid step sequencer", "modules--add-grid-seq", 4},
    {Header::Content::addAuxItem, "aux step sequencer", "modules--add-aux-seq", 2},
};

constexpr int dragThreshold = 5; // vertical pixels before a press on a header moves lanes
constexpr int scrollMargin = 10; // pixels from the lane area's top or bottom that scroll a lane drag
// While the pointer rests in a scroll margin, the drag event is repeated at this interval, so the
// list keeps scrolling.
constexpr int autoRepeatMs = 30;
} // namespace

//==============================================================================
class Header::Content::State
{
public:
    explicit State(Content& c) : content(c) {}
    virtual ~State() = default;
    // The base ignores all events, so a state overrides only those it acts on.
    virtual void mouseMove(const juce::MouseEvent&) {}
    virtual void mouseDown(const juce::MouseEvent&) {}
    virtual void mouseDrag(const juce::MouseEvent&) {}
    virtual void mouseUp(const juce::MouseEvent&) {}

protected:
    Content& content;
};

class Header::Content::SelectionState : public State
{
public:
    using State::State;

    void mouseMove(const juce::MouseEvent& e) override
    {
        content.setMouseCursor(content.splitterAt(e.y) != nullptr ? juce::MouseCursor::UpDownResizeCursor
                                                                  : juce::MouseCursor::NormalCursor);
    }

    // Settles the selection first and then, if the press may become a drag, hands the same event
    // to the state that will follow it.
    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!e.mods.isLeftButtonDown())
            return;

        auto& selection = content.getSelection();
        const bool ctrl = e.mods.isCommandDown(), shift = e.mods.isShiftDown();

        // The splitter is tested before the lane, because its strip lies over the lanes' edges and
        // laneAt would find a lane there too. The lane returned is the one above the edge.
        if (auto* edge = content.splitterAt(e.y))
        {
            if (ctrl)
            {
                if (selection.isSelected(edge))
                    selection.deselect(edge);
                else
                    selection.select(edge, false);
            }
            else if (!selection.isSelected(edge))
                selection.select(edge, !shift);

            // The state is switched before the press is passed on, so the drag and release that
            // follow go to the new state.
            content.setState(content.getDragSplitterState());
            content.getDragSplitterState().mouseDown(e);
            return;
        }

        auto* lane = content.laneAt(e.y);

        // A press where there is no lane clears the selection, whatever modifier is held.
        if (lane == nullptr)
        {
            selection.clear();
            return;
        }

        if (ctrl)
            selection.toggle(lane);
        else if (!selection.isSelected(lane))
            selection.select(lane, !shift); // a press on a selected lane keeps the others for a drag

        // Only a press inside the header component itself can begin a lane move.
        if (auto* header = content.getLaneHeader(lane);
            header != nullptr && header->getBounds().contains(e.getPosition()))
        {
            content.setState(content.getPreDragHeaderState());
            content.getPreDragHeaderState().mouseDown(e);
        }
    }
};

class Header::Content::DragSplitterState : public State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent& e) override
    {
        lane = content.splitterAt(e.y);
        heights.clear();
        changed = false;
        // With a modifier held, all lanes are resized together; otherwise the selected ones are,
        // among them the pressed lane, which the selection state has just made sure is selected.
        const bool all = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown();
        auto& lanes = content.getLanes();

        for (int i = 0; i < lanes.size(); ++i)
            if (auto* l = lanes.getLane(i); all || content.getSelection().isSelected(l))
                heights[l] = l->getHeight();
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        // Each request is the height at the press plus the whole distance since then, so nothing
        // adds up from event to event: a lane of 60 dragged down by 25 is asked for 85, and
        // dragged back to where it began for 60 again.
        for (const auto& [l, height] : heights)
        {
            // A lane can disappear during the drag, so its pointer is checked against the list
            // before it is used.
            if (!content.getLanes().contains(l))
                continue;
            const auto before = l->getHeight();
            l->setHeight(height + e.getDistanceFromDragStartY());
            // Compared with the height the lane holds afterwards, so a request that leaves it as
            // it was does not mark the document as modified.
            changed = changed || l->getHeight() != before;
        }
    }

    void mouseUp(const juce::MouseEvent&) override
    {
        // Heights are saved with the document but are no undo steps: closing must still ask about them.
        if (changed)
            content.getBody().getContext().modified.set(true);
        heights.clear();
        lane = nullptr;
        changed = false;
    }

private:
    arrange::Lane* lane = nullptr;
    // The height of each affected lane at the press; empty between drags.
    std::map<arrange::Lane*, double> heights;
    bool changed = false;
};

class Header::Content::PreDragHeaderState : public State
{
public:
    using State::State;

    // The press can still become either of two things: a lane drag, or a click that settles the
    // selection on release.
    void mouseDown(const juce::MouseEvent& e) override { lane = headerLaneAt(e.getMouseDownPosition()); }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        // A distance of 4 pixels is still a click, 5 starts the drag. The selection can be empty
        // here because a press with the command key may just have deselected the only lane, and
        // then there is nothing to move.
        if (std::abs(e.getDistanceFromDragStartY()) < dragThreshold || content.getSelection().isEmpty())
            return;

        // Looked up again from the press position rather than taken from the stored pointer, which
        // could belong to a lane deleted since.
        if (auto* pressed = headerLaneAt(e.getMouseDownPosition()))
        {
            content.setState(content.getDragHeaderState());
            content.startLaneDrag(*pressed, e);
        }
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        // The press left a selected group alone in case a drag followed. None did, so a plain
        // click now narrows the selection to this lane; with Shift or the command key the group
        // stays.
        if (lane != nullptr && !e.mods.isShiftDown() && !e.mods.isCommandDown() &&
            content.getLanes().contains(lane))
            content.getSelection().select(lane, true);
        lane = nullptr;
    }

private:
    // Null when the point is level with a lane but outside its header, or when the lane has no
    // header.
    arrange::Lane* headerLaneAt(juce::Point<int> point) const
    {
        auto* l = content.laneAt(point.y);
        auto* header = l != nullptr ? content.getLaneHeader(l) : nullptr;
        return header != nullptr && header->getBounds().contains(point) ? l : nullptr;
    }

    arrange::Lane* lane = nullptr;
};

class Header::Content::DragHeaderState : public State
{
public:
    /** Where the dragged lanes would land. */
    class InsertPoint : public juce::Component
    {
    public:
        InsertPoint() { setInterceptsMouseClicks(false, false); }
        void paint(juce::Graphics& g) override { Theme::getInstance()->fillReticle(g, getLocalBounds()); }
    };

    using State::State;

    void start(arrange::Lane& pressed) { lane = &pressed; }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        auto& area = content.getBody().getClipArea();
        const auto inArea = area.getLocalPoint(&content, e.getPosition());

        // In an area 300 high, rows 0 to 9 scroll up one step and rows 290 to 299 scroll down one.
        // A pointer above or below the area does not scroll.
        if (inArea.y >= 0 && inArea.y < area.getHeight())
        {
            if (inArea.y < scrollMargin)
            {
                content.getScrollBar().moveScrollbarInSteps(-1, juce::sendNotificationSync);
                content.beginDragAutoRepeat(autoRepeatMs);
            }
            else if (inArea.y >= area.getHeight() - scrollMargin)
            {
                content.getScrollBar().moveScrollbarInSteps(1, juce::sendNotificationSync);
                content.beginDragAutoRepeat(autoRepeatMs);
            }
        }

        // Made by the first drag event and removed on release, so getInsertPoint() gives null when
        // no lane drag is under way.
        if (insertPoint == nullptr)
        {
            insertPoint = std::make_unique<InsertPoint>();
            content.addAndMakeVisible(*insertPoint);
        }

        const int index = content.insertIndexAt(e.y);
        const int s = content.scrollStart();
        int y = -s;

        // Index 0 puts the mark at the top of the list. Otherwise it covers the last two rows of
        // the lane before: a lane ending at 240 with the list scrolled by 100 gives y = 138.
        if (index > 0)
        {
            auto* before = content.getLanes().getLane(index - 1);
            const auto bounds = content.getLanes().getLaneBounds(before);
            y = (int)(bounds.top + bounds.height + (double)-s - 2.0);
        }

        insertPoint->setBounds(0, y, content.getWidth(), 2);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        insertPoint.reset();
        const int index = content.insertIndexAt(e.y);
        std::vector<std::pair<int, int>> moved;

        // All selected lanes move, not just the pressed one. The action gets them as pairs of type
        // and id, so it holds no pointers to lane objects.
        for (auto* selected : content.getSelection().getSelected())
            moved.emplace_back(selected->getType(), selected->getId());

        // Committed on every release, even when the order stays, so a drop is always one step.
        if (!moved.empty())
            content.getBody().getContext().actions.performAction(
                module::makeReorderLaneAction(content.getLaneSection(), std::move(moved), index), false);
        lane = nullptr;
    }

    InsertPoint* getInsertPoint() const noexcept { return insertPoint.get(); }

private:
    arrange::Lane* lane = nullptr;
    std::unique_ptr<InsertPoint> insertPoint;
};

//==============================================================================
class Header::Content::ModelWatch : public Patch::OpCollectionListener
{
public:
    // Registered for exactly as long as the watch lives, so resetting modelWatch is what ends
    // these callbacks.
    explicit ModelWatch(Content& c) : content(c) { content.getPatch().addOpCollectionListener(this); }
    ~ModelWatch() override { content.getPatch().removeOpCollectionListener(this); }

    // A lane may be listed before its operator exists. syncLaneHeaders skips it then, and this
    // call makes up for it.
    void operatorAdded(Operator*) override { content.syncLaneHeaders(); }
    void operatorRemoved(Operator* op) override
    {
        // The header watches the operator and has to go with it, even if the lane is still in the
        // list.
        content.dropHeaders(arrange::Lane::sequencerLane, op->getId());
    }

private:
    Content& content;
};

//==============================================================================
Header::Content::Content(Body& b, ArrangeFrame::Operations& o)
    : body(b), operations(o), laneSection(b.getContext().laneSection), lanes(b.getLanes()),
      selection(b.getLaneSelection()), scrollBar(b.getScrollBar()),
      selectionState(std::make_unique<SelectionState>(*this)),
      dragSplitterState(std::make_unique<DragSplitterState>(*this)),
      preDragHeaderState(std::make_unique<PreDragHeaderState>(*this)),
      dragHeaderState(std::make_unique<DragHeaderState>(*this)), current(selectionState.get()),
      patch(b.getContext().patch), curves(b.getContext().curves), addButton(component::makeAddButton()),
      shortcuts(b.getContext().shortcuts)
{
    setWantsKeyboardFocus(true);
    addButton->setTooltip("Add a new lane to the timeline");
    addButton->addListener(this);
    addAndMakeVisible(*addButton);

    operations.addListener(this);
    // The lanes report changes and disposals through two separate bases; naming the base picks
    // which of them is meant.
    lanes.Broadcaster::addListener(this);
    lanes.Disposer<arrange::Lane*>::addListener(this);
    scrollBar.addListener(this);
    curves.addListener(this);
    curves.getDisposer().addListener(this);
    modelWatch = std::make_unique<ModelWatch>(*this);
    // Makes the headers of lanes that already exist. It comes after the registrations, so a later
    // change is reported to this object.
    syncLaneHeaders();
}

Header::Content::~Content()
{
    // Undoes the constructor's registrations in reverse, so no callback can reach the headers once
    // they are cleared at the end.
    modelWatch.reset();
    curves.getDisposer().removeListener(this);
    curves.removeListener(this);
    scrollBar.removeListener(this);
    lanes.Disposer<arrange::Lane*>::removeListener(this);
    lanes.Broadcaster::removeListener(this);
    operations.removeListener(this);
    addButton->removeListener(this);
    current = nullptr;
    headers.clear();
}

Header::Content::State& Header::Content::getSelectionState() const noexcept
{
    return *selectionState;
}

Header::Content::State& Header::Content::getDragSplitterState() const noexcept
{
    return *dragSplitterState;
}

Header::Content::State& Header::Content::getPreDragHeaderState() const noexcept
{
    return *preDragHeaderState;
}

Header::Content::State& Header::Content::getDragHeaderState() const noexcept
{
    return *dragHeaderState;
}

juce::Component* Header::Content::getInsertPoint() const noexcept
{
    // The constructor puts a DragHeaderState here, which is what makes this cast and the one in
    // startLaneDrag valid.
    return static_cast<DragHeaderState&>(*dragHeaderState).getInsertPoint();
}

void Header::Content::startLaneDrag(arrange::Lane& lane, const juce::MouseEvent& e)
{
    auto& state = static_cast<DragHeaderState&>(*dragHeaderState);
    state.start(lane);
    // Handles the event that crossed the threshold at once, so the insert mark shows without
    // waiting for another movement.
    state.mouseDrag(e);
}

int Header::Content::scrollStart() const noexcept
{
    // Cut to whole pixels in one place, so the headers, the hit tests and the insert mark all work
    // with the same offset.
    return (int)scrollBar.getCurrentRangeStart();
}

Header::LaneHeader* Header::Content::getLaneHeader(const arrange::Lane* lane) const
{
    const auto found = headers.find(lane);
    return found != headers.end() ? found->second.get() : nullptr;
}

void Header::Content::syncLaneHeaders()
{
    for (int i = 0; i < lanes.size(); ++i)
    {
        auto* lane = lanes.getLane(i);
        // This method only adds headers, so it may be called at any time: lanes that have one keep
        // it. Removal is left to disposing and dropHeaders.
        if (headers.count(lane) != 0)
            continue;

        // A header watches its operator or curve, so it comes only while that exists.
        const bool backed =
            lane->getType() == arrange::Lane::sequencerLane
                ? patch.findOperator(lane->getId()) != nullptr
                : lane->getType() != arrange::Lane::automationLane || curves.find(lane->getId()) != nullptr;
        if (!backed)
            continue;

        auto header = std::make_unique<LaneHeader>(*lane, *this);
        addAndMakeVisible(*header);
        headers[lane] = std::move(header);
    }

    // Runs even when no header was added, since a change of order or height also arrives here.
    layoutHeaders();
}

void Header::Content::layoutHeaders()
{
    const int s = scrollStart();
    double total = 0.0;

    for (int i = 0; i < lanes.size(); ++i)
    {
        auto* lane = lanes.getLane(i);
        const auto bounds = lanes.getLaneBounds(lane);
        total += lane->getHeight();

        if (auto* header = getLaneHeader(lane))
            header->setBounds(0, (int)((double)-s + bounds.top), getWidth(), (int)bounds.height);
    }

    // The button sits right below the last lane and scrolls with the list: in a width of 200, with
    // lanes of 300 in total scrolled by 120, it lands at x = 90, y = 180.
    addButton->setBounds((getWidth() - 22) / 2 + 1, (int)((double)-s + total), 22, 22);
}

void Header::Content::resized()
{
    layoutHeaders();
}

arrange::Lane* Header::Content::splitterAt(int y) const
{
    const int s = scrollStart();

    for (int i = 0; i < lanes.size(); ++i)
    {
        auto* lane = lanes.getLane(i);
        const auto bounds = lanes.getLaneBounds(lane);
        const int edge = (int)(bounds.top + bounds.height) - s;
        // The strip reaches from 2 pixels above the edge to 4 below: an edge at 150 answers for y
        // 148 to 154. Where the strips of thin lanes overlap, the upper lane wins.
        if (edge - 2 <= y && y <= edge + 4)
            return lane;
    }

    return nullptr;
}

arrange::Lane* Header::Content::laneAt(int y) const
{
    const int inList = y + scrollStart();
    return inList >= 0 ? lanes.laneAt(inList) : nullptr;
}

// The middle of a lane decides. For two unscrolled lanes of 100 each, y 50 gives 0, y 51 to 150
// gives 1, and y 151 gives 2, which means after the last lane.
int Header::Content::insertIndexAt(int y) const
{
    const int s = scrollStart();

    for (int i = 0; i < lanes.size(); ++i)
    {
        const auto bounds = lanes.getLaneBounds(lanes.getLane(i));
        if (bounds.top + bounds.height / 2.0 - s >= y)
            return i;
    }

    return lanes.size();
}

void Header::Content::revealLane(arrange::Lane* lane)
{
    if (lane == nullptr || !lanes.contains(lane))
        return;

    const auto bounds = lanes.getLaneBounds(lane);
    const int s = scrollStart(), v = getHeight();

    // Scrolls no further than needed, and not at all for a lane in full view. With a view of 300
    // scrolled to 100, a lane from 380 to 460 ends below 400, so the list scrolls to 460 - 300 =
    // 160.
    if (s > bounds.top)
        scrollBar.setCurrentRangeStart(bounds.top, juce::sendNotificationSync);
    else if (bounds.top + bounds.height > s + v)
        scrollBar.setCurrentRangeStart(bounds.top + bounds.height - v, juce::sendNotificationSync);
}

// Searches by type and id, because the callers know the operator or curve and not its lane. erase
// returns the next entry, so the loop must not advance after a removal.
void Header::Content::dropHeaders(int type, int id)
{
    for (auto it = headers.begin(); it != headers.end();)
        if (it->first->getType() == type && it->first->getId() == id)
            it = headers.erase(it);
        else
            ++it;
}

void Header::Content::disposing(arrange::Lane* lane)
{
    // The header was built with a reference to this lane and must not outlive it.
    headers.erase(lane);
}

void Header::Content::disposing(arrange::Curve* curve)
{
    dropHeaders(arrange::Lane::automationLane, curve->getId());
}

void Header::Content::broadcasterChanged(Broadcaster& source)
{
    // The lanes object has more than one base, so it is converted to Broadcaster before the
    // addresses are compared. Changes from other sources do not touch the headers.
    if (&source == static_cast<Broadcaster*>(&lanes) || &source == static_cast<Broadcaster*>(&curves))
        syncLaneHeaders();
}

void Header::Content::mouseMove(const juce::MouseEvent& e)
{
    // The states work in the content's coordinates, whichever component the event was given for.
    current->mouseMove(e.getEventRelativeTo(this));
}

void Header::Content::mouseDown(const juce::MouseEvent& e)
{
    // Press, drag and release each ask the filter first, and an event it refuses reaches no state.
    if (!filter.beginPress(e))
        return;

    grabKeyboardFocus();
    current->mouseDown(e.getEventRelativeTo(this));
}

void Header::Content::mouseDrag(const juce::MouseEvent& e)
{
    if (!filter.isTracked(e))
        return;

    current->mouseDrag(e.getEventRelativeTo(this));
}

void Header::Content::mouseUp(const juce::MouseEvent& e)
{
    if (!filter.endPress(e))
        return;

    current->mouseUp(e.getEventRelativeTo(this));
    // The state's own mouseUp has to run first, since it commits the drag; after that, the next
    // press starts from the selection state again.
    current = selectionState.get();
}

void Header::Content::mouseDoubleClick(const juce::MouseEvent& e)
{
    auto* lane = laneAt(e.getEventRelativeTo(this).y);
    if (lane != nullptr && lane->getType() == arrange::Lane::sequencerLane)
        body.getContext().uiState.showPageBeside(ui::timelinePage, ui::contextPage);
}

bool Header::Content::keyPressed(const juce::KeyPress& key)
{
    if (shortcuts.matches("edit--delete", key))
    {
        const auto selected = selection.getSelected();
        if (!selected.empty())
            operations.deleteLanes(selected);
        // The key counts as handled even with nothing selected, so it does not travel on to a
        // parent component.
        return true;
    }

    if (shortcuts.matches("edit--select-all", key))
    {
        selection.selectAll();
        return true;
    }

    return false;
}

juce::PopupMenu Header::Content::makeAddMenu(AddMenuCallbackData& data) const
{
    juce::PopupMenu menu;
    data.operations = &operations;
    data.lanes = &laneSection;
    // The data is filled along with the menu, so the ids in it match what this menu offers and
    // nothing is left from an earlier one.
    data.existingSequencers.clear();

    for (const auto& item : sequencerItems)
        keyboard::addMenuItem(menu, item.itemId, item.text, shortcuts.getKeyDescription(item.command), true,
                              false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, addAutomationItem, "automation curve",
                          shortcuts.getKeyDescription("arrangement--add-automation"), true, false);

    juce::PopupMenu existing;
    int itemId = firstExistingItem;

    // Ids count up from firstExistingItem and lead to the operator's id rather than a pointer,
    // because the operator may be gone by the time the user chooses. Sequencers that already have
    // a lane are not offered.
    for (auto* op : patch.getAllOperators())
        if (operators::isStepSequencer(op->getType()) &&
            laneSection.findLane(arrange::Lane::sequencerLane, op->getId()) == nullptr)
        {
            existing.addItem(itemId, op->getName());
            data.existingSequencers[itemId++] = op->getId();
        }

    if (existing.getNumItems() > 0)
    {
        menu.addSeparator();
        menu.addSubMenu("Bring In Existing Module", existing);
    }

    return menu;
}

void Header::Content::addMenuChosen(int result, const AddMenuCallbackData& data, Patch& patch)
{
    if (data.operations == nullptr)
        return;

    for (const auto& item : sequencerItems)
        if (result == item.itemId)
        {
            data.operations->addSequencerLane(item.type);
            return;
        }

    if (result == addAutomationItem)
    {
        data.operations->addAutomationLane();
        return;
    }

    // A menu closed without a choice gives 0, which no menu item may use, so it ends here with
    // nothing done.
    const auto found = data.existingSequencers.find(result);
    if (found == data.existingSequencers.end())
        return;

    // The menu waited for the user: the module may have gone, or got a lane, meanwhile; a second lane of
    // one sequencer would show and edit the same clips twice.
    auto* op = patch.findOperator(found->second);
    if (op == nullptr || !operators::isStepSequencer(op->getType()))
        return;
    if (data.lanes != nullptr && data.lanes->findLane(arrange::Lane::sequencerLane, op->getId()) != nullptr)
        return;
    data.operations->addLaneForSequencer(*op);
}

void Header::Content::pushButtonClicked(mivo::PushButton*)
{
    // The menu is shown asynchronously and this call returns at once, so the callback shares
    // ownership of the data. If the content is deleted while the menu is open, the pointer turns
    // null and the raw pointers in the data are not followed.
    auto data = std::make_shared<AddMenuCallbackData>();
    auto menu = makeAddMenu(*data);
    const juce::Component::SafePointer<Content> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(addButton.get()),
                       [self, data](int result)
                       {
                           if (auto* content = self.getComponent())
                               addMenuChosen(result, *data, content->getPatch());
                       });
}
