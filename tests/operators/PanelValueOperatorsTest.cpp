/*
 * Checks how panel operators store, snap and send their values, and which controller each kind
 * asks a factory for. A value can arrive through an inlet, a setter, an undoable edit or a sink.
 * Inlet writes and plain setters are mostly silent, whereas an edit or a sink's change marks the
 * operator so that its next tick sends the value current at that time. A reset may send as well,
 * depending on the setup event. Since reading the outcome empties it, each comparison covers just
 * the steps since the previous one.
 */
#include "FlowRig.h"

#include "foundation/undo/WrapperAction.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "operators/MacroOperator.h"
#include "operators/panel/ButtonOperators.h"
#include "operators/panel/ComboOperator.h"
#include "operators/panel/ConstantTypeOperator.h"
#include "operators/panel/DecorationOperators.h"
#include "operators/panel/GridOperator.h"
#include "operators/panel/RotaryOperators.h"
#include "operators/panel/XyPad1Operator.h"
#include "patch/pins/Pins.h"
#include "patch/operators/SubComponentFactory.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/TypedAttributes.h"
#include "values/grids/Bitgrid.h"

#include <gtest/gtest.h>

namespace
{

// Hands out the same object each time. It keeps a plain reference, so the target must outlive the
// accessor and every action that holds it.
template <class T>
class FixedAccessor : public Accessor<T>
{
public:
    explicit FixedAccessor(T& target) : target(target) {}
    T* get() const override { return &target; }

private:
    T& target;
};

/** The panel's edit of a rotary's value: an undoable change that signals the operator. */
std::shared_ptr<AbstractAction> makePanelEdit(BaseRotaryOperator& op, double newValue)
{
    // The old value is read now, when the edit is made, so undo returns to the value of this
    // moment and not to the one before perform().
    auto value = std::make_shared<FixedAccessor<AttrDouble>>(op.getValue());
    auto edit =
        std::make_shared<attribute::SetValueAction<AttrDouble>>(op.getValue().getValue(), newValue, value);
    // The wrapper signals the operator as well as changing the value, on perform() and on undo()
    // alike.
    return makeSignallingAction(edit, std::make_shared<FixedAccessor<signals::SignalReceiver>>(op));
}

// Addresses one attribute of one module by the module's id and the attribute's name, in the form
// the operator's sink provider looks up.
controller::Tag attributeTag(int id, const juce::String& attribute)
{
    controller::Tag tag;
    tag.setString("OwnerId", "module-" + juce::String(id));
    tag.setString("Type", "attribute");
    tag.setString("Attribute", attribute);
    return tag;
}

// The caller owns the sink. The result is null when the operator offers no sink for that
// attribute, as an XY pad does for "value".
std::unique_ptr<controller::Sink> sinkFor(Operator& op, const juce::String& attribute)
{
    return op.getSinkProvider()->createSink(attributeTag(op.getId(), attribute));
}

} // namespace

// The default range runs from 0 to 100 in steps of 1, so 150 becomes 100, 2.4 becomes 2, the
// halfway value 2.5 goes up to 3 and -7 becomes 0.
TEST(PanelValueOperators, WriteSnapsIntoTheRangeAndOnlyReadSends)
{
    struct Case
    {
        const char* written;
        const char* sent;
    };
    const Case cases[] = {{"150", "0:100.0"}, {"2.4", "0:2.0"}, {"2.5", "0:3.0"}, {"-7", "0:0.0"}};

    for (int type : {RotaryOperator::typeId, SliderOperator::typeId, NumericValueOperator::typeId})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(type) + " " + c.written);
            optest::FlowRig rig;
            auto& op = rig.make(type);
            EXPECT_TRUE(rig.feed(op, 0, c.written));
            // A write through the inlet leaves nothing pending, so this tick must send nothing.
            op.runTick(rig.state);
            EXPECT_EQ(rig.outcome(), "");
            EXPECT_TRUE(rig.feed(op, 1, "!"));
            EXPECT_EQ(rig.outcome(), c.sent);
        }
}

