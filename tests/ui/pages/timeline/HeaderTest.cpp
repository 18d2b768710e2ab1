/*
 * Drives the timeline's lane header column through synthetic mouse and key events and checks the
 * outcome in the lanes, the lane selection, the scroll bar and the undo history. A rig owns an
 * editor with its timeline page, and the fixture built on it sends each event straight to the
 * handlers of the list component, in the list's own coordinates. Positions are therefore plain
 * arithmetic on lane heights of 40 px, less the scroll offset. Gestures must run as press, drag,
 * release, and many tests clear the history or the selection first so that a later check sees
 * their own action alone.
 */
#include "TimelineRig.h"

#include "core/document/ModifiedFlag.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/TransportSettings.h"
#include "ui/pages/timeline/Header.h"
#include "ui/pages/timeline/HeaderContent.h"
#include "ui/pages/timeline/HeaderLaneHeader.h"
#include "ui/pages/timeline/HeaderMeterPanels.h"
#include "ui/pages/timeline/TempoDialog.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/popup/HoverBox.h"

using timelinerig::keyOf;
using timelinerig::mouseAt;
using timelinerig::TimelineRig;

namespace
{
const juce::ModifierKeys plainPress(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys shiftPress(juce::ModifierKeys::leftButtonModifier |
                                    juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys ctrlPress(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// Press and release share the centre point, so the pair reads as a click without movement. The
// handlers are called directly, which means the click has been delivered by the time this returns,
// though its effects may still arrive later.
void clickButton(juce::Component& button)
{
    const auto centre = button.getLocalBounds().getCentre();
    button.mouseDown(mouseAt(button, centre, centre));
    button.mouseUp(mouseAt(button, centre, centre));
}

/** The menu's entries as "id text", submenus as "> text" followed by their entries. */
std::vector<juce::String> addMenuEntries(const juce::PopupMenu& menu)
{
    std::vector<juce::String> entries;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            entries.push_back("-");
        else if (item.subMenu != nullptr)
        {
            // A submenu is flattened by recursion: its title counts as one entry and each inner
            // entry gets two more blanks in front. Separators count as well, so the size of the
            // result is not the number of items that can be chosen.
            entries.push_back("> " + item.text);
            for (const auto& inner : addMenuEntries(*item.subMenu))
                entries.push_back("  " + inner);
        }
        else
            entries.push_back(juce::String(item.itemID) + " " + item.text);
    }
    return entries;
}

// Fixture for the header column of a plug-in editor. The wrapper type is handed to the rig at
// construction, since the meter panels shown differ between a plug-in and the standalone
// application. Lanes are addressed by their current index, so lane(0) names another lane after a
// delete or a move.
class LaneHeaders : public editorrig::WindowTest
{
protected:
    explicit LaneHeaders(juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST)
        : rig(type)
    {
    }

    // The cast is to a reference, so a page whose header has another type ends the test with
    // std::bad_cast rather than a null pointer.
    Header& header() { return dynamic_cast<Header&>(rig.page().getHeader()); }
    Header::Content& list() { return header().getContent(); }
    arrange::Lane* lane(int index) { return rig.lanes().getLane(index); }
    std::vector<arrange::Lane*> selected() { return rig.laneSelection().getSelected(); }

    /** Three automation lanes of 40 px: edges at 40, 80 and 120 in the list. */
    void addThreeLanes()
    {
        for (int i = 0; i < 3; ++i)
            rig.operations().addAutomationLane();
        // Without this the three additions would remain as undo steps, and tests that ask
        // canUndo() after a gesture would find them.
        rig.history().clear();
    }

    // The position serves as its own press point, as no drag has happened yet. A gesture goes on
    // with dragTo() and release(), which must be given the same starting point.
    void press(juce::Point<int> at, juce::ModifierKeys mods = plainPress)
    {
        list().mouseDown(mouseAt(list(), at, at, mods));
    }

    // The press point comes first here, whereas mouseAt() takes the current position first.
    // Swapping the two would reverse the direction of the drag.
    void dragTo(juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = plainPress)
    {
        list().mouseDrag(mouseAt(list(), to, from, mods));
    }

    void release(juce::Point<int> from, juce::Point<int> at, juce::ModifierKeys mods = plainPress)
    {
        list().mouseUp(mouseAt(list(), at, from, mods));
    }

    TimelineRig rig;
};

// Same fixture with the standalone wrapper, where both the time signature panel and the tempo
// panel are shown from the start.
class StandaloneHeaders : public LaneHeaders
{
protected:
    StandaloneHeaders() : LaneHeaders(juce::AudioProcessor::wrapperType_Standalone) {}
};
} // namespace

TEST_F(LaneHeaders, InAPlugInThePanelsFollowInternalSyncAndTheListStartsBelowTheRuler)
{
    auto& panels = header().getMeterPanels();
    const int w = header().getWidth();
    EXPECT_FALSE(panels.getTimeSignaturePanel().isVisible());
    EXPECT_FALSE(panels.getTempoPanel().isVisible());
    // With neither panel shown the list starts at 37. The time signature panel adds its 32 px,
    // giving 69 below, and the list must stay level with the clip area of the body beside it.
    EXPECT_EQ(list().getY(), 37);

    rig.editor().getServices().transportSettings.setInternalSync(true);
    EXPECT_TRUE(panels.getTimeSignaturePanel().isVisible());
    EXPECT_EQ(panels.getTimeSignaturePanel().getBounds(), juce::Rectangle<int>(0, 0, w, 32));
    EXPECT_FALSE(panels.getTempoPanel().isVisible());
    EXPECT_EQ(list().getY(), 69);
    EXPECT_EQ(list().getY(), rig.body().getClipArea().getY());
}

TEST_F(StandaloneHeaders, BothPanelsShowAndTheirButtonsOpenTheDialogAtTheCaretsBar)
{
    auto& panels = header().getMeterPanels();
    const int w = header().getWidth();
    EXPECT_EQ(panels.getTempoPanel().getBounds(), juce::Rectangle<int>(0, 32, w, 24));
    EXPECT_EQ(panels.getTempoPanel().getAddButton().getBounds(), juce::Rectangle<int>(w - 28, 0, 22, 22));
    // The two panels stack up: 37 + 32 + 24 = 93. Enabling the loop then moves the list down by
    // another 8 px, to 101.
    EXPECT_EQ(list().getY(), 93);
    rig.editor().getServices().arrangerSettings.setLoopEnabled(true);
    EXPECT_EQ(list().getY(), 101);

    // A bar here is 3840 ticks, so tick 11620 lies 100 ticks into the bar with index 3, counted
    // from zero. The dialog has to report the bar that holds the caret, not the nearest bar line.
    rig.body().setCaretPosition(3 * 3840 + 100, false);
    clickButton(panels.getTempoPanel().getAddButton());
    auto* box = rig.editor().getHoverBox();
    ASSERT_NE(box, nullptr);
    auto* dialog = dynamic_cast<TempoDialog*>(box->getContent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getBar(), 3);
    // The box opens 2 px to the right of and 2 px below the panel's lower right corner, the panel
    // being 24 px high. The point is converted because the box is positioned in the main
    // component.
    const auto corner = rig.editor().getMainComponent().getLocalPoint(&panels.getTempoPanel(),
                                                                      juce::Point<int>(w + 2, 24 + 2));
    EXPECT_EQ(box->getPosition(), corner);
}

TEST_F(StandaloneHeaders, EachPanelsTooltipNamesTheKeysOfItsOwnCommand)
{
    auto& panels = header().getMeterPanels();
    auto& shortcuts = rig.editor().getShortcuts();
    shortcuts.addKey("arrangement--add-tempo", juce::KeyPress('y', juce::ModifierKeys::altModifier, 0));
    // Adding a key is followed by an explicit broadcast, and the tooltips are read after it. The
    // key belongs to the tempo command alone, so the time signature tooltip must remain without a
    // key description.
    shortcuts.broadcast();
    EXPECT_EQ(panels.getTempoPanel().getAddButton().getTooltip(),
              keyboard::appendKeyDescription("Add a tempo change at the current cursor position", shortcuts,
                                             "arrangement--add-tempo"));
    EXPECT_TRUE(panels.getTempoPanel().getAddButton().getTooltip().contains("ALT"));
    EXPECT_EQ(panels.getTimeSignaturePanel().getAddButton().getTooltip(),
              "Add a time signature change at the current cursor position");
}

TEST_F(LaneHeaders, HeadersSitLevelWithTheirLanesAndTheAddButtonBelowTheLast)
{
    const int w = list().getWidth();
    EXPECT_EQ(list().getAddButton().getBounds(), juce::Rectangle<int>((w - 22) / 2 + 1, 0, 22, 22));

    addThreeLanes();
    // The half pixel shows the rounding: the second lane runs from 40 to 100.5, its header gets 60
    // px, and the third header starts at 100. The end at 140.5 puts the add button at 140.
    lane(1)->setHeight(60.5);
    EXPECT_EQ(list().getLaneHeader(lane(1))->getBounds(), juce::Rectangle<int>(0, 40, w, 60));
    EXPECT_EQ(list().getLaneHeader(lane(2))->getBounds(), juce::Rectangle<int>(0, 100, w, 40));
    EXPECT_EQ(list().getAddButton().getY(), 140);

    lane(2)->setHeight(500.0); // now the list scrolls
    rig.body().getScrollBar().setCurrentRangeStart(30.0, juce::sendNotificationSync);
    // Headers move against the scroll offset, so the lane whose top is at 40 appears at 40 - 30 =
    // 10.
    EXPECT_EQ(list().getLaneHeader(lane(1))->getY(), 10);

    // The pointer is taken before the delete because lane(0) means the following lane afterwards.
    // That lane moves up to the top of the content, and with the scroll offset still at 30 its
    // header sits at -30.
    auto* gone = lane(0);
    rig.operations().deleteLanes({gone});
    EXPECT_EQ(list().getLaneHeader(gone), nullptr);
    EXPECT_EQ(list().getLaneHeader(lane(0))->getY(), -30);
    EXPECT_EQ(list().getAddButton().getY(), -30 + 60 + 500);
}

TEST_F(LaneHeaders, AHeaderShowsItsCurvesNameAndColourAndItsSelection)
{
    auto& curve = rig.addCurve();
    auto* header = list().getLaneHeader(lane(0));
    ASSERT_NE(header, nullptr);
    curve.setName("Cutoff");
    curve.setColour(juce::Colours::orange);
    EXPECT_EQ(header->getShownName(), "Cutoff");
    EXPECT_EQ(header->getShownColour(), juce::Colours::orange);
    EXPECT_TRUE(header->isShownSelected()); // a new lane is selected
    // Clearing the selection must reach the header through its own update; the test never tells
    // the header to refresh.
    rig.laneSelection().clear();
    EXPECT_FALSE(header->isShownSelected());

    auto& sequencer = rig.addSequencer();
    // A sequencer's name is changed through its attribute, not through a setter on the operator as
    // with the curve, so the header must follow both sources.
    sequencer.getNameAttribute()->setValue("Bassline");
    EXPECT_EQ(list().getLaneHeader(lane(1))->getShownName(), "Bassline");
}

TEST_F(LaneHeaders, ThePowerToggleAndTheCloseButtonEachMakeOneUndoStep)
{
    auto& curve = rig.addCurve();
    rig.history().clear();
    auto* header = list().getLaneHeader(lane(0));
    ASSERT_NE(header->getPowerButton(), nullptr);
    EXPECT_TRUE(header->getPowerButton()->getToggleState());

    clickButton(*header->getPowerButton());
    EXPECT_FALSE(curve.isEnabled());
    ASSERT_TRUE(rig.history().undo());
    EXPECT_TRUE(curve.isEnabled());
    // The toggle is polled, as its state may follow the undo later than the curve's own flag,
    // which was checked directly above.
    EXPECT_TRUE(rig.editorRig().runUntil([&] { return header->getPowerButton()->getToggleState(); }));

    clickButton(header->getCloseButton());
    // The lane count is polled too, so the lane need not be gone when the click returns. The
    // header pointer must not be used from here on; after the undo, lane and header are both
    // looked up afresh.
    ASSERT_TRUE(rig.editorRig().runUntil([&] { return rig.lanes().size() == 0; }));
    EXPECT_EQ(list().getLaneHeader(lane(0)), nullptr);
    ASSERT_TRUE(rig.history().undo());
    EXPECT_NE(list().getLaneHeader(rig.lanes().getLane(0)), nullptr);
}

// Covers how a click settles the selection. The second argument of select() decides whether the
// lane replaces the selection (true) or joins it (false).
TEST_F(LaneHeaders, APressBelowTheLanesClearsTheSelectionAndAReleaseLeavesOnlyThePressedLane)
{
    addThreeLanes();
    rig.laneSelection().select(lane(0), true);
    rig.laneSelection().select(lane(2), false);

    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        std::vector<int> after;
    };
    for (const auto& c : {Case{"plain", plainPress, {2}}, Case{"shift", shiftPress, {0, 2}}})
    {
        SCOPED_TRACE(c.what);
        rig.laneSelection().select(lane(0), true);
        rig.laneSelection().select(lane(2), false);
        // Height 100 lies in the third lane, which spans 80 to 120 and is already selected.
        // Narrowing the selection on the press would make it impossible to drag several lanes
        // together, so a plain click does it on release, while shift keeps both lanes.
        press({60, 100}, c.mods);
        EXPECT_EQ(selected().size(), 2u) << "the press keeps the selection for a drag";
        release({60, 100}, {60, 100}, c.mods);
        std::vector<arrange::Lane*> expected;
        for (int i : c.after)
            expected.push_back(lane(i));
        EXPECT_EQ(selected(), expected);
    }

    rig.laneSelection().select(lane(2), true);
    press({60, 10}, ctrlPress);
    release({60, 10}, {60, 10}, ctrlPress);
    // The order is that of selecting, not of the lanes: the ctrl click at height 10 appends the
    // first lane behind the third.
    EXPECT_EQ(selected(), (std::vector<arrange::Lane*>{lane(2), lane(0)}));

    // The lanes end at 120, so height 200 is empty space, where a plain click deselects
    // everything.
    press({60, 200});
    release({60, 200}, {60, 200});
    EXPECT_TRUE(selected().empty());
}

TEST_F(LaneHeaders, ALaneDragStartsAtFivePixelsAndEveryDropIsOneUndoStep)
{
    addThreeLanes();
    const juce::Point<int> start(60, 10);

    press(start);
    // Four pixels are still a click. The insert point exists just while a lane drag is running, so
    // it tells whether the drag has started, and at five pixels it has.
    dragTo(start, start + juce::Point<int>(0, 4));
    EXPECT_EQ(list().getInsertPoint(), nullptr);
    dragTo(start, start + juce::Point<int>(0, 5));
    ASSERT_NE(list().getInsertPoint(), nullptr);
    release(start, start + juce::Point<int>(0, 5)); // dropped where it was
    EXPECT_EQ(list().getInsertPoint(), nullptr);
    // Even a drop at the lane's old place is recorded, hence the clear before the second drag.
    EXPECT_TRUE(rig.history().canUndo());
    rig.history().clear();

    auto* first = lane(0);
    press(start);
    const juce::Point<int> below(60, 125);
    dragTo(start, below);
    // The marker is 2 px high and ends on the last lane's lower edge: 120 - 2 = 118. The pointer
    // at 125 is already past that edge, so the drop puts the first lane at index 2, and a single
    // undo brings it back.
    EXPECT_EQ(list().getInsertPoint()->getBounds(), juce::Rectangle<int>(0, 118, list().getWidth(), 2));
    release(start, below);
    EXPECT_EQ(lane(2), first);
    ASSERT_TRUE(rig.history().undo());
    EXPECT_EQ(lane(0), first);
    EXPECT_FALSE(rig.history().canUndo());
}

TEST_F(LaneHeaders, DeleteAndSelectAllWorkOnTheList)
{
    addThreeLanes();
    rig.laneSelection().clear();
    EXPECT_TRUE(list().keyPressed(keyOf(rig.editor(), "edit--select-all")));
    EXPECT_EQ(selected(), (std::vector<arrange::Lane*>{lane(0), lane(1), lane(2)}));

    rig.laneSelection().select(lane(1), true);
    EXPECT_TRUE(list().keyPressed(keyOf(rig.editor(), "edit--delete")));
    EXPECT_EQ(rig.lanes().size(), 2);
    // An unassigned key must return false, which lets JUCE offer the key press to the parent
    // components.
    EXPECT_FALSE(list().keyPressed(juce::KeyPress('q')));
}

// Heights lie outside the undo history, so a resize has to set the modified flag by itself.
TEST_F(LaneHeaders, ADraggedLaneHeightMarksTheDocumentChangedWithoutAnUndoStep)
{
    addThreeLanes();
    auto& modified = rig.editorRig().getCore().getModifiedFlag();
    // Adding lanes may have marked the document already, so the flag is reset to make the later
    // checks depend on the drags alone.
    modified.set(false);
    const juce::Point<int> edge(60, 40);
    press(edge);
    release(edge, edge); // no movement, nothing changed
    EXPECT_FALSE(modified.isSet());

    press(edge);
    dragTo(edge, edge + juce::Point<int>(0, 15));
    release(edge, edge + juce::Point<int>(0, 15));
    // The pointer's 15 px go straight into the height of the lane above the edge: 40 + 15 = 55.
    EXPECT_EQ(lane(0)->getHeight(), 55.0);
    EXPECT_TRUE(modified.isSet());
    EXPECT_FALSE(rig.history().canUndo());
}

TEST_F(LaneHeaders, TheAddMenuOffersTheSequencersTheAutomationCurveAndModulesWithoutALane)
{
    Header::Content::AddMenuCallbackData data;
    // Four sequencer kinds, a separator and the automation curve make six entries. Building the
    // menu also fills data, which maps item ids to operator ids for the choice made later.
    EXPECT_EQ(addMenuEntries(list().makeAddMenu(data)).size(), 6u)
        << "no submenu without modules to bring in";

    auto& sequencer = rig.addSequencer();
    sequencer.getNameAttribute()->setValue("Lead");
    // Deleting the lane leaves the sequencer in the patch, which is what makes it a module to
    // bring in. Ids for such modules start at 6, right after the fixed items 1 to 5.
    rig.operations().deleteLanes({rig.lanes().findSequencerLane(sequencer.getId())});
    ASSERT_NE(rig.editor().getPatch().findOperator(sequencer.getId()), nullptr);

    const auto entries = addMenuEntries(list().makeAddMenu(data));
    const std::vector<juce::String> expected{"1 mono step sequencer",
                                             "2 poly step sequencer",
                                             "3 grid step sequencer",
                                             "4 aux step sequencer",
                                             "-",
                                             "5 automation curve",
                                             "-",
                                             "> Bring In Existing Module",
                                             "  6 Lead"};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(data.existingSequencers.at(6), sequencer.getId());

    auto& patch = rig.editor().getPatch();
    // The handler is static and gets the recorded data and the patch, so it needs no list
    // component to be alive when the choice arrives.
    Header::Content::addMenuChosen(6, data, patch);
    EXPECT_NE(rig.lanes().findSequencerLane(sequencer.getId()), nullptr);
    Header::Content::addMenuChosen(5, data, patch);
    EXPECT_EQ(rig.lanes().getLane(rig.lanes().size() - 1)->getType(), arrange::Lane::automationLane);
    Header::Content::addMenuChosen(3, data, patch);
    // A sequencer lane carries the id of its operator, so the new last lane leads to the operator
    // that item 3 created.
    auto* grid = patch.findOperator(rig.lanes().getLane(rig.lanes().size() - 1)->getId());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getType(), 4);
    const int count = rig.lanes().size();
    // JUCE menus report 0 when they are dismissed without a choice, and 99 belongs to no entry;
    // neither may add a lane.
    Header::Content::addMenuChosen(0, data, patch);
    Header::Content::addMenuChosen(99, data, patch);
    EXPECT_EQ(rig.lanes().size(), count);
}

