/*
 * Drives the timeline's commands by key press, by header mouse events and by direct calls, and
 * checks what they do to lanes, curves, selection and caret. Most tests then undo, because a
 * command that touches several things at once, such as a lane with its module or a curve with its
 * mappings, has to come back as one step. Key presses enter through the page and return whether
 * they were taken. Objects that were deleted and restored are looked up again, since undo need not
 * bring back the same instance.
 */
#include "TimelineRig.h"

#include "ui/pages/timeline/Header.h"
#include "ui/pages/timeline/HeaderContent.h"
#include "ui/pages/timeline/HeaderLaneHeader.h"

#include "arrangement/AutomationCurveSourceProvider.h"
#include "arrangement/Curve.h"
#include "arrangement/CurveSinkProvider.h"
#include "arrangement/EnablementProxy.h"
#include "core/document/UiState.h"
#include "foundation/undo/CompoundAction.h"
#include "library/FragmentImport.h"
#include "library/ModuleActions.h"
#include "mappings/ControllerMappings.h"
#include "mappings/base/TargetTags.h"
#include "patch/operators/Operator.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/TransportSettings.h"
#include "timing/time/Metre.h"
#include "ui/window/TransportComp.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/PodAttrBase.h"

using timelinerig::keyOf;
using timelinerig::TimelineRig;

namespace
{
class TimelineCommands : public editorrig::WindowTest
{
protected:
    bool key(const juce::KeyPress& k) { return rig.page().keyPressed(k); }
    // Sends the key that the editor has for the command, so callers depend on the command's id and
    // not on a particular key.
    bool command(const juce::String& id) { return key(keyOf(rig.editor(), id)); }
    Patch& patch() { return rig.editor().getPatch(); }
    // The last lane of the selection, or null when nothing is selected.
    arrange::Lane* current()
    {
        auto& s = rig.laneSelection();
        return s.isEmpty() ? nullptr : s.get(s.size() - 1);
    }

    TimelineRig rig;
};

juce::KeyPress alt(char c)
{
    return juce::KeyPress(c, juce::ModifierKeys::altModifier, 0);
}
} // namespace

TEST_F(TimelineCommands, SequencerKeysAddAModuleFollowingTheTimelineWithItsSelectedLane)
{
    struct Case
    {
        juce::KeyPress key;
        int type;
    };
    // The type is the number the new operator must report, so a key wired to the wrong kind of
    // module fails under its own trace.
    for (const auto& c : {Case{alt('m'), 1}, Case{alt('p'), 3}, Case{alt('g'), 4}, Case{alt('x'), 2}})
    {
        SCOPED_TRACE(c.type);
        const int before = rig.lanes().size();
        ASSERT_TRUE(key(c.key));
        ASSERT_EQ(rig.lanes().size(), before + 1);
        // A new lane goes to the end, so its index is the former lane count.
        auto* lane = rig.lanes().getLane(before);
        auto* op = patch().findOperator(lane->getId());
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->getType(), c.type);
        // ALaneForAnExistingSequencerMakesItFollowTheTimeline expects the same value 2 when a lane
        // is given to an existing module.
        EXPECT_EQ(dynamic_cast<AttrEnum*>(op->findPersistable("patternConduct"))->getValue(), 2);
        EXPECT_EQ(rig.laneSelection().getSelected(), std::vector<arrange::Lane*>{lane});
    }

    // One undo takes the lane and the module back together.
    const int id = current()->getId();
    // Four modules were added, and this takes back the last one alone.
    rig.history().undo();
    EXPECT_EQ(patch().findOperator(id), nullptr);
    EXPECT_EQ(rig.lanes().findSequencerLane(id), nullptr);
}

TEST_F(TimelineCommands, TheAutomationKeyAddsANamedCurveWithItsLane)
{
    // Two presses are needed to see the numbering: the first curve gets the plain name and the
    // second the suffix (2).
    ASSERT_TRUE(key(alt('a')));
    ASSERT_TRUE(key(alt('a')));
    auto& curves = rig.editor().getAutomationCurves();
    ASSERT_EQ(curves.getNumCurves(), 2);
    EXPECT_EQ(curves.find(1)->getName(), "automation curve");
    EXPECT_EQ(curves.find(2)->getName(), "automation curve (2)");
    // Curve lanes are looked up with 1 as the first argument and the curve's id as the second;
    // sequencer lanes have findSequencerLane.
    EXPECT_EQ(current(), rig.lanes().findLane(1, 2));

    rig.history().undo();
    EXPECT_EQ(curves.find(2), nullptr);
    EXPECT_EQ(rig.lanes().findLane(1, 2), nullptr);
}