// Lowering the maximum to 50 leaves the stored 80 alone. The limit is applied when the value is
// sent, and a second read gives the same 50.
TEST(PanelValueOperators, ARangeChangeKeepsTheStoredValueAndTheNextSendSnapsIt)
{
    optest::FlowRig rig;
    auto& op = dynamic_cast<RotaryOperator&>(rig.make(RotaryOperator::typeId));
    rig.feed(op, 0, "80");
    op.getRange().setMaximum(50.0, true);
    EXPECT_EQ(op.getValue().getValue(), 80.0);
    rig.feed(op, 1, "!");
    rig.feed(op, 1, "!");
    EXPECT_EQ(rig.outcome(), "0:50.0 | 0:50.0");
}

// perform() and undo() each signal, but the pending change is one flag and not a list: a single
// send follows, with the value found at the tick.
TEST(PanelValueOperators, APanelEditUndoneBeforeTheTickSendsTheOldValueOnce)
{
    optest::FlowRig rig;
    auto& op = dynamic_cast<RotaryOperator&>(rig.make(RotaryOperator::typeId));
    op.setValue(10.0);

    auto edit = makePanelEdit(op, 60.0);
    ASSERT_TRUE(edit->perform());
    ASSERT_TRUE(edit->undo());
    op.runTick(rig.state);
    // The first tick has used up the signal, so the second one adds nothing.
    op.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "0:10.0");

    // The same edit can be performed again after its undo, and it signals anew.
    ASSERT_TRUE(edit->perform());
    op.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "0:60.0");
}

// With the setup event on, the reset sends the value and uses up a pending change, so the tick
// stays silent. With it off, the reset sends nothing and the pending change goes out at the tick.
TEST(PanelValueOperators, SetupEventDecidesWhetherTheResetSendsAndWhetherAPendingChangeSurvivesIt)
{
    struct Case
    {
        bool setupEvent;
        bool pending;
        const char* afterReset;
        const char* afterTick;
    };
    const Case cases[] = {
        {true, false, "0:5.0", ""},
        {true, true, "0:5.0", ""},
        {false, false, "", ""},
        {false, true, "", "0:5.0"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.setupEvent ? "setup" : "no setup") + (c.pending ? ", pending" : ""));
        optest::FlowRig rig;
        auto& op = dynamic_cast<SliderOperator&>(rig.make(SliderOperator::typeId));
        op.getSetupEvent().setValue(c.setupEvent);
        // Setting the value does not signal by itself, so the cases without a pending change send
        // nothing at the tick.
        op.setValue(5.0);
        if (c.pending)
            op.receiveSignal();

        op.runReset(rig.state);
        EXPECT_EQ(rig.outcome(), c.afterReset);
        op.runTick(rig.state);
        EXPECT_EQ(rig.outcome(), c.afterTick);
    }
}

TEST(PanelValueOperators, ANumericSinkIgnoresValuesWithinAMillionthAndClampsTheRest)
{
    optest::FlowRig rig;
    auto& op = dynamic_cast<RotaryOperator&>(rig.make(RotaryOperator::typeId));
    // An interval of 0 turns snapping off. With steps of 1, 40.0000005 would be rounded to 40
    // anyway and the tolerance would go untested.
    op.getRange().setInterval(0.0, true);
    op.setValue(40.0);
    auto sink = sinkFor(op, "value");
    ASSERT_NE(sink, nullptr);
    auto& numeric = dynamic_cast<controller::NumericResponse&>(*sink);
    EXPECT_EQ(sink->getName(), "value");

    // The difference is 0.0000005, below a millionth, so nothing is stored and nothing signalled.
    numeric.setValue(40.0000005, rig.state);
    op.runTick(rig.state);
    EXPECT_EQ(op.getValue().getValue(), 40.0);
    EXPECT_EQ(rig.outcome(), "");

    // 250 is clamped to the maximum of 100, and the sink reads back the clamped value.
    numeric.setValue(250.0, rig.state);
    op.runTick(rig.state);
    EXPECT_EQ(numeric.getValue(), 100.0);
    EXPECT_EQ(rig.outcome(), "0:100.0");
    // A quarter of the range from 0 to 100 is 25.
    EXPECT_EQ(numeric.fromNormalised(0.25), 25.0);
}