TEST_F(LaneHeaders, RevealingALaneScrollsItWhollyIntoView)
{
    for (int i = 0; i < 30; ++i)
        rig.operations().addAutomationLane();
    auto& bar = rig.body().getScrollBar();
    const int v = list().getHeight();

    list().revealLane(lane(29));
    // Thirty lanes make 1200 px, so the last one is wholly visible once the view ends there, at
    // offset 1200 - v. Revealing upwards aligns the lane's top instead: lane 2 starts at 80.
    EXPECT_EQ((int)bar.getCurrentRangeStart(), 30 * 40 - v);
    list().revealLane(lane(29));
    EXPECT_EQ((int)bar.getCurrentRangeStart(), 30 * 40 - v) << "already visible";
    list().revealLane(lane(2));
    EXPECT_EQ((int)bar.getCurrentRangeStart(), 80);
}

TEST_F(LaneHeaders, ADoubleClickOnASequencerLaneShowsTheContextPageBesideAndOnACurveLaneNothing)
{
    rig.addCurve();
    rig.addSequencer();
    auto& ui = rig.editor().getUiState();
    ui.setSplitMode(0);
    ui.setPage(0, 4);
    // The second page and the split mode are saved as a pair, so a change to either one by the
    // click on the curve lane shows up. The curve lane covers 0 to 40 and the sequencer lane 40 to
    // 80, which gives the heights 10 and 50.
    const auto before = std::make_pair(ui.getPage(1), ui.getSplitMode());

    const juce::Point<int> onCurve(60, 10), onSequencer(60, 50);
    list().mouseDoubleClick(mouseAt(list(), onCurve, onCurve, plainPress, 2));
    EXPECT_EQ(std::make_pair(ui.getPage(1), ui.getSplitMode()), before);

    list().mouseDoubleClick(mouseAt(list(), onSequencer, onSequencer, plainPress, 2));
    EXPECT_TRUE(ui.getPage(0) == 6 || ui.getPage(1) == 6);
}