TEST_F(TimelineCommands, TheRestOfTheTableKeepsItsDefaultKeys)
{
    struct Case
    {
        const char* command;
        juce::KeyPress key;
    };
    // JUCE's command modifier is Ctrl on Windows and Linux and Cmd on macOS, so the table holds on
    // each of them.
    const auto ctrl = juce::ModifierKeys::commandModifier;
    for (const auto& c : {Case{"arrangement--toggle-power", juce::KeyPress('0', ctrl, 0)},
                          Case{"arrangement--toggle-auto-scroll", alt('f')},
                          Case{"edit--paste", juce::KeyPress('v', ctrl, 0)},
                          Case{"arrangement--convert-alias-to-new-pattern", juce::KeyPress('w', ctrl, 0)},
                          Case{"arrangement--new-pattern", juce::KeyPress('r', ctrl, 0)},
                          Case{"edit--activate", juce::KeyPress(juce::KeyPress::returnKey)}})
    {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(rig.editor().getShortcuts().matches(c.command, c.key));
    }
    // Paste has a second default key beside the one in the table.
    EXPECT_TRUE(rig.editor().getShortcuts().matches(
        "edit--paste", juce::KeyPress(juce::KeyPress::insertKey, juce::ModifierKeys::shiftModifier, 0)));

    EXPECT_TRUE(command("edit--activate"));
    auto& state = rig.editor().getUiState();
    // The second page counts only while the view is split; otherwise its value says nothing about
    // what is shown.
    EXPECT_TRUE(state.getPage(0) == ui::contextPage ||
                (state.getSplitMode() != 0 && state.getPage(1) == ui::contextPage));
}