// Inlet 0 stores, inlet 1 flips and inlet 2 sends. Three flips from false end at true. The toggle
// button sends true or false and the checkbox 1 or 0. No tick runs here, so what is sent comes
// from the reads alone.
TEST(PanelValueOperators, ToggleAndCheckboxStoreSilentlyAndSendTheirOwnKindOfValue)
{
    struct Case
    {
        int type;
        std::vector<std::pair<int, std::string>> inputs;
        std::string expected;
    };
    const Case cases[] = {
        {ToggleButtonOperator::typeId, {{0, "1"}, {2, "!"}}, "0:true"},
        {ToggleButtonOperator::typeId, {{1, "!"}, {1, "!"}, {1, "!"}, {2, "!"}}, "0:true"},
        {CheckboxOperator::typeId, {{0, "'x'"}, {2, "!"}, {1, "!"}, {2, "!"}}, "0:1 | 0:0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        optest::FlowRig rig;
        auto& op = rig.make(c.type);
        for (auto& [inlet, text] : c.inputs)
            rig.feed(op, inlet, text);
        EXPECT_EQ(rig.outcome(), c.expected);
    }

    optest::FlowRig rig;
    // Inlet 3 accepts a number on the checkbox but not on the toggle button.
    EXPECT_FALSE(rig.feed(rig.make(ToggleButtonOperator::typeId), 3, "1"));
    EXPECT_TRUE(rig.feed(rig.make(CheckboxOperator::typeId), 3, "1"));
}

TEST(PanelValueOperators, ABooleanSinkSignalsOnlyARealChange)
{
    optest::FlowRig rig;
    auto& op = dynamic_cast<ToggleButtonOperator&>(rig.make(ToggleButtonOperator::typeId));
    auto sink = sinkFor(op, "value");
    auto& boolean = dynamic_cast<controller::BooleanResponse&>(*sink);

    // The button already is false, so setting false must not signal.
    boolean.setState(false, rig.state);
    op.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "");
    boolean.setState(true, rig.state);
    op.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "0:true");
    EXPECT_TRUE(boolean.getState());
}

// Presses leave on outlet 0 as true and releases on outlet 1 as false. Both are kept until the
// tick, so a quick click is not reduced to its final state.
TEST(PanelValueOperators, AMomentaryButtonPressedAndReleasedBetweenTicksSendsBothInOrder)
{
    optest::FlowRig rig;
    auto& button = dynamic_cast<SignalButtonOperator&>(rig.make(SignalButtonOperator::typeId));
    button.press();
    button.release();
    button.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "0:true | 1:false");

    // A press while the button is already down adds nothing, whether it comes before the tick or
    // after it: three presses give one true.
    button.press();
    button.press();
    button.runTick(rig.state);
    button.press();
    button.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "0:true");
    EXPECT_TRUE(button.isDown());

    auto sink = sinkFor(button, "value");
    auto& boolean = dynamic_cast<controller::BooleanResponse&>(*sink);
    EXPECT_TRUE(boolean.getState());
    // Setting the sink to false acts as a release and leaves on outlet 1.
    boolean.setState(false, rig.state);
    button.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "1:false");
}

TEST(PanelValueOperators, DropdownOptionsAreSplitAtCommasOutsideQuotes)
{
    optest::FlowRig rig;
    auto& combo = dynamic_cast<ComboOperator&>(rig.make(ComboOperator::typeId));
    // Before a source text is set there are no options at all, and the range ends at 1. An empty
    // source set later gives a different result, checked at the end.
    EXPECT_EQ(combo.getOptions().size(), 0);
    EXPECT_EQ(combo.getRange().getRange().maximum, 1.0);

    // The quoted comma stays inside its option and the blank entry is skipped. That leaves three
    // options, and the range ends at the last index, 2.
    combo.getOptionsSource().setValue("a,\"b,c\", ,d");
    ASSERT_EQ(combo.getOptions().size(), 3);
    EXPECT_EQ(combo.getOptions().at(0), "a");
    EXPECT_EQ(combo.getOptions().at(1), "b,c");
    EXPECT_EQ(combo.getOptions().at(2), "d");
    EXPECT_EQ(combo.getRange().getRange().maximum, 2.0);

    // An index outside the options never reaches into them.
    EXPECT_EQ(combo.getOptions().toText(7.0), "");
    EXPECT_EQ(combo.getOptions().toText(-1.0), "");
    // A fractional index is cut off and not rounded: 1.9 gives option 1.
    EXPECT_EQ(combo.getOptions().toText(1.9), "b,c");

    combo.getOptionsSource().setValue("");
    ASSERT_EQ(combo.getOptions().size(), 1);
    EXPECT_EQ(combo.getOptions().at(0), "--");
    EXPECT_EQ(combo.getRange().getRange().maximum, 0.0);
}