TEST_F(LaneHeaders, AnEdgeFromTwoAboveToFourBelowResizesTheUpperLaneOrWithAModifierEveryLane)
{
    addThreeLanes(); // edges at 40, 80 and 120
    const juce::ModifierKeys altPress(juce::ModifierKeys::leftButtonModifier |
                                      juce::ModifierKeys::altModifier);

    struct Case
    {
        const char* what;
        int pressY, dy;
        juce::ModifierKeys mods;
        std::vector<double> heights;
    };
    // The grip around the edge at 40 runs from 38 to 44 inclusive. The drag distance is added to
    // the old height, so a press at 44 moved by 10 gives 50, not 54. Results are limited to 20 to
    // 500: 40 - 35 becomes 20 and 40 + 600 becomes 500.
    const Case cases[] = {
        {"2 px above the edge", 38, 10, plainPress, {50, 40, 40}},
        {"4 px below it, inside the next header", 44, 10, plainPress, {50, 40, 40}},
        {"5 px below it is the next header", 45, 10, plainPress, {40, 40, 40}},
        {"the second edge", 82, -10, plainPress, {40, 30, 40}},
        {"shift: every lane", 44, 10, shiftPress, {50, 50, 50}},
        {"ctrl: every lane", 44, 10, ctrlPress, {50, 50, 50}},
        {"alt: every lane", 44, 10, altPress, {50, 50, 50}},
        {"never below 20", 44, -35, shiftPress, {20, 20, 20}},
        {"never above 500", 40, 600, plainPress, {500, 40, 40}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i)
            lane(i)->setHeight(40.0);
        rig.laneSelection().clear();
        const juce::Point<int> at(60, c.pressY), to(60, c.pressY + c.dy);

        press(at, c.mods);
        dragTo(at, to, c.mods);
        release(at, to, c.mods);
        EXPECT_EQ((std::vector<double>{lane(0)->getHeight(), lane(1)->getHeight(), lane(2)->getHeight()}),
                  c.heights);
        // The press at 45 falls on the second header and its 10 px start a lane drag, whose drop
        // is recorded. The resizes leave no undo step.
        EXPECT_EQ(rig.history().canUndo(), c.pressY == 45) << "only the header drag is an undo step";
        rig.history().clear();
    }
}

