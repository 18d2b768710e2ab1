/*
 * Drives the toggle, checkbox and trigger button controllers with simulated mouse events, then
 * checks the operator's value, the signals it sends and the steps left in the shared undo history.
 * A test adds an operator to the fixture, builds a controller around it and sizes the widget
 * first, because the click positions are widget coordinates. After an undo,
 * subscriptions.dispatch() has to run before the widget can be expected to show the restored
 * value.
 */
#include "PanelRig.h"

#include "operators/panel/ButtonOperators.h"
#include "ui/pages/panel/CheckboxController.h"
#include "ui/pages/panel/ToggleButtonController.h"
#include "ui/pages/panel/TriggerButtonController.h"

using namespace panelrig;

namespace
{
using ButtonControlsTest = PanelFixture;
} // namespace

TEST_F(ButtonControlsTest, TwoToggleClicksWithinTheMeldWindowAreOneStepAndTwoApartAreTwo)
{
    struct Case
    {
        std::uint32_t gapMs;
        int steps;
    };
    // Clicks 100 ms apart meld into one step and clicks 800 ms apart stay two; the exact limit
    // between them is not pinned down here.
    const Case cases[] = {{100, 1}, {800, 2}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gapMs);
        auto& op = add<ToggleButtonOperator>(ToggleButtonOperator::typeId);
        listen(op);
        auto control = make<panel::ToggleButtonController>(op);
        auto& widget = *control->getComponent();
        widget.setSize(60, 30);
        // Both passes share one history, so the expected count is relative to what is there before
        // the first click.
        const int before = history.steps();

        click(widget, {30, 15});
        EXPECT_TRUE(op.getValue().getValue());
        EXPECT_EQ(sends(op), 1);
        history.now += c.gapMs;
        click(widget, {30, 15});
        EXPECT_FALSE(op.getValue().getValue());

        EXPECT_EQ(history.steps(), before + c.steps);
        // With two steps the undos go from false to true and back to false; with one melded step a
        // single undo must also end at false.
        for (int i = 0; i < c.steps; ++i)
            ASSERT_TRUE(undo());
        EXPECT_FALSE(op.getValue().getValue());
        later();
    }
}

TEST_F(ButtonControlsTest, AnUndoOnlyRedrawsTheToggleAndNeverCommitsAgain)
{
    auto& op = add<ToggleButtonOperator>(ToggleButtonOperator::typeId);
    auto control = make<panel::ToggleButtonController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(60, 30);

    click(widget, {30, 15});
    subscriptions.dispatch();
    ASSERT_TRUE(undo());
    subscriptions.dispatch();

    EXPECT_FALSE(control->getButton().getToggleState());
    // If the redraw after the undo went through the click path, a second commit would raise this
    // to 2.
    EXPECT_EQ(history.performed, 1);
}

TEST_F(ButtonControlsTest, EveryCheckboxClickIsAStepOfItsOwn)
{
    auto& op = add<CheckboxOperator>(CheckboxOperator::typeId);
    listen(op);
    auto control = make<panel::CheckboxController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(40, 20);

    click(widget, {20, 10});
    EXPECT_TRUE(op.getValue().getValue());
    EXPECT_EQ(sends(op), 1);
    click(widget, {20, 10});

    EXPECT_FALSE(op.getValue().getValue());
    // The clock is not moved between the two clicks, yet they stay separate steps, unlike quick
    // clicks on the toggle.
    EXPECT_EQ(history.steps(), 2);
    ASSERT_TRUE(undo());
    subscriptions.dispatch();
    EXPECT_TRUE(op.getValue().getValue());
    EXPECT_TRUE(control->getCheckbox().isChecked());
}

TEST_F(ButtonControlsTest, TheCheckboxTicksOnlyForALeftClickInsideItsCentredSquare)
{
    struct Case
    {
        const char* name;
        juce::Point<int> press;
        juce::Point<int> release;
        juce::ModifierKeys mods;
        bool toggles;
    };
    const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    // The widget is 40 by 20, so the square is 20 wide and x 3 and x 37 miss it. Each failing case
    // breaks just one condition: press position, release position or button.
    const Case cases[] = {{"inside", {20, 10}, {25, 12}, left, true},
                          {"pressed outside, released inside", {3, 10}, {20, 10}, left, false},
                          {"pressed inside, released outside", {20, 10}, {37, 10}, left, false},
                          {"right button", {20, 10}, {20, 10}, right, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& op = add<CheckboxOperator>(CheckboxOperator::typeId);
        auto control = make<panel::CheckboxController>(op);
        auto& widget = *control->getComponent();
        widget.setSize(40, 20); // the square is x 10 to 30

        widget.mouseDown(mouseAt(widget, c.press, c.press, c.mods));
        widget.mouseUp(mouseAt(widget, c.release, c.press, c.mods));

        EXPECT_EQ(op.getValue().getValue(), c.toggles);
    }
}

TEST_F(ButtonControlsTest, AMomentaryButtonPressesTheOperatorAndRecordsNothing)
{
    auto& op = add<SignalButtonOperator>(SignalButtonOperator::typeId);
    listen(op);
    auto control = make<panel::TriggerButtonController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(60, 30);

    // Press and release are sent separately because the operator is down only between them.
    widget.mouseDown(mouseAt(widget, {30, 15}, {30, 15}));
    EXPECT_EQ(sends(op), 1);
    EXPECT_TRUE(op.isDown());
    widget.mouseUp(mouseAt(widget, {30, 15}, {30, 15}));
    sends(op);
    EXPECT_FALSE(op.isDown());

    EXPECT_EQ(history.steps(), 0);
    EXPECT_EQ(history.performed + history.recorded, 0);
}