// The inlet stores 7 although there are three options, and a read sends that 7. The sink clamps to
// the last index, 2, and so shows "c", with the space after the comma removed.
TEST(PanelValueOperators, ADropdownStoresAnyIndexButItsSinkReadsTheClampedOne)
{
    optest::FlowRig rig;
    auto& combo = dynamic_cast<ComboOperator&>(rig.make(ComboOperator::typeId));
    combo.getOptionsSource().setValue("a, b, c");
    rig.feed(combo, 0, "7");
    rig.feed(combo, 1, "!");
    EXPECT_EQ(rig.outcome(), "0:7");

    auto sink = sinkFor(combo, "value");
    auto& numeric = dynamic_cast<controller::NumericResponse&>(*sink);
    EXPECT_EQ(numeric.getValue(), 2.0);
    EXPECT_EQ(numeric.getConverter()->toText(numeric.getValue()), "c");

    combo.setValue(2);
    // 2.7 ends up stored as 2, the index already there, yet the sink still signals and the tick
    // sends 2 again.
    numeric.setValue(2.7, rig.state);
    EXPECT_EQ(combo.getValue().getValue(), 2);
    combo.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "0:2");

    // Exactly the stored index, so this time there is no signal.
    numeric.setValue(2.0, rig.state);
    combo.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "");
}

// A cell is a pair whose order matters: (1, 2) is set while (2, 1) stays false. The grid is 8 by
// 8, so 8 is already outside and negative numbers are refused too. One outside cell in a list
// refuses the whole list, so no partial answer is sent.
TEST(PanelValueOperators, GridReadsCellsInsideItAndRefusesOthers)
{
    struct Case
    {
        std::vector<std::pair<int, std::string>> inputs;
        std::string expected;
    };
    const Case cases[] = {
        {{{0, "((1, 2), true)"}, {1, "(1, 2)"}, {1, "(2, 1)"}}, "0:true | 0:false"},
        {{{1, "(8, 0)"}}, " ! invalid index"},
        {{{1, "(0, -1)"}}, " ! invalid index"},
        {{{0, "((0, 0), 1)"}, {1, "[(0, 0), (1, 0)]"}}, "0:[true, false]"},
        {{{1, "[(0, 0), (9, 9)]"}}, " ! invalid index"},
    };
    for (const auto& c : cases)
    {
        optest::FlowRig rig;
        auto& grid = rig.make(GridOperator::typeId);
        for (auto& [inlet, text] : c.inputs)
            rig.feed(grid, inlet, text);
        EXPECT_EQ(rig.outcome(), c.expected);
    }

    optest::FlowRig rig;
    // Without a cable the read ends before the cell matters, so (99, 99) raises no error.
    auto& unwired = rig.makeBare(GridOperator::typeId);
    EXPECT_TRUE(rig.feed(unwired, 1, "(99, 99)"));
    EXPECT_EQ(rig.outcome(), "");
}

