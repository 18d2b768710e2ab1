/*
 * Operates sliders, rotaries and numeric displays through mouse, key and text input and checks the
 * operator's value, the signals it sends and the undo steps. Two kinds of edit are told apart by
 * the history: a drag moves the value while it runs and ends as one recorded step, whereas a reset
 * or typed value is performed as a step. An undo changes the operator first, and
 * subscriptions.dispatch() then carries the value to the widget. The remaining tests compare
 * thumb, fill and text geometry with proportions of the value range. Calls to later() stand
 * between edits that have to count as separate steps.
 */
#include "PanelRig.h"

#include "mappings/base/Range.h"
#include "operators/panel/RotaryOperators.h"
#include "ui/pages/panel/NumericValueController.h"
#include "ui/pages/panel/RotaryController.h"
#include "ui/pages/panel/SliderController.h"

using namespace panelrig;

namespace
{

class ValueControlsTest : public PanelFixture
{
protected:
    // The caller owns the returned control. The size matters as much as the control does, since
    // drags turn pixel positions into values along the longer side.
    std::unique_ptr<panel::SliderController> slider(SliderOperator& op, int w = 200, int h = 40)
    {
        auto c = make<panel::SliderController>(op);
        c->getComponent()->setSize(w, h);
        return c;
    }
};

} // namespace

