/*
 * Exercises the table control through mouse events and checks the operator's buffer, its view
 * transform and the drawn pixels. A zoom is written to the view of the operator and of tables
 * sharing its non-empty group on the same patch level, without an undo step, while a click on an
 * element is an undoable edit. Changes made on the operator's side reach the control when the
 * subscriptions are dispatched, so tests call dispatch before reading the table. The play position
 * is instead polled on the per-frame tick.
 */
#include "PanelRig.h"

#include "operators/panel/TableOperator.h"
#include "panel/TableController.h"
#include "values/attributes/ArrayAttribute.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/ViewTransform.h"

using namespace panelrig;

namespace
{

class TableControlTest : public PanelFixture
{
protected:
    // An empty group leaves the table ungrouped. Parent 0 places it on the top level.
    TableOperator& table(const juce::String& group, int parent = 0)
    {
        auto& op = add<TableOperator>(TableOperator::numericTypeId, parent);
        attr<AttrString>(op, "group").setValue(group);
        return op;
    }

    static ui::ViewTransform& viewOf(Operator& op) { return attr<ui::ViewTransform>(op, "viewTransform"); }

    // Holding ctrl turns the upward wheel movement into a zoom around the point (10, 10).
    static void zoomIn(juce::Component& widget)
    {
        juce::MouseWheelDetails wheel{0.0f, 1.0f, false, false, false};
        widget.mouseWheelMove(
            mouseAt(widget, {10, 10}, {10, 10}, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier)), wheel);
    }
};

} // namespace

TEST_F(TableControlTest, AViewChangeMovesTheTablesOfItsGroupAtItsLevelOnly)
{
    auto& macro = add(14);
    auto& a = table("g");
    auto& sibling = table("g");
    auto& otherGroup = table("h");
    auto& inMacro = table("g", macro.getId());
    auto control = make<panel::TableController>(a);
    control->getComponent()->setSize(200, 80);

    zoomIn(*control->getComponent());

    // An untouched view has a scale of 10, so exactly 10 means not reached. The table in another
    // group and the one inside the macro both stay there, although the latter has the same group
    // name.
    EXPECT_GT(viewOf(a).getScale(), 10.0);
    EXPECT_EQ(viewOf(sibling).getScale(), viewOf(a).getScale());
    EXPECT_EQ(viewOf(otherGroup).getScale(), 10.0);
    EXPECT_EQ(viewOf(inMacro).getScale(), 10.0);
    EXPECT_EQ(control->getTable().getScale(), viewOf(a).getScale());
    EXPECT_EQ(history.steps(), 0);
}

TEST_F(TableControlTest, ATableWithoutGroupChangesOnlyItsOwnView)
{
    // Both group names are equal but empty, which must not count as a shared group.
    auto& a = table("");
    auto& b = table("");
    auto control = make<panel::TableController>(a);
    control->getComponent()->setSize(200, 80);

    zoomIn(*control->getComponent());

    EXPECT_GT(viewOf(a).getScale(), 10.0);
    EXPECT_EQ(viewOf(b).getScale(), 10.0);
}

TEST_F(TableControlTest, AnEditIsOneSignallingStepAndItsUndoReachesTheTableWithoutCommit)
{
    auto& op = table("");
    listen(op, 1); // "ui change signal"
    auto control = make<panel::TableController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(160, 100);

    // The click lies 25 pixels from the top of a 100 pixel high widget, which leaves 75 as the
    // value. At 10 pixels per element, x = 5 falls in element 0.
    click(widget, {5, 25});
    EXPECT_EQ(op.getBuffer().getValue(0), 75.0);
    EXPECT_EQ(history.steps(), 1);
    EXPECT_EQ(sends(op), 1);

    // The edit's own notification is delivered before the undo, so the second dispatch carries
    // only the undo. The count of performed actions staying at 1 shows that refreshing the control
    // did not commit a new edit.
    subscriptions.dispatch();
    ASSERT_TRUE(undo());
    subscriptions.dispatch();
    EXPECT_EQ(op.getBuffer().getValue(0), 0.0);
    EXPECT_EQ(control->getTable().getValues()[0], 0.0);
    EXPECT_EQ(history.performed, 1);
}

TEST_F(TableControlTest, TheFrameTickHighlightsTheElementTheOperatorIsAtAndNoneWhenItIsNowhere)
{
    auto& op = table("");
    for (int i = 0; i < 4; ++i)
        op.getBuffer().setValue(i, 100.0);
    auto control = make<panel::TableController>(op);
    auto& widget = *control->getComponent();
    // Four elements at 10 pixels each fill the 40 pixel width, so the samples at x = 5, 15, 25 and
    // 35 hit the middle of each bar.
    widget.setSize(40, 60);
    subscriptions.dispatch();
    const auto highlight = attr<ColourProperty>(op, "highlightColour").getColour();
    const auto fill = attr<ColourProperty>(op, "fillColour").getColour();
    // If the two colours were equal, the pixel checks below could not tell a highlighted bar from
    // a plain one.
    ASSERT_NE(highlight, fill);

    struct Case
    {
        int step;
        std::optional<int> shown;
    };
    const Case cases[] = {{2, 2}, {0, 0}, {-1, std::nullopt}, {3, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        op.argumentChanged(1, engine.factory.makeFloat(c.step));
        perFrame.callListeners();

        EXPECT_EQ(control->getTable().getPlayPosition(), c.shown);
        const auto image = widget.createComponentSnapshot(widget.getLocalBounds(), true, 1.0f);
        // An empty optional compares unequal to every index, so for step -1 all four bars are
        // expected in the fill colour.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(image.getPixelAt(i * 10 + 5, 40), c.shown == i ? highlight : fill) << "element " << i;
    }
}