TEST(PanelValueOperators, AGridClickSignalsAChangeAndTheWholeGridGoesOutOnReadOrSetup)
{
    optest::FlowRig rig;
    auto& grid = dynamic_cast<GridOperator&>(rig.make(GridOperator::typeId));
    ASSERT_EQ(grid.getBits().getNumRows(), 8);
    ASSERT_EQ(grid.getBits().getNumColumns(), 8);
    {
        // The new size and the cell are set in the snapshot and reach the grid together on
        // commit().
        attr::Bitgrid::Snapshot cells(grid.getBits());
        cells.resize(2, 2);
        cells.set(1, 0, true);
        cells.commit();
    }
    // Stands for the click. The reset and the tick after it together give one signal on outlet 1
    // and no cells on outlet 0.
    grid.receiveSignal();
    grid.runReset(rig.state);
    grid.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "1:signal");

    rig.feed(grid, 1, "!");
    // The cells go out as one flat list in which the first index counts groups of two: cell (1, 0)
    // lands at 1 * 2 + 0 = 2.
    EXPECT_EQ(rig.outcome(), "0:[false, false, true, false]");
}

TEST(PanelValueOperators, AnXyPadSnapsEachAxisAndSendsXThenY)
{
    optest::FlowRig rig;
    auto& pad = dynamic_cast<XyPad1Operator&>(rig.make(XyPad1Operator::typeId));
    rig.feed(pad, 0, "120");
    rig.feed(pad, 1, "3.4");
    EXPECT_EQ(pad.getX().getValue(), 100.0);
    EXPECT_EQ(rig.outcome(), "");

    auto sink = sinkFor(pad, "y");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->getName(), "y");
    // Only y changes here, but the tick sends both axes, with x on outlet 0 first.
    dynamic_cast<controller::NumericResponse&>(*sink).setValue(7.0, rig.state);
    pad.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "0:100.0 | 1:7.0");
    EXPECT_EQ(sinkFor(pad, "value"), nullptr);
}

// The fallback differs by kind: the rotary takes the default value and the slider the minimum of
// its range.
TEST(PanelValueOperators, RotaryAndSliderFillStartFollowsTheirDefaultWhenADocumentLacksIt)
{
    optest::FlowRig rig;
    auto& rotary = dynamic_cast<RotaryOperator&>(rig.make(RotaryOperator::typeId));
    auto& slider = dynamic_cast<SliderOperator&>(rig.make(SliderOperator::typeId));

    // The default of 30 lies outside the range from -5 to 5, so the rotary's 30 shows that the
    // fallback is not clamped, and the slider's -5 can only come from the minimum.
    auto older =
        juce::parseXML("<Module><Default>30</Default>"
                       "<Range><Minimum>-5</Minimum><Maximum>5</Maximum><Interval>1</Interval></Range>"
                       "</Module>");
    ASSERT_TRUE(rotary.loadPersistables(*older, false));
    ASSERT_TRUE(slider.loadPersistables(*older, false));
    EXPECT_EQ(rotary.getTrackFillStart().getValue(), 30.0);
    EXPECT_EQ(slider.getTrackFillStart().getValue(), -5.0);

    // A stored fill start wins over the fallback.
    auto newer = juce::parseXML("<Module><Default>30</Default><TrackFillStart>12</TrackFillStart></Module>");
    ASSERT_TRUE(rotary.loadPersistables(*newer, false));
    EXPECT_EQ(rotary.getTrackFillStart().getValue(), 12.0);

    juce::XmlElement saved("Module");
    slider.savePersistables(saved, false);
    // ThumbTrim was not in the loaded document, but it is saved all the same, with its value of
    // -1.
    EXPECT_NE(saved.getChildByName("ThumbTrim"), nullptr);
    EXPECT_EQ(saved.getChildByName("ThumbTrim")->getAllSubText(), "-1");
}

// The text is turned into a value, and a read sends that value. Three edits followed by one signal
// give a single send of the newest text, and the second tick has nothing left to send.
TEST(DataOperator, SendsTheValueOfItsTextOnReadAndAfterEachEdit)
{
    optest::FlowRig rig;
    auto& data = dynamic_cast<ConstantTypeOperator&>(rig.make(ConstantTypeOperator::typeId));
    data.getValueText().setValue("[2, 3, 5]");
    EXPECT_TRUE(rig.feed(data, 0, "!"));
    EXPECT_EQ(rig.outcome(), "0:[2, 3, 5]");

    data.getValueText().setValue("'first'");
    data.getValueText().setValue("{1: 'a'}");
    data.getValueText().setValue("'newest'");
    data.receiveSignal();
    data.runTick(rig.state);
    data.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "0:'newest'");
}