TEST_F(ValueControlsTest, ASliderDragIsOneStepThatUndoesToItsStartAndSignalsEachTime)
{
    struct Case
    {
        const char* name;
        int pressX;
        int releaseX;
        double expected;
    };
    // On a slider 200 pixels wide, releasing at x = 150 gives 150 / 200 of a range of 100, which
    // is 75. The second case ends on the value it began with and is still expected to leave a step
    // and a signal.
    const Case cases[] = {{"a drag", 100, 150, 75.0}, {"a drag back to its start", 0, 0, 0.0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& op = add<SliderOperator>(SliderOperator::typeId);
        listen(op);
        auto control = slider(op);
        auto& widget = *control->getComponent();
        const int stepsBefore = history.steps();

        // The extra position halfway makes the drag report more than one move, so that a step or
        // signal per move would be noticed.
        drag(widget, {c.pressX, 20}, {{(c.pressX + c.releaseX) / 2, 20}, {c.releaseX, 20}});

        EXPECT_EQ(op.getValue().getValue(), c.expected);
        EXPECT_EQ(history.steps(), stepsBefore + 1);
        // The value was already set while dragging, so the step is added to the history without
        // being performed.
        EXPECT_EQ(history.performed, 0);
        EXPECT_EQ(sends(op), 1);

        ASSERT_TRUE(undo());
        EXPECT_EQ(op.getValue().getValue(), 0.0);
        // sends() starts again after each call, so this 1 belongs to the undo: listeners hear of
        // the restored value as well.
        EXPECT_EQ(sends(op), 1);
        subscriptions.dispatch();
        EXPECT_EQ(control->getSlider().getValue(), 0.0);
        later();
    }
}

TEST_F(ValueControlsTest, ARotaryDragIsOneStepAndAnArrowKeyAnother)
{
    auto& op = add<RotaryOperator>(RotaryOperator::typeId);
    op.setValue(10.0);
    listen(op);
    auto control = make<panel::RotaryController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(80, 80);

    drag(widget, {40, 40}, {{40, 20}, {40, 0}});
    // How far the knob turns per pixel is not fixed by this test, so the reached value is read
    // back and used as the base for the key press.
    const auto dragged = op.getValue().getValue();
    EXPECT_GT(dragged, 10.0);
    EXPECT_EQ(history.steps(), 1);
    EXPECT_EQ(sends(op), 1);

    later();
    widget.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(op.getValue().getValue(), dragged + 1.0);
    EXPECT_EQ(history.steps(), 2);

    // The first undo takes back the key press and the second the whole drag, which ends at the 10
    // set before and not at the rotary's own default.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_EQ(op.getValue().getValue(), 10.0);
}

TEST_F(ValueControlsTest, AResetIsOnePerformedStepFromTheValueBeforeIt)
{
    struct Case
    {
        const char* name;
        bool dragFirst;
        bool doubleClick;
    };
    // Both gestures run with and without an earlier drag, because a start value left over from
    // that drag must not become the one the reset undoes to.
    const Case cases[] = {{"ctrl-click before any drag", false, false},
                          {"ctrl-click after a drag", true, false},
                          {"double-click before any drag", false, true},
                          {"double-click after a drag", true, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& op = add<SliderOperator>(SliderOperator::typeId);
        // The default differs from the start value of 20 and from the 75 the drag produces, so the
        // reset is a real change in each case.
        op.getDefault().setValue(30.0);
        op.setValue(20.0);
        listen(op);
        auto control = slider(op);
        auto& widget = *control->getComponent();
        const int before = history.steps();

        if (c.dragFirst)
        {
            drag(widget, {100, 20}, {{150, 20}});
            later();
        }
        const auto valueBefore = op.getValue().getValue();
        // Empties the signal counter; otherwise the drag's signal would be added to the one
        // expected from the reset.
        sends(op);

        if (c.doubleClick)
            widget.mouseDoubleClick(mouseAt(widget, {10, 20}, {10, 20}));
        else
            widget.mouseDown(mouseAt(widget, {10, 20}, {10, 20},
                                     juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                                        juce::ModifierKeys::ctrlModifier)));

        EXPECT_EQ(op.getValue().getValue(), 30.0);
        // A preceding drag contributes a step of its own, and the reset must not merge with it.
        EXPECT_EQ(history.steps(), before + (c.dragFirst ? 2 : 1));
        EXPECT_EQ(sends(op), 1);

        ASSERT_TRUE(undo());
        // Without a drag this is 20, after one it is 75.
        EXPECT_EQ(op.getValue().getValue(), valueBefore);
        later();
    }
}

TEST_F(ValueControlsTest, AResetToTheValueAlreadyThereRecordsNothing)
{
    auto& op = add<SliderOperator>(SliderOperator::typeId);
    auto control = slider(op);
    auto& widget = *control->getComponent();

    // A new slider already stands at its default, so the gesture has nothing to change and must
    // not leave an empty step.
    widget.mouseDoubleClick(mouseAt(widget, {10, 20}, {10, 20}));

    EXPECT_EQ(history.steps(), 0);
}

TEST_F(ValueControlsTest, AVerticalSliderHasItsMaximumAtTheTop)
{
    auto& op = add<SliderOperator>(SliderOperator::typeId);
    attr<AttrEnum>(op, "orientation").setValue(1);
    auto control = slider(op, 40, 200);
    auto& widget = *control->getComponent();

    // Moves upwards from 10 pixels above the bottom to 10 below the top of a 200 pixel track,
    // which is about 95 of 100. If the axis were not reversed, the value would end near 5.
    drag(widget, {20, 190}, {{20, 100}, {20, 10}});

    EXPECT_GT(op.getValue().getValue(), 90.0);
    EXPECT_EQ(control->getSlider().getOrientation(), 0);
}

TEST_F(ValueControlsTest, AnEmptyRangePutsTheThumbAtTheMinimumEndAndTheNotchAtTheSweepStart)
{
    for (int orientation : {0, 1})
    {
        SCOPED_TRACE(orientation);
        auto& op = add<SliderOperator>(SliderOperator::typeId);
        attr<AttrEnum>(op, "orientation").setValue(orientation);
        // Minimum and maximum coincide, so a plain (value - minimum) / (maximum - minimum) would
        // be zero divided by zero. The proportion has to be taken as 0 instead, which is the left
        // end of a horizontal bar and the bottom of a vertical one.
        op.getRange().setMinimum(50.0, true);
        op.getRange().setMaximum(50.0, true);
        op.setValue(50.0);
        auto control = slider(op, orientation == 0 ? 200 : 40, orientation == 0 ? 40 : 200);
        subscriptions.dispatch();

        auto& s = control->getSlider();
        const auto thumb = s.getThumbBounds();
        const auto bar = s.getBarBounds();
        if (orientation == 0)
            EXPECT_FLOAT_EQ(thumb.getX(), bar.getX());
        else
            EXPECT_FLOAT_EQ(thumb.getBottom(), bar.getBottom());
    }

    auto& rotaryOp = add<RotaryOperator>(RotaryOperator::typeId);
    // The rotary starts at 0 as well, so this leaves its range empty too. Its proportion 0 is the
    // start of the sweep, -0.6875 pi or 123.75 degrees anticlockwise from the top.
    rotaryOp.getRange().setMaximum(0.0, true);
    auto rotary = make<panel::RotaryController>(rotaryOp);
    subscriptions.dispatch();
    EXPECT_FLOAT_EQ(rotary->getRotary().getNotchAngle(), -0.6875f * juce::MathConstants<float>::pi);
}

TEST_F(ValueControlsTest, TheFillRunsBetweenTheFillStartAndTheValueWhicheverIsSmaller)
{
    for (int orientation : {0, 1})
    {
        SCOPED_TRACE(orientation);
        auto& op = add<SliderOperator>(SliderOperator::typeId);
        attr<AttrEnum>(op, "orientation").setValue(orientation);
        // The fill start lies above the value, so the two have to be ordered before they become a
        // rectangle, or its width would be negative.
        op.getTrackFillStart().setValue(60.0);
        op.setValue(20.0);
        auto control = slider(op, orientation == 0 ? 200 : 40, orientation == 0 ? 40 : 200);

        auto& s = control->getSlider();
        const auto inner = s.getInnerTrack();
        const auto fill = s.getFillBounds();
        if (orientation == 0)
        {
            EXPECT_NEAR(fill.getX(), inner.getX() + 0.2f * inner.getWidth(), 1e-3);
            EXPECT_NEAR(fill.getRight(), inner.getX() + 0.6f * inner.getWidth(), 1e-3);
        }
        else
        {
            // Vertical positions count from the top while values count from the bottom: 60 lies at
            // 1 - 0.6 = 0.4 of the height and 20 at 1 - 0.2 = 0.8.
            EXPECT_NEAR(fill.getY(), inner.getY() + 0.4f * inner.getHeight(), 1e-3);
            EXPECT_NEAR(fill.getBottom(), inner.getY() + 0.8f * inner.getHeight(), 1e-3);
        }
    }
}

TEST_F(ValueControlsTest, ARotaryFillStartOutsideTheRangeStartsAtTheNearerEnd)
{
    struct Case
    {
        double fillStart;
        double expectedProportion;
    };
    // With a range of 0 to 100, a start of 150 is limited to 1.0 and -20 to 0.0, while 25 lies
    // inside and is kept as 0.25.
    const Case cases[] = {{150.0, 1.0}, {-20.0, 0.0}, {25.0, 0.25}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fillStart);
        auto& op = add<RotaryOperator>(RotaryOperator::typeId);
        op.getTrackFillStart().setValue(c.fillStart);
        op.setValue(40.0);
        auto control = make<panel::RotaryController>(op);

        const auto angles = control->getRotary().getFillAngles();
        // The pair is fill start, then value, and is not sorted: for a start of 150 the first
        // angle is the larger one.
        EXPECT_FLOAT_EQ(angles.first, panel::TavRotary::angleOf(c.expectedProportion));
        EXPECT_FLOAT_EQ(angles.second, panel::TavRotary::angleOf(0.4));
    }
}

