/*
 * Checks the controls that hold more than one value: the keyboard, the XY pad and the grid. Each
 * test wires an operator to the recorder, builds its control and plays mouse gestures on the
 * widget, then compares the operator, the widget, the values sent and the undo history. Widgets
 * follow their operators only when the test dispatches the subscriptions or ticks a frame, so
 * those calls come before the widget is read.
 */
#include "PanelRig.h"

#include "mappings/base/Range.h"
#include "operators/panel/GridOperator.h"
#include "operators/panel/MidiKeyboardOperator.h"
#include "operators/panel/XyPad1Operator.h"
#include "ui/pages/panel/MultiValueControllers.h"
#include "values/grids/Bitgrid.h"

using namespace panelrig;

namespace
{

class MultiValueControlsTest : public PanelFixture
{
protected:
    // Key areas come from the keyboard's layout, so the widget must have its size before this is
    // called.
    static juce::Point<int> centreOf(panel::KeyboardController& c, int note)
    {
        return c.getKeyboard().getKeyArea(note).getCentre().toInt();
    }
};

} // namespace

TEST_F(MultiValueControlsTest, TheKeyRangeStaysWithinTheMidiNotes)
{
    struct Case
    {
        int lowNote;
        int numNotes;
        int lowest;
        int highest;
    };
    // A range that runs past the top is shifted down, not cut: 24 keys from 120 would end at 143,
    // so they start at 127 - 23 = 104. Note 61 alone is a black key and gets 62 beside it, while
    // 127, a white key, may stand alone. A count of 0 still shows one key, and 300 keys shrink to
    // the full 0 to 127.
    const Case cases[] = {{120, 24, 104, 127}, {48, 24, 48, 71}, {0, 128, 0, 127},  {127, 1, 127, 127},
                          {-5, 300, 0, 127},   {61, 1, 61, 62},  {200, 0, 127, 127}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.lowNote) + " " + std::to_string(c.numNotes));
        EXPECT_EQ(panel::KeyboardController::keyRangeFor(c.lowNote, c.numNotes),
                  std::make_pair(c.lowest, c.highest));
    }

    auto& op = add<MidiKeyboardOperator>(MidiKeyboardOperator::typeId);
    // Only the low note is set. Ending up at 104 to 127 means that the operator's default count is
    // 24 keys.
    op.getLowNote().setValue(120);
    auto control = make<panel::KeyboardController>(op);
    EXPECT_EQ(control->getKeyboard().getLowestKey(), 104);
    EXPECT_EQ(control->getKeyboard().getHighestKey(), 127);
}

TEST_F(MultiValueControlsTest, ADragAcrossKeysReleasesTheFirstAndHoldsTheSecondUntilRelease)
{
    auto& op = add<MidiKeyboardOperator>(MidiKeyboardOperator::typeId);
    listen(op);
    auto control = make<panel::KeyboardController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(400, 80);
    const auto c60 = centreOf(*control, 60), d62 = centreOf(*control, 62);

    widget.mouseDown(mouseAt(widget, c60, c60));
    perFrame.callListeners();
    EXPECT_TRUE(control->getKeyboard().isKeySelected(60));
    EXPECT_EQ(sends(op), 1); // the note-on

    // The pointer moves to the second key with the button still down, so one event has to end the
    // first note and start the next.
    widget.mouseDrag(mouseAt(widget, d62, c60));
    perFrame.callListeners();
    EXPECT_FALSE(control->getKeyboard().isKeySelected(60));
    EXPECT_TRUE(control->getKeyboard().isKeySelected(62));
    EXPECT_EQ(sends(op), 2); // 60 off, 62 on

    widget.mouseUp(mouseAt(widget, d62, c60));
    perFrame.callListeners();
    EXPECT_FALSE(control->getKeyboard().isKeySelected(62));
    EXPECT_EQ(sends(op), 1); // 62 off
    EXPECT_TRUE(control->getHeldNotes().empty());
    // Playing notes is no edit and must leave nothing to undo.
    EXPECT_EQ(history.steps(), 0);
}

TEST_F(MultiValueControlsTest, AKeyHeldWithThePointerStaysShown)
{
    auto& op = add<MidiKeyboardOperator>(MidiKeyboardOperator::typeId);
    listen(op);
    auto control = make<panel::KeyboardController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(400, 80);
    const auto c60 = centreOf(*control, 60);

    widget.mouseDown(mouseAt(widget, c60, c60));
    // The operator takes in the note-on here; the frames after it then refresh the keyboard from
    // the operator's state.
    sends(op);
    for (int frame = 0; frame < 3; ++frame)
        perFrame.callListeners();

    EXPECT_TRUE(control->getKeyboard().isKeySelected(60));
    // The operator does not light the key itself, so it stays shown only because the pointer holds
    // it. A refresh from the operator alone would have cleared it.
    EXPECT_FALSE(op.isKeyLit(60));
}

TEST_F(MultiValueControlsTest, AnXyPadDragIsOneStepOfBothCoordinates)
{
    auto& op = add<XyPad1Operator>(XyPad1Operator::typeId);
    // Set before listen(), whose first tick takes up what these changes send.
    op.getX().setValue(10.0);
    op.getY().setValue(20.0);
    listen(op);
    auto control = make<panel::XyPadController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(200, 200);
    const auto inner = control->getPad().getInnerArea();

    // Ends one pixel inside the top right corner, so both values come close to their maximum
    // without having to match it. Y grows upwards, against the screen's direction.
    drag(widget, inner.getCentre().toInt(), {inner.getTopRight().toInt() + juce::Point<int>(-1, 1)});

    EXPECT_GT(op.getX().getValue(), 90.0);
    EXPECT_GT(op.getY().getValue(), 90.0);
    EXPECT_EQ(history.steps(), 1);
    EXPECT_EQ(history.performed, 0);
    // Both coordinates changed, but they leave as one value in a single tick.
    EXPECT_EQ(sends(op), 1);

    ASSERT_TRUE(undo());
    EXPECT_EQ(op.getX().getValue(), 10.0);
    EXPECT_EQ(op.getY().getValue(), 20.0);
    EXPECT_EQ(sends(op), 1);
    // The pad hears of the undo through its subscription, so it shows the old point only after
    // this.
    subscriptions.dispatch();
    EXPECT_EQ(control->getPad().getPointX(0), 10.0);
}

TEST_F(MultiValueControlsTest, AGridGestureIsOneStepAndTheGridFollowsItsUndo)
{
    auto& op = add<GridOperator>(GridOperator::typeId);
    listen(op, 1); // "ui change signal"
    auto control = make<panel::GridController>(op);
    auto& grid = control->getGrid();
    auto& widget = *control->getComponent();
    widget.setSize(161, 161);
    // The drag ends in row 2, so the grid needs at least three rows.
    ASSERT_GT(grid.getNumRows(), 2);
    const auto a = grid.getCellArea(0, 0).getCentre(), b = grid.getCellArea(0, 2).getCentre();

    drag(widget, a, {b});

    EXPECT_TRUE(op.getBits().getBit(0, 0));
    EXPECT_TRUE(op.getBits().getBit(0, 2));
    EXPECT_EQ(history.steps(), 1);
    EXPECT_EQ(sends(op), 1);

    ASSERT_TRUE(undo());
    subscriptions.dispatch();
    // The undo has to clear the cell between the two ends as well, which the pointer may have
    // crossed.
    EXPECT_FALSE(op.getBits().getBit(0, 1));
    EXPECT_FALSE(grid.isCellOn(0, 0));
    EXPECT_FALSE(grid.isCellOn(0, 2));
}