// Each failing text first reports its own reason, except the empty one, which has none. The read
// then adds that there is no value and returns false.
TEST(DataOperator, TextsWithoutAValueLeaveItEmptyAndSayWhy)
{
    struct Case
    {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"", " ! data has no value"},
        {"$0",
         " ! placeholders are not allowed in constant data modules, only in template modules. ! data has no "
         "value"},
        {"[1, 'a']", " ! mixed types in array ! data has no value"},
        {"[1, ", " ! syntax error ! data has no value"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        optest::FlowRig rig;
        auto& data = dynamic_cast<ConstantTypeOperator&>(rig.make(ConstantTypeOperator::typeId));
        // A working value comes first, so the failing read afterwards proves that the old 7 is
        // dropped and not sent in place of the bad text.
        data.getValueText().setValue("7");
        EXPECT_TRUE(rig.feed(data, 0, "!"));
        EXPECT_EQ(rig.outcome(), "0:7");

        data.getValueText().setValue(c.text);
        EXPECT_FALSE(rig.feed(data, 0, "!"));
        EXPECT_EQ(rig.outcome(), c.expected);

        // A reset with no value sends nothing and says nothing.
        data.runReset(rig.state);
        EXPECT_EQ(rig.outcome(), "");

        // A good text clears the error at once, and the reset then sends the value without a
        // signal or a read.
        data.getValueText().setValue("8");
        EXPECT_FALSE(data.hasError());
        data.runReset(rig.state);
        EXPECT_EQ(rig.outcome(), "0:8");
    }
}

namespace
{

/** A factory that records which create operation each operator reached. */
class RecordingFactory final : public SubComponentFactory
{
public:
    struct Controller final : SubComponentController
    {
        // The tests look only at whether a controller exists, so it needs no component.
        juce::Component* getComponent() override { return nullptr; }
    };

    // Labels in the order of the calls. The test clears the list before each kind so that it holds
    // the calls of one operator.
    std::vector<std::string> calls;

    // Notes the label and returns a real controller, so a caller that passes the result on gives a
    // non-null pointer.
    std::unique_ptr<SubComponentController> record(const char* call)
    {
        calls.push_back(call);
        return std::make_unique<Controller>();
    }

    // This operation and the arpeggiator's take a plain Operator, so the parameter type does not
    // tell them apart. The others each take their own operator class.
    std::unique_ptr<SubComponentController> createSequencerController(Operator&) override
    {
        return record("sequencer");
    }
    std::unique_ptr<SubComponentController> createArpeggiatorController(Operator&) override
    {
        return record("arpeggiator");
    }
    std::unique_ptr<SubComponentController> createXyPadController(XyPad1Operator&) override
    {
        return record("xy pad");
    }
    std::unique_ptr<SubComponentController> createSliderController(SliderOperator&) override
    {
        return record("slider");
    }
    std::unique_ptr<SubComponentController> createComboController(ComboOperator&) override
    {
        return record("dropdown");
    }
    std::unique_ptr<SubComponentController> createGridController(GridOperator&) override
    {
        return record("grid");
    }
    std::unique_ptr<SubComponentController> createMacroController(MacroOperator&) override
    {
        return record("macro");
    }
    std::unique_ptr<SubComponentController> createKeyboardController(MidiKeyboardOperator&) override
    {
        return record("keyboard");
    }
    std::unique_ptr<SubComponentController> createDataController(ConstantTypeOperator&) override
    {
        return record("data");
    }
    std::unique_ptr<SubComponentController> createTemplateController(TemplateOperator&) override
    {
        return record("template");
    }
    std::unique_ptr<SubComponentController> createGraphTextController(GraphMultiLineText&) override
    {
        return record("graph text");
    }
    std::unique_ptr<SubComponentController> createGraphLabelController(GraphSingleLineText&) override
    {
        return record("graph label");
    }
    std::unique_ptr<SubComponentController> createPanelTextController(PanelMultiLineText&) override
    {
        return record("panel text");
    }
    std::unique_ptr<SubComponentController> createPanelLabelController(PanelSingleLineText&) override
    {
        return record("panel label");
    }
    std::unique_ptr<SubComponentController> createToggleButtonController(ToggleButtonOperator&) override
    {
        return record("toggle button");
    }
    std::unique_ptr<SubComponentController> createTriggerButtonController(SignalButtonOperator&) override
    {
        return record("momentary button");
    }
    std::unique_ptr<SubComponentController> createRotaryController(RotaryOperator&) override
    {
        return record("rotary");
    }
    std::unique_ptr<SubComponentController> createNumericValueController(NumericValueOperator&) override
    {
        return record("numeric value");
    }
    std::unique_ptr<SubComponentController> createTableController(TableOperator&) override
    {
        return record("table");
    }
    std::unique_ptr<SubComponentController> createUiRectController(UiRect&) override
    {
        return record("rectangle");
    }
    std::unique_ptr<SubComponentController> createLedModuleController(LedModule&) override
    {
        return record("LED");
    }
    std::unique_ptr<SubComponentController> createCheckboxController(CheckboxOperator&) override
    {
        return record("checkbox");
    }
};

} // namespace