TEST_F(TimelineCommands, CursorKeysWalkTheLanesAndShiftAddsThem)
{
    const juce::KeyPress up(juce::KeyPress::upKey), down(juce::KeyPress::downKey);
    const juce::KeyPress shiftDown(juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_TRUE(key(up)); // no lanes: nothing, and still taken

    for (int i = 0; i < 3; ++i)
        rig.operations().addAutomationLane();
    // Adding a lane selects it, so the selection is cleared to see where the keys start from
    // nothing.
    rig.laneSelection().clear();
    auto* first = rig.lanes().getLane(0);
    auto* second = rig.lanes().getLane(1);
    auto* last = rig.lanes().getLane(2);

    // Without a selection, up starts at the last lane and down, further below, at the first.
    key(up);
    EXPECT_EQ(rig.laneSelection().getSelected(), std::vector<arrange::Lane*>{last});
    // Three presses for two steps: last to second, second to first, and the third stays at the
    // first instead of wrapping round.
    key(up);
    key(up);
    key(up);
    EXPECT_EQ(rig.laneSelection().getSelected(), std::vector<arrange::Lane*>{first});

    rig.laneSelection().clear();
    key(down);
    EXPECT_EQ(current(), first);
    key(shiftDown);
    EXPECT_EQ(rig.laneSelection().getSelected(), (std::vector<arrange::Lane*>{first, second}));
    // A plain key goes on from the last selected lane and replaces the whole selection: from
    // second to last, where the next press stays.
    key(down);
    key(down);
    EXPECT_EQ(rig.laneSelection().getSelected(), std::vector<arrange::Lane*>{last});
}

TEST_F(TimelineCommands, CursorKeysMoveTheCaretAlongTheDivisionsOfEachBar)
{
    rig.editor().getServices().transportSettings.setInternalSync(true);
    rig.editor().getServices().metre.setTimeSignature(0, {3, 4});
    rig.editor().getServices().arrangerSettings.setQuantize(3); // "1/4"
    // A 3/4 bar is 2880 ticks and a quarter 960, so 2800 lies off the grid just before the second
    // bar. The first step right goes to the next division, not a full 960 on.
    rig.body().setCaretPosition(2800, false);

    const juce::KeyPress left(juce::KeyPress::leftKey), right(juce::KeyPress::rightKey);
    EXPECT_TRUE(key(right));
    EXPECT_EQ(rig.body().getCaretPosition(), 2880);
    key(right);
    EXPECT_EQ(rig.body().getCaretPosition(), 3840);
    // From 3840 the steps are 2880, 1920 and 960, across the bar line at 2880.
    key(left);
    key(left);
    key(left);
    EXPECT_EQ(rig.body().getCaretPosition(), 960);
    // The first press reaches 0, and the other two must stay there instead of going negative.
    for (int i = 0; i < 3; ++i)
        key(left);
    EXPECT_EQ(rig.body().getCaretPosition(), 0);
}

TEST_F(TimelineCommands, ShiftWithTheCaretSelectsTheClipsBetweenAnchorAndCaret)
{
    auto& sequencer = rig.addSequencer();
    rig.addClip(sequencer, 0, 960);
    rig.addClip(sequencer, 3840, 960);
    rig.addClip(sequencer, 9600, 960);
    rig.editor().getServices().arrangerSettings.setQuantize(0); // bars
    auto& lane = rig.sequencerLane(sequencer);
    const juce::KeyPress shiftRight(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0);
    // The anchor is set past the end of the first clip at 960, so that clip stays out of the
    // ranges below.
    rig.body().setCaretPosition(1000, false);

    // The range ends at 3840, exactly where the second clip starts, and that already counts as
    // touching it.
    key(shiftRight); // 1000 .. 3840: touches the second clip
    EXPECT_EQ(rig.body().getObjectSelection().getClips(),
              arrange::ArrObjectSelection::ClipBlocks{lane.blockAt(3841)});
    key(shiftRight); // 1000 .. 7680
    key(shiftRight); // 1000 .. 11520
    // The third clip starts at 9600 and is reached by the step to 11520; with the second clip that
    // makes two.
    EXPECT_EQ(rig.body().getObjectSelection().getClips().size(), 2u);

    // Moving without shift drops the anchor, so a later shift starts a new range.
    key(juce::KeyPress(juce::KeyPress::leftKey));
    EXPECT_FALSE(rig.body().hasRangeAnchor());
}

TEST_F(TimelineCommands, PowerSwitchesEveryLaneOnWhenAnyIsOffElseOff)
{
    auto& a = rig.addSequencer();
    auto& curve = rig.addCurve();
    auto* seqLane = rig.lanes().findSequencerLane(a.getId());
    auto* curveLane = rig.lanes().findLane(1, curve.getId());
    rig.laneSelection().select(seqLane, true);
    // False adds to the selection instead of replacing it, so the command works on both lanes.
    rig.laneSelection().select(curveLane, false);
    // With one of the two lanes off, the first toggle must switch on and not flip each lane by
    // itself.
    curve.setEnabled(false);

    EXPECT_TRUE(command("arrangement--toggle-power"));
    EXPECT_TRUE(rig.body().getLaneComponent(seqLane)->isLaneEnabled());
    EXPECT_TRUE(curve.isEnabled());

    command("arrangement--toggle-power");
    EXPECT_FALSE(rig.body().getLaneComponent(seqLane)->isLaneEnabled());
    EXPECT_FALSE(curve.isEnabled());

    // One undo restores both lanes, although a module and a curve are switched in different
    // places.
    rig.history().undo();
    EXPECT_TRUE(rig.body().getLaneComponent(seqLane)->isLaneEnabled());
    EXPECT_TRUE(curve.isEnabled());
}

TEST_F(TimelineCommands, DeletingAnAutomationLaneTakesItsMappingsAndReferencesInOneStep)
{
    auto& curves = rig.editor().getAutomationCurves();
    auto& curve = rig.addCurve();
    const int id = curve.getId();
    curve.setName("Cutoff");
    curve.setSegment(0, 0.2, 0.5, 960);
    // The inserted segment lands behind segment 0, which still has the length 960 after the undo
    // below.
    curve.insertSegment(-1, 0.9, 0.5, 0);

    // The curve is now referred to from outside twice: as the source of a mapping here, and by a
    // module's attribute further down. Deleting the lane must clear both.
    auto& mappings = rig.editor().getControllerMappings();
    ASSERT_TRUE(mappings.addMapping(controller::makeAutomationCurveSourceTag(id), makeTransportTargetTag(),
                                    true, nullptr));
    // The id is taken before the module exists, because the action is built with it and the module
    // is looked up by it afterwards.
    const int automationId = patch().nextFreeId();
    ASSERT_TRUE(rig.editor().getActionHandler().performAction(
        module::makeCreateModuleAction(automationId, 60, patch(), 0, module::Placement{}, nullptr), false));
    auto* reference = dynamic_cast<AttrInt*>(patch().findOperator(automationId)->findPersistable("curveId"));
    ASSERT_NE(reference, nullptr);
    reference->setValue(id);

    rig.operations().deleteLanes({rig.lanes().findLane(1, id)});
    EXPECT_EQ(curves.find(id), nullptr);
    EXPECT_EQ(rig.lanes().findLane(1, id), nullptr);
    // The attribute is reset to -1 and not left pointing at an id that is gone. The module that
    // holds it stays, so the pointer remains usable.
    EXPECT_EQ(reference->getValue(), -1);
    EXPECT_EQ(mappings.getNumMappings(), 0);
    EXPECT_EQ(rig.body().getLaneComponents().size(), 0u);

    ASSERT_TRUE(rig.history().undo());
    // The curve is fetched by id again: it was gone from the collection in between, so the earlier
    // reference must not be used.
    auto* back = curves.find(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getName(), "Cutoff");
    EXPECT_EQ(back->getNumSegments(), 2);
    EXPECT_EQ(back->getSegment(0).length, 960);
    EXPECT_NE(rig.lanes().findLane(1, id), nullptr);
    EXPECT_EQ(reference->getValue(), id);
    EXPECT_EQ(mappings.getNumMappings(), 1);
    EXPECT_EQ(rig.body().getLaneComponents().size(), 1u);
}

TEST_F(TimelineCommands, TheTempoCommandIsNotTakenInThePlugIn)
{
    rig.editor().getShortcuts().addKey("arrangement--add-tempo",
                                       juce::KeyPress('t', juce::ModifierKeys::altModifier, 0));
    // False although a key is bound: the command is unavailable, and the key is left for others.
    // By contrast, cursor up without lanes is taken and does nothing.
    EXPECT_FALSE(key(juce::KeyPress('t', juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE(key(juce::KeyPress('q')));
}

TEST_F(TimelineCommands, FollowFlipsOneUndoStepAtATime)
{
    auto& settings = rig.editor().getServices().arrangerSettings;
    // Follow is off at first, so two toggles go on and off, and two undos walk the same way back.
    command("arrangement--toggle-auto-scroll");
    EXPECT_TRUE(settings.isFollow());
    command("arrangement--toggle-auto-scroll");
    EXPECT_FALSE(settings.isFollow());
    rig.history().undo();
    EXPECT_TRUE(settings.isFollow());
    rig.history().undo();
    EXPECT_FALSE(settings.isFollow());
    EXPECT_FALSE(rig.history().undo()); // setFollow to the same value recorded nothing
}

TEST_F(TimelineCommands, ALaneForAnExistingSequencerMakesItFollowTheTimeline)
{
    auto& sequencer = rig.addSequencer();
    auto* conduct = dynamic_cast<AttrEnum*>(sequencer.findPersistable("patternConduct"));
    // The sequencer came with a lane. Deleting that lane leaves the module in place, so the
    // conduct attribute can still be read and set.
    rig.operations().deleteLanes({rig.lanes().findSequencerLane(sequencer.getId())});
    // Starts from a value other than 2, so the 2 below must come from adding the lane.
    conduct->setValue(0);

    rig.operations().addLaneForSequencer(sequencer);
    EXPECT_NE(rig.lanes().findSequencerLane(sequencer.getId()), nullptr);
    EXPECT_EQ(conduct->getValue(), 2);
    // The lane and the attribute return in one step, the latter to the 0 set by hand.
    rig.history().undo();
    EXPECT_EQ(rig.lanes().findSequencerLane(sequencer.getId()), nullptr);
    EXPECT_EQ(conduct->getValue(), 0);
}

TEST_F(TimelineCommands, HeaderClicksPickLanesAndDeleteRemovesThemInOneStep)
{
    auto& sequencer = rig.addSequencer();
    auto& curve = rig.addCurve();
    auto& header = dynamic_cast<Header&>(rig.page().getHeader()).getContent();
    auto rowOf = [&](arrange::Lane* lane)
    {
        // 5 px below the lane's top is just clear of the edge above: 4 px below an edge still
        // grips it, as the resize test shows.
        const int y = (int)rig.lanes().getLaneBounds(lane).top + 5;
        return juce::Point<int>(40, y);
    };
    auto* seqLane = rig.lanes().findSequencerLane(sequencer.getId());
    auto* curveLane = rig.lanes().findLane(1, curve.getId());

    // Press and release at the same point, so this cannot turn into a drag.
    auto click = [&](juce::Point<int> at, juce::ModifierKeys mods)
    {
        header.mouseDown(timelinerig::mouseAt(header, at, at, mods));
        header.mouseUp(timelinerig::mouseAt(header, at, at, mods));
    };
    click(rowOf(seqLane), juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::shiftModifier);
    click(rowOf(curveLane), shift);
    EXPECT_EQ(rig.laneSelection().getSelected(), (std::vector<arrange::Lane*>{seqLane, curveLane}));

    // The header must show the new name at once, without a rebuild.
    curve.setName("Cutoff");
    EXPECT_EQ(header.getLaneHeader(curveLane)->getShownName(), "Cutoff");

    // The key goes to the header itself, which has to handle delete on its own when it has the
    // focus.
    EXPECT_TRUE(header.keyPressed(keyOf(rig.editor(), "edit--delete")));
    EXPECT_EQ(rig.lanes().size(), 0);
    // The curve goes with its lane, and the single undo below brings both lanes back.
    EXPECT_EQ(rig.editor().getAutomationCurves().getNumCurves(), 0);
    rig.history().undo();
    EXPECT_EQ(rig.lanes().size(), 2);
    EXPECT_EQ(rig.body().getLaneComponents().size(), 2u);
}

TEST_F(TimelineCommands, DeletingASequencerModuleTakesItsLaneAndClipsOffThePageAndUndoBringsThemBack)
{
    auto& sequencer = rig.addSequencer();
    rig.addClip(sequencer, 0, 960);
    rig.addClip(sequencer, 3840, 960);
    const int id = sequencer.getId();
    auto& lane = rig.sequencerLane(sequencer);
    // Selection and pressed clip both refer to a block of the lane that is about to vanish, so
    // they would dangle if the body did not clear them.
    rig.body().getObjectSelection().selectClips({lane.blockAt(1)});
    rig.body().setPressedClip(lane.blockAt(1));

    auto& editor = rig.editor();
    ASSERT_TRUE(editor.getActionHandler().performAction(
        module::makeDeleteModulesAction(patch(), editor.getLanes(), *editor.getPlaylist(),
                                        editor.getControllerMappings(), 0, {id}, {}),
        false));
    EXPECT_EQ(patch().findOperator(id), nullptr);
    EXPECT_TRUE(rig.body().getLaneComponents().empty());
    EXPECT_TRUE(rig.body().getObjectSelection().getClips().empty());
    EXPECT_EQ(rig.body().getPressedClip(), nullptr);
    // The image is not used: painting the page runs the drawing code with the lane gone, and again
    // below with it restored.
    rig.page().createComponentSnapshot(rig.page().getLocalBounds());

    ASSERT_TRUE(rig.history().undo());
    ASSERT_EQ(rig.body().getLaneComponents().size(), 1u);
    // Taken from the body anew, because the earlier lane reference belonged to a component that
    // left with the module.
    auto* back = rig.body().getLaneComponents()[0]->asStepSeqLaneComp();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getBlocks().size(), 2u);
    rig.page().createComponentSnapshot(rig.page().getLocalBounds());
}

TEST_F(TimelineCommands, DraggingALaneEdgeInTheHeadersResizesTheUpperLaneOrAllLanes)
{
    for (int i = 0; i < 3; ++i)
        rig.operations().addAutomationLane();
    auto& header = dynamic_cast<Header&>(rig.page().getHeader()).getContent();
    auto* first = rig.lanes().getLane(0);
    auto* second = rig.lanes().getLane(1);
    const int edge = 40; // the first lane's lower edge
    // The drag events carry both the current point and the point of the press; the height follows
    // the distance between them.
    auto drag = [&](int y, int dy, juce::ModifierKeys mods)
    {
        const juce::Point<int> at(30, y), to(30, y + dy);
        header.mouseDown(timelinerig::mouseAt(header, at, at, mods));
        header.mouseDrag(timelinerig::mouseAt(header, to, at, mods));
        header.mouseUp(timelinerig::mouseAt(header, to, at, mods));
    };
    auto& modified = rig.editorRig().getCore().getModifiedFlag();
    modified.set(false);
    // Adding the lanes left undo steps behind. Without clearing them, the undo below would succeed
    // and prove nothing about heights.
    rig.history().clear();

    drag(edge + 4, 30, juce::ModifierKeys::leftButtonModifier); // 4 px below the edge: still the upper lane
    // 40 + 30 = 70, while the lane below keeps its 40 and simply moves down.
    EXPECT_EQ(first->getHeight(), 70.0);
    EXPECT_EQ(second->getHeight(), 40.0);
    EXPECT_TRUE(modified.isSet());
    EXPECT_FALSE(rig.history().undo()); // heights are not undo steps

    const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier |
                                   juce::ModifierKeys::shiftModifier);
    // The first lane's edge is now at 70. With shift all lanes change together, and a drag far
    // past the limit stops at 20.
    drag(70, -600, shift);
    for (int i = 0; i < rig.lanes().size(); ++i)
        EXPECT_EQ(rig.lanes().getLane(i)->getHeight(), 20.0);
    // The first edge now lies at 20, the new height; the upper limit is 500.
    drag(20, 2000, shift);
    for (int i = 0; i < rig.lanes().size(); ++i)
        EXPECT_EQ(rig.lanes().getLane(i)->getHeight(), 500.0);
}
