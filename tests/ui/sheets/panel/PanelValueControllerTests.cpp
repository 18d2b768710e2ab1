/*
 * Drives the panel value controllers directly, without a sheet around them, and checks the values,
 * signals and undo steps they cause. A controller is given the patch and an operator's id, so an
 * edit can come to nothing once that operator has left the patch. The counting operators record
 * each signal they receive. Because counting steps undoes and redoes them, which signals as well,
 * a test reads its signal count before steps() or sets it back to zero afterwards. Time passes for
 * the undo history only through later().
 */
#include "PanelSheetRig.h"

#include "mappings/base/Range.h"
#include "ui/sheets/panel/PanelValueControllers.h"

using namespace panelrig;

namespace
{
class PanelValueControllerTest : public PanelSheetFixture
{
protected:
    CountingRotary& addRotary()
    {
        auto& dial = dynamic_cast<CountingRotary&>(add(countingRotaryType));
        return dial;
    }
    CountingPanelOp& addPanelOp() { return dynamic_cast<CountingPanelOp&>(add(countingPanelType)); }

    // Plays a whole slider drag: the first value begins it, each later value is set, and the last
    // one is handed to endChange again. {10, 20, 30, 40} thus begins at 10, sets three values and
    // ends at 40. The list must hold at least one value, because the first is read without a
    // check.
    static void drag(HorizontalSliderProperty::Controller& c, std::initializer_list<double> values)
    {
        auto it = values.begin();
        c.beginChange(*it);
        double last = *it;
        for (++it; it != values.end(); ++it)
        {
            c.setValue(*it);
            last = *it;
        }
        c.endChange(last);
    }
};

TEST_F(PanelValueControllerTest, ADialDragSignalsEveryValueAndRecordsOneStepWhoseUndoSignalsTheStart)
{
    auto& dial = addRotary();
    // Written straight to the attribute, so the starting value is neither an undo step nor a
    // signal.
    dial.getValue().setValue(10.0);
    RotaryValueController value(*patch, dial.getId(), *editor, editor->subscriptions);

    drag(value, {10.0, 20.0, 30.0, 40.0});
    EXPECT_EQ(dial.getValue().getValue(), 40.0);
    // One signal for each of 20, 30 and 40; beginning the drag and ending it add none.
    EXPECT_EQ(dial.signals, 3);
    // Counting the steps undoes and redoes them, which signals too.
    EXPECT_EQ(editor->steps(), 1);

    dial.signals = 0;
    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(dial.getValue().getValue(), 10.0);
    // The undo goes from 40 to 10 in one move and so signals once, without replaying 30 and 20.
    // The redo below adds the second signal.
    EXPECT_EQ(dial.signals, 1);
    ASSERT_TRUE(editor->history.redo());
    EXPECT_EQ(dial.getValue().getValue(), 40.0);
    EXPECT_EQ(dial.signals, 2);
}

TEST_F(PanelValueControllerTest, ADragBackToItsStartSignalsOnTheWayAndRecordsNothing)
{
    auto& dial = addRotary();
    dial.getValue().setValue(10.0);
    RotaryValueController value(*patch, dial.getId(), *editor, editor->subscriptions);

    drag(value, {10.0, 25.0, 10.0});
    // Both 25 and the return to 10 were signalled, because the operator has to follow the drag
    // while it happens. The history compares just the start with the end, and these are equal.
    EXPECT_EQ(dial.signals, 2);
    EXPECT_EQ(dial.getValue().getValue(), 10.0);
    EXPECT_EQ(editor->steps(), 0);
}

TEST_F(PanelValueControllerTest, QuickDragsMeldIntoOneStepAndLaterOnesDoNot)
{
    auto& dial = addRotary();
    RotaryValueController value(*patch, dial.getId(), *editor, editor->subscriptions);

    drag(value, {0.0, 5.0});
    // The clock has not moved since the first drag, so 0 to 5 and 5 to 9 become one step from 0 to
    // 9.
    drag(value, {5.0, 9.0});
    EXPECT_EQ(editor->steps(), 1);
    later();
    drag(value, {9.0, 12.0});
    EXPECT_EQ(editor->steps(), 2);

    ASSERT_TRUE(editor->history.undo());
    // The first undo goes from 12 to 9, and this one from 9 to 0, past the 5 where the two quick
    // drags met.
    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(dial.getValue().getValue(), 0.0);
}

TEST_F(PanelValueControllerTest, DialAndAxisBoundsFollowTheirRangesAndTheirDefaults)
{
    auto& dial = addRotary();
    auto& pad = addPanelOp();
    RotaryValueController value(*patch, dial.getId(), *editor, editor->subscriptions);
    XyAxisController x(*patch, pad.getId(), XyAxisController::Axis::x, *editor, editor->subscriptions);
    XyAxisController y(*patch, pad.getId(), XyAxisController::Axis::y, *editor, editor->subscriptions);
    // The default and the range change after the controllers were built, and no dispatch follows.
    // The bounds expected below must therefore be current without waiting for a notification.
    dial.getDefault().setValue(64.0);
    dial.getRange().setMaximum(127.0, true);
    dial.getRange().setInterval(0.5, true);

    struct Case
    {
        const char* what;
        HorizontalSliderProperty::Controller& controller;
        double minimum, maximum, interval, defaultValue;
    };
    // The dial's numbers are the ones set just above, while those for x and y are the ranges
    // CountingPanelOp creates, -5 to 5 by 0.5 and 0 to 100 by 1.
    const Case cases[] = {
        {"dial", value, 0.0, 127.0, 0.5, 64.0},
        {"x", x, -5.0, 5.0, 0.5, 0.0},
        {"y", y, 0.0, 100.0, 1.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.controller.getMinimum(), c.minimum);
        EXPECT_EQ(c.controller.getMaximum(), c.maximum);
        EXPECT_EQ(c.controller.getInterval(), c.interval);
        EXPECT_EQ(c.controller.getDefaultValue(), c.defaultValue);
    }

    drag(y, {0.0, 30.0});
    EXPECT_EQ(attributeOf<AttrDouble>(pad, "y").getValue(), 30.0);
    // Both axes belong to one operator, so a drag on y must leave x where it was.
    EXPECT_EQ(attributeOf<AttrDouble>(pad, "x").getValue(), 0.0);
    EXPECT_EQ(pad.signals, 1);
}

TEST_F(PanelValueControllerTest, ARangeChangedFromElsewhereReachesTheRowAtTheNextDispatch)
{
    auto& dial = addRotary();
    RotaryValueController value(*patch, dial.getId(), *editor, editor->subscriptions);
    testsupport::BroadcastCounter heard(value);

    dial.getRange().setMaximum(50.0, true);
    // The new maximum is not announced at once; listeners hear of it, a single time, when the
    // editor's subscriptions are dispatched.
    EXPECT_EQ(heard.count, 0);
    dispatch();
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ(value.getMaximum(), 50.0);
}

TEST_F(PanelValueControllerTest, AChoiceIsOneSignalledStepEvenForTheCurrentItem)
{
    auto& op = addPanelOp();
    // The broadcaster and the texts are declared before the controller and so outlive it, which
    // matters because the callback reads texts by reference.
    Broadcaster options;
    std::vector<juce::String> texts{"sine", "saw", "square"};
    ComboValueController combo(
        *patch, op.getId(), options, [&] { return texts; }, *editor, editor->subscriptions);

    auto items = combo.getItems();
    ASSERT_EQ(items.size(), 3u);
    // An item's id is its position counted from 0, the same number setSelectedItem takes.
    EXPECT_EQ(items[1].id, 1);
    EXPECT_EQ(items[1].text, "saw");

    combo.setSelectedItem(1);
    EXPECT_EQ(combo.getSelectedItem(), 1);
    EXPECT_EQ(op.signals, 1);
    combo.setSelectedItem(2);
    // Choosing the current item again is still an edit: it signals and adds a step of its own.
    // Choices do not meld either, so three of them at one clock time make three steps.
    combo.setSelectedItem(2);
    EXPECT_EQ(op.signals, 3);
    EXPECT_EQ(editor->steps(), 3);

    op.signals = 0;
    ASSERT_TRUE(editor->history.undo());
    // The first undo takes back the repeated choice and leaves 2 selected, and the second goes
    // from 2 to 1. Both signal, even the one that changes nothing visible.
    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(combo.getSelectedItem(), 1);
    EXPECT_EQ(op.signals, 2);

    texts.push_back("noise");
    // The list is kept from the last reading, so a text added to the vector stays unseen until the
    // options broadcast.
    EXPECT_EQ(combo.getItems().size(), 3u);
    options.broadcast();
    ASSERT_EQ(combo.getItems().size(), 4u);
    EXPECT_EQ(combo.getItems()[3].text, "noise");
}

TEST_F(PanelValueControllerTest, ATableSizeIsASignalledStepThatMeldsWithinTheWindowAndTruncates)
{
    auto& op = addPanelOp();
    auto& buffer = attributeOf<attr::ArrayAttribute>(op, "buffer");
    ArraySizeController size(*patch, op.getId(), "buffer", 1024, *editor, editor->subscriptions);
    EXPECT_EQ(size.getValue(), 16.0);
    EXPECT_EQ(size.getMinimum(), 1.0);
    EXPECT_EQ(size.getMaximum(), 1024.0);

    size.setValue(32.0);
    EXPECT_EQ(buffer.getSize(), 32);
    EXPECT_EQ(op.signals, 1);
    // 3.7 is cut to 3 and not rounded to 4. With the clock unchanged it melds with the edit to 32,
    // so one undo returns to 16 with one signal.
    size.setValue(3.7);
    EXPECT_EQ(buffer.getSize(), 3);
    EXPECT_EQ(op.signals, 2);
    EXPECT_EQ(editor->steps(), 1);

    op.signals = 0;
    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(buffer.getSize(), 16);
    EXPECT_EQ(op.signals, 1);

    later();
    // Sizes above the limit of 1024 given to the constructor are brought down to it and not
    // refused.
    size.setValue(5000.0);
    EXPECT_EQ(buffer.getSize(), 1024);
}

TEST_F(PanelValueControllerTest, GridRowsAndColumnsEachChangeTheirOwnDimensionInOneSignalledStep)
{
    auto& op = addPanelOp();
    auto& bits = attributeOf<attr::Bitgrid>(op, "bits");
    BitsetDimensionController rows(*patch, op.getId(), BitsetDimensionController::Dimension::rows, *editor,
                                   editor->subscriptions);
    BitsetDimensionController columns(*patch, op.getId(), BitsetDimensionController::Dimension::columns,
                                      *editor, editor->subscriptions);
    EXPECT_EQ(rows.getMinimum(), 1.0);
    EXPECT_EQ(rows.getMaximum(), 32.0);

    // The grid already has 8 rows, so there is neither a step nor a signal. A choice differs here,
    // as it records even the current item.
    rows.setValue(8.0);
    EXPECT_EQ(editor->steps(), 0);
    EXPECT_EQ(op.signals, 0);

    rows.setValue(12.0);
    EXPECT_EQ(bits.getNumRows(), 12);
    EXPECT_EQ(bits.getNumColumns(), 8);
    EXPECT_EQ(op.signals, 1);
    // Melds with the edit to 12, so the undo goes from 14 straight to 8.
    rows.setValue(14.0);
    EXPECT_EQ(editor->steps(), 1);
    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(bits.getNumRows(), 8);

    later();
    // 5.9 is cut to 5, and the rows stay at the 8 the undo restored.
    columns.setValue(5.9);
    EXPECT_EQ(bits.getNumRows(), 8);
    EXPECT_EQ(bits.getNumColumns(), 5);
    EXPECT_EQ(columns.getValue(), 5.0);
    EXPECT_EQ(rows.getValue(), 8.0);
}

TEST_F(PanelValueControllerTest, EditsOfAnOperatorThatLeftThePatchDoNothing)
{
    auto& dial = addRotary();
    auto& op = addPanelOp();
    auto& inlet = add(operators::types::dataInlet);
    RotaryValueController value(*patch, dial.getId(), *editor, editor->subscriptions);
    Broadcaster options;
    ComboValueController combo(
        *patch, op.getId(), options,
        [] {
            return std::vector<juce::String>{"a", "b"};
        },
        *editor, editor->subscriptions);
    ArraySizeController size(*patch, op.getId(), "buffer", 1024, *editor, editor->subscriptions);
    BitsetDimensionController rows(*patch, op.getId(), BitsetDimensionController::Dimension::rows, *editor,
                                   editor->subscriptions);
    ArgController arg(*patch, inlet.getId(), *editor);

    // The controllers were built while their operators were still in the patch, so what is tested
    // is an operator leaving under a live controller.
    patch->deleteOperator(dial.getId());
    patch->deleteOperator(op.getId());
    patch->deleteOperator(inlet.getId());

    struct Edit
    {
        const char* what;
        std::function<void()> run;
    };
    // The dial edit is a full drag, so beginning, setting and ending are each tried without the
    // operator.
    const Edit edits[] = {
        {"dial drag", [&] { drag(value, {0.0, 40.0}); }}, {"choice", [&] { combo.setSelectedItem(1); }},
        {"table size", [&] { size.setValue(32.0); }},     {"grid rows", [&] { rows.setValue(12.0); }},
        {"argument", [&] { arg.setValue("7"); }},
    };
    for (const auto& edit : edits)
    {
        EXPECT_NO_THROW(edit.run()) << edit.what;
        // An edit that finds no operator must not leave a step behind either, since undoing it
        // would have nothing to act on.
        EXPECT_EQ(editor->steps(), 0) << edit.what;
    }
    EXPECT_EQ(dial.getValue().getValue(), 0.0);
    // Both counters only ever go up, so a sum of 0 means that neither operator was signalled.
    EXPECT_EQ(dial.signals + op.signals, 0);
}
} // namespace