// Each operator picks its create operation on the factory itself. Two type ids may share one: 58
// and 182 both ask for a rectangle, 90 and 99 both for a table.
TEST(PanelControllers, EachKindReachesItsOwnCreateOperationAndOthersGetNone)
{
    const std::pair<int, const char*> kinds[] = {
        {19, "checkbox"},
        {52, "rotary"},
        {53, "toggle button"},
        {147, "momentary button"},
        {158, "xy pad"},
        {160, "slider"},
        {161, "grid"},
        {198, "dropdown"},
        {203, "numeric value"},
        {207, "data"},
        {MacroOperator::typeId, "macro"},
        {38, "graph text"},
        {133, "graph label"},
        {58, "rectangle"},
        {182, "rectangle"},
        {105, "LED"},
        {90, "table"},
        {99, "table"},
        {50, "template"},
    };

    optest::FlowRig rig;
    RecordingFactory factory;
    for (auto [type, call] : kinds)
    {
        SCOPED_TRACE(type);
        factory.calls.clear();
        auto controller = rig.makeBare(type).createController(factory);
        EXPECT_NE(controller, nullptr);
        // Comparing the whole list also catches an operator that makes a second call besides the
        // right one.
        EXPECT_EQ(factory.calls, std::vector<std::string>{call});
    }

    factory.calls.clear();
    // A kind without a controller must return null and leave the factory untouched.
    EXPECT_EQ(rig.makeBare(135).createController(factory), nullptr);
    EXPECT_TRUE(factory.calls.empty());
}

TEST(PanelSinks, AnOperatorLeavingThePatchEndsItsLiveSinksBeforeItIsDestroyed)
{
    optest::FlowRig rig;
    // Made straight from the factory and held by the test, so that the test can destroy the
    // operator while the sink is still alive.
    auto rotary = rig.factory->createOperator(50, 50, RotaryOperator::typeId, nullptr);
    auto& op = dynamic_cast<RotaryOperator&>(*rotary);
    op.setValue(30.0);
    auto sink = sinkFor(op, "value");
    auto& numeric = dynamic_cast<controller::NumericResponse&>(*sink);
    EXPECT_EQ(numeric.getValue(), 30.0);

    // This must come before the operator is destroyed, because it cuts the sink off. From here on
    // a write through the sink no longer reaches the value, which stays at 30.
    op.notifyRemoved();
    numeric.setValue(70.0, rig.state);
    EXPECT_EQ(op.getValue().getValue(), 30.0);
    // The reference op is dangling after this, so the remaining checks go through the sink alone.
    rotary.reset();

    // Nothing of the operator is reached any more: the sink answers what it kept.
    numeric.setValue(80.0, rig.state);
    // The cut-off sink reads 0, neither the old 30 nor the 80 just written, but it still knows the
    // range up to 100.
    EXPECT_EQ(numeric.getValue(), 0.0);
    EXPECT_EQ(numeric.getRange().getRange().maximum, 100.0);
}
