/*
 * Checks how the combo controller keeps its drop-down in line with the operator's options and
 * value, and how choices enter the undo history. The fixture's helper adds an operator with a
 * comma-separated option list, and the controller is then built on it. The value is a zero-based
 * index into the options and serves unchanged as the drop-down's selected id.
 */
#include "PanelRig.h"

#include "operators/panel/ComboOperator.h"
#include "ui/pages/panel/ComboController.h"

using namespace panelrig;

namespace
{

class ComboControlTest : public PanelFixture
{
protected:
    ComboOperator& combo(const juce::String& options)
    {
        auto& op = add<ComboOperator>(ComboOperator::typeId);
        op.getOptionsSource().setValue(options);
        return op;
    }
};

} // namespace

TEST_F(ComboControlTest, TheEntriesAreTheOptionsAndAValueWithoutEntryStaysSelected)
{
    auto& op = combo("low,mid,high");
    op.getValue().setValue(7);
    auto control = make<panel::ComboController>(op);
    auto& box = control->getDropDown();

    // Index 7 is past the three entries: the id is kept as it is and only the text falls back to
    // "None".
    EXPECT_EQ(box.getSelectedId(), 7);
    EXPECT_EQ(box.getSelectedText(), "None");

    op.getValue().setValue(2);
    subscriptions.dispatch();
    EXPECT_EQ(box.getSelectedText(), "high");
    EXPECT_EQ(history.steps(), 0);
}

TEST_F(ComboControlTest, NewOptionsKeepTheIndexAndRecordNothing)
{
    auto& op = combo("a,b,c");
    op.getValue().setValue(1);
    auto control = make<panel::ComboController>(op);

    // No dispatch follows, so the drop-down must take new options at once. Index 1 then reads "y"
    // instead of "b".
    op.getOptionsSource().setValue("x,y,z");

    EXPECT_EQ(control->getDropDown().getSelectedText(), "y");
    EXPECT_EQ(op.getValue().getValue(), 1);
    EXPECT_EQ(history.steps(), 0);
    EXPECT_EQ(history.performed, 0);
}

TEST_F(ComboControlTest, TheTextMarginsAreTheWholeBorderWidthPlusFour)
{
    struct Case
    {
        double border;
        int margin;
    };
    // The border is cut to a whole number, not rounded: 2.7 gives 2 + 4 = 6.
    const Case cases[] = {{0.0, 4}, {2.7, 6}, {1.0, 5}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.border);
        auto& op = combo("a,b");
        attr<CnAttrDouble>(op, "borderWidth").setValue(c.border);
        auto control = make<panel::ComboController>(op);

        EXPECT_EQ(control->getDropDown().getLeftMargin(), c.margin);
        EXPECT_EQ(control->getDropDown().getRightMargin(), c.margin);
    }
}

TEST_F(ComboControlTest, TheCornerRadiusIsCappedAtHalfTheSmallerSide)
{
    struct Case
    {
        double radius;
        float drawn;
    };
    // At 100 by 20 the cap is 20 / 2 = 10, so a radius of 50 is drawn as 10 while 4 stays 4.
    const Case cases[] = {{50.0, 10.0f}, {4.0, 4.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.radius);
        auto& op = combo("a,b");
        attr<CnAttrDouble>(op, "radius").setValue(c.radius);
        auto control = make<panel::ComboController>(op);
        control->getComponent()->setSize(100, 20);

        EXPECT_FLOAT_EQ(control->getDropDown().getCornerRadius(), c.drawn);
    }
}

TEST_F(ComboControlTest, EachChoiceIsOneStepAndItsUndoSignalsAgain)
{
    auto& op = combo("a,b,c");
    listen(op);
    auto control = make<panel::ComboController>(op);
    auto& box = control->getDropDown();

    box.setSelectedId(2, true);
    EXPECT_EQ(op.getValue().getValue(), 2);
    EXPECT_EQ(sends(op), 1);
    box.setSelectedId(1, true);
    EXPECT_EQ(history.steps(), 2);

    ASSERT_TRUE(undo());
    EXPECT_EQ(op.getValue().getValue(), 2);
    EXPECT_EQ(sends(op), 1);
    subscriptions.dispatch();
    EXPECT_EQ(box.getSelectedId(), 2);
    // Still 2 after the undo has been dispatched: refreshing the drop-down must not count as a new
    // choice.
    EXPECT_EQ(history.performed, 2);
}