TEST_F(LaneHeaders, ALaneDragNearTheLaneAreasTopOrBottomScrollsTheListOneStepPerEvent)
{
    for (int i = 0; i < 30; ++i)
        rig.operations().addAutomationLane();
    auto& bar = rig.body().getScrollBar();
    auto& area = rig.body().getClipArea();
    // The scroll zones are measured in the clip area, while the list's handlers expect list
    // coordinates, so each case is converted.
    const auto listY = [&](int yInArea)
    { return list().getLocalPoint(&area, juce::Point<int>(0, yInArea)).y; };
    const int h = area.getHeight();

    struct Case
    {
        const char* what;
        int yInArea;
        int moved;
    };
    // The zones are the first ten rows (0 to 9) and the last ten (h - 10 to h - 1), each worth 5
    // px per event. A pointer below the area scrolls nothing.
    const Case cases[] = {
        {"9 px below the top", 9, -5},
        {"10 px below the top", 10, 0},
        {"the middle", h / 2, 0},
        {"11 px above the bottom", h - 11, 0},
        {"10 px above the bottom", h - 10, 5},
        {"on the last row", h - 1, 5},
        {"below the area", h + 5, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Offset 200 leaves room in both directions, so that neither end of the scroll range can
        // hide a step.
        bar.setCurrentRangeStart(200.0, juce::sendNotificationSync);
        rig.laneSelection().clear();
        const juce::Point<int> start(60, listY(h / 2));
        const juce::Point<int> to(60, listY(c.yInArea));
        press(start);
        // The drag is started in the middle, outside both zones, which leaves exactly one event to
        // account for the scrolling measured below.
        dragTo(start, start + juce::Point<int>(0, 5)); // the lane drag starts
        ASSERT_NE(list().getInsertPoint(), nullptr);
        EXPECT_EQ((int)bar.getCurrentRangeStart(), 200);

        dragTo(start, to);
        EXPECT_EQ((int)bar.getCurrentRangeStart(), 200 + c.moved);
        release(start, start);
        rig.history().clear();
    }
}

TEST_F(LaneHeaders, SelectAllTakesSequencerAndCurveLanesInLaneOrderWithOneBroadcast)
{
    auto& first = rig.addSequencer();
    rig.addCurve();
    auto& second = rig.addSequencer();
    // Starting from one selected lane ensures that select-all really changes the selection. Three
    // lanes must still cause one notification, not one per lane.
    rig.laneSelection().select(lane(1), true);

    struct Counter : Broadcaster::Listener
    {
        int count = 0;
        void broadcasterChanged(Broadcaster&) override { ++count; }
    } counter;
    rig.laneSelection().addListener(&counter);
    EXPECT_TRUE(list().keyPressed(keyOf(rig.editor(), "edit--select-all")));
    rig.laneSelection().removeListener(&counter);

    EXPECT_EQ(selected(), (std::vector<arrange::Lane*>{lane(0), lane(1), lane(2)}));
    EXPECT_EQ(counter.count, 1);
    // The operator selection follows the lane selection, but a curve lane contributes no operator,
    // so two ids remain, in lane order.
    EXPECT_EQ(rig.editor().getOperatorSelection().getSelectionSubject(),
              (std::vector<int>{first.getId(), second.getId()}));
}

TEST_F(LaneHeaders, ABringInItemDoesNothingWhenItsModuleWentOrGotALaneWhileTheMenuWasOpen)
{
    auto& patch = rig.editor().getPatch();
    auto& kept = rig.addSequencer();
    auto& deleted = rig.addSequencer();
    rig.operations().deleteLanes({rig.lanes().findSequencerLane(kept.getId())});
    rig.operations().deleteLanes({rig.lanes().findSequencerLane(deleted.getId())});
    // The id is saved now because the reference to the sequencer must not be used once the
    // operator has been deleted from the patch.
    const int deletedId = deleted.getId();

    Header::Content::AddMenuCallbackData data;
    list().makeAddMenu(data);
    ASSERT_EQ(data.existingSequencers.size(), 2u);
    const int lanesBefore = rig.lanes().size();

    // The recorded data still lists both modules, as it would with an open menu. One then gets its
    // lane elsewhere and the other leaves the patch, so both items are stale when they are chosen.
    rig.operations().addLaneForSequencer(kept); // meanwhile, from elsewhere
    patch.deleteOperator(deletedId);
    rig.history().clear();

    for (const auto& [item, id] : data.existingSequencers)
        Header::Content::addMenuChosen(item, data, patch);
    // The one extra lane is the one added above. Clearing the history beforehand lets the last
    // check show that the stale choices recorded nothing either.
    EXPECT_EQ(rig.lanes().size(), lanesBefore + 1);
    EXPECT_EQ(rig.lanes().findSequencerLane(deletedId), nullptr);
    EXPECT_FALSE(rig.history().canUndo());
}