TEST_F(ValueControlsTest, DecimalPlacesMinusOneShowThePlainNumberAndZeroWholeNumbers)
{
    struct Case
    {
        int decimals;
        const char* shown;
    };
    const Case cases[] = {{-1, "2.5"}, {0, "2"}, {2, "2.50"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.decimals);
        auto& op = add<NumericValueOperator>(NumericValueOperator::typeId);
        // The step of 0.5 lets the range accept 2.5, the value that makes the three formats
        // differ.
        op.getRange().setInterval(0.5, true);
        op.setValue(2.5);
        attr<CnAttrInt>(op, "numDecimalPlaces").setValue(c.decimals);
        auto control = make<panel::NumericValueController>(op);

        EXPECT_EQ(control->getDisplay().getTextBox().getText(), c.shown);
    }
}

TEST_F(ValueControlsTest, ANumericValueWithoutBorderGivesItsTextTheWholeControl)
{
    auto& op = add<NumericValueOperator>(NumericValueOperator::typeId);
    attr<CnAttrDouble>(op, "borderWidth").setValue(0.0);
    auto control = make<panel::NumericValueController>(op);
    control->getComponent()->setSize(90, 24);

    EXPECT_EQ(control->getDisplay().getTextBox().getBounds(), juce::Rectangle<int>(0, 0, 90, 24));

    // The text box follows the attribute without a new resize. Its inset is in whole pixels, so
    // 2.5 becomes 2 on each side and leaves 90 - 4 = 86 by 24 - 4 = 20.
    attr<CnAttrDouble>(op, "borderWidth").setValue(2.5);
    EXPECT_EQ(control->getDisplay().getTextBox().getBounds(), juce::Rectangle<int>(2, 2, 86, 20));
}

TEST_F(ValueControlsTest, ATypedValueIsOnePerformedStepAndAnUndoReachesTheDisplayWithoutEcho)
{
    auto& op = add<NumericValueOperator>(NumericValueOperator::typeId);
    listen(op);
    auto control = make<panel::NumericValueController>(op);

    control->getDisplay().setValueFromText("42");
    EXPECT_EQ(op.getValue().getValue(), 42.0);
    // Unlike a drag, typed text has not touched the operator beforehand, so here performing the
    // step is what sets the value.
    EXPECT_EQ(history.performed, 1);
    EXPECT_EQ(sends(op), 1);

    ASSERT_TRUE(undo());
    subscriptions.dispatch();
    EXPECT_EQ(control->getDisplay().getValue(), 0.0);
    // If the display treated the restored 0 as input, it would commit it again and both counters
    // would rise.
    EXPECT_EQ(history.performed, 1);
    EXPECT_EQ(history.steps(), 0);
}

TEST_F(ValueControlsTest, AControlWhoseOperatorLeftThePatchTakesNoEdit)
{
    auto& op = add<SliderOperator>(SliderOperator::typeId);
    auto control = slider(op);
    auto& widget = *control->getComponent();
    // The control stays alive after its operator has left the patch, so both gestures below reach
    // a widget with nothing to edit. They must neither throw nor write a value nor leave a step in
    // the history.
    patch->deleteOperator(op.getId());

    EXPECT_NO_THROW(drag(widget, {100, 20}, {{150, 20}}));
    EXPECT_NO_THROW(widget.mouseDoubleClick(mouseAt(widget, {10, 20}, {10, 20})));

    EXPECT_EQ(op.getValue().getValue(), 0.0);
    EXPECT_EQ(history.steps(), 0);
}
