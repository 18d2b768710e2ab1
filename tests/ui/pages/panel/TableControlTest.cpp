/*
 * Drives table controls with synthetic mouse events and compares three places afterwards: the
 * operator's attributes and buffer, the table widget, and the undo history. A test adds its
 * operators, builds a TableController on one of them and then sizes the component, since clicks
 * and pixel reads depend on those bounds. Undone values are checked in the widget after
 * subscriptions.dispatch(), and the highlighted element after perFrame.callListeners(). The
 * mapping tests also share the fixture's mappings rig, where targets are matched by an owner
 * string built from the operator's id.
 */
#include "PanelRig.h"

#include "mappings/MappingTags.h"
#include "mappings/sources/MidiCcSourceProvider.h"

#include "operators/panel/TableOperator.h"
#include "ui/pages/panel/TableController.h"
#include "values/attributes/ArrayAttribute.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/ViewTransform.h"

using namespace panelrig;

namespace
{

class TableControlTest : public PanelFixture
{
protected:
    // With the default parent the table sits at the top level; passing a macro's id puts it one
    // level down, inside that macro.
    TableOperator& table(const juce::String& group, int parent = 0)
    {
        auto& op = add<TableOperator>(TableOperator::numericTypeId, parent);
        attr<AttrString>(op, "group").setValue(group);
        return op;
    }

    static ui::ViewTransform& viewOf(Operator& op) { return attr<ui::ViewTransform>(op, "viewTransform"); }

    // Calls the wheel handler directly with one upward notch and ctrl held, so no real window or
    // event queue takes part.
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

    // 10.0 is the scale an untouched table has, so a larger value shows that the zoom arrived and
    // an equal one that it did not.
    EXPECT_GT(viewOf(a).getScale(), 10.0);
    EXPECT_EQ(viewOf(sibling).getScale(), viewOf(a).getScale());
    EXPECT_EQ(viewOf(otherGroup).getScale(), 10.0);
    // This table shares the group name "g" but lives inside the macro, so a matching name alone
    // must not be enough to move it.
    EXPECT_EQ(viewOf(inMacro).getScale(), 10.0);
    EXPECT_EQ(control->getTable().getScale(), viewOf(a).getScale());
    // A view change is not an edit of the patch and must leave nothing to undo.
    EXPECT_EQ(history.steps(), 0);
}

TEST_F(TableControlTest, ATableWithoutGroupChangesOnlyItsOwnView)
{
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

    // Elements are 10 pixels wide and the top of the widget is 100, so x = 5 hits element 0 and y
    // = 25 of 100 gives 75.
    click(widget, {5, 25});
    EXPECT_EQ(op.getBuffer().getValue(0), 75.0);
    EXPECT_EQ(history.steps(), 1);
    EXPECT_EQ(sends(op), 1);

    // Delivers what the edit left pending, so that the second dispatch is the one that carries the
    // undone value to the widget.
    subscriptions.dispatch();
    ASSERT_TRUE(undo());
    subscriptions.dispatch();
    EXPECT_EQ(op.getBuffer().getValue(0), 0.0);
    EXPECT_EQ(control->getTable().getValues()[0], 0.0);
    // The count still stands at the one edit: taking over the undone value must not make the
    // control commit it as a new action.
    EXPECT_EQ(history.performed, 1);
}

TEST_F(TableControlTest, TheFrameTickHighlightsTheElementTheOperatorIsAtAndNoneWhenItIsNowhere)
{
    auto& op = table("");
    // Full-height columns guarantee that the pixel row sampled below lies inside each element's
    // fill.
    for (int i = 0; i < 4; ++i)
        op.getBuffer().setValue(i, 100.0);
    auto control = make<panel::TableController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(40, 60);
    subscriptions.dispatch();
    const auto highlight = attr<ColourProperty>(op, "highlightColour").getColour();
    const auto fill = attr<ColourProperty>(op, "fillColour").getColour();
    // With equal colours the pixel checks below could not tell a highlighted element from a plain
    // one.
    ASSERT_NE(highlight, fill);

    struct Case
    {
        int step;
        std::optional<int> shown;
    };
    // The -1 comes after a highlighted element, so it proves that the old highlight is cleared,
    // and the 3 after it that highlighting resumes.
    const Case cases[] = {{2, 2}, {0, 0}, {-1, std::nullopt}, {3, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        op.argumentChanged(1, engine.factory.makeFloat(c.step));
        perFrame.callListeners();

        EXPECT_EQ(control->getTable().getCurrentStep(), c.shown);
        const auto image = widget.createComponentSnapshot(widget.getLocalBounds(), true, 1.0f);
        // Four elements on 40 pixels are 10 wide each, so the samples at x = 5, 15, 25 and 35 hit
        // their centres. An empty optional equals no index, so in the -1 case all four must show
        // the fill colour.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(image.getPixelAt(i * 10 + 5, 40), c.shown == i ? highlight : fill) << "element " << i;
    }
}

TEST_F(TableControlTest, AnyPressMakesTheElementTheMappingTargetAndInMappingModeEditsNothing)
{
    auto& op = table("");
    auto control = make<panel::TableController>(op);
    auto& widget = *control->getComponent();
    widget.setSize(160, 100);
    const auto owner = "module-" + juce::String(op.getId());

    struct Case
    {
        const char* name;
        bool mappingMode;
        juce::ModifierKeys button;
        int x;
        double value;
    };
    // Each case presses a different element, so an earlier result cannot pass for a later one. The
    // left press starts at x = 25, element 2, and is dragged to y = 50 of 100, which gives 50; the
    // other two must leave their elements at 0.
    const Case cases[] = {
        {"a left press", false, juce::ModifierKeys::leftButtonModifier, 25, 50.0},
        {"a middle press", false, juce::ModifierKeys::middleButtonModifier, 35, 0.0},
        {"a left press in mapping mode", true, juce::ModifierKeys::leftButtonModifier, 45, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mappings.mapper->setMappingMode(c.mappingMode);
        const int element = c.x / 10;

        drag(widget, {c.x, 25}, {{c.x + 3, 50}}, c.button);

        EXPECT_EQ(mappings.local->getTarget(), TableComponent::elementTarget(owner, element));
        EXPECT_EQ(control->getTable().getTargetElement(), element);
        EXPECT_EQ(op.getBuffer().getValue(element), c.value);
        later();
    }
    // Of the three presses, the left one outside mapping mode is the sole edit.
    EXPECT_EQ(history.steps(), 1);
}

TEST_F(TableControlTest, AnElementsMappingsAreKnownToItsMenuAndDeletedThereInOneStep)
{
    auto& op = table("");
    controller::MidiCcSourceProvider cc;
    mappings.sources.add(cc);
    mappings.sinks.add(*op.getSinkProvider());
    // The mappings go before the source provider this test owns.
    struct Unmap
    {
        testsupport::LocalMappingsRig& rig;
        controller::MidiCcSourceProvider& provider;
        ~Unmap()
        {
            rig.mappings.clear();
            rig.sources.remove(provider);
        }
    } unmap{mappings, cc};
    const auto owner = "module-" + juce::String(op.getId());
    // One mapping made before the control, one after, one of another table's element.
    ASSERT_TRUE(mappings.mappings.addMapping(mappingstest::ccTag(1, 1),
                                             TableComponent::elementTarget(owner, 2), true, nullptr));
    auto control = make<panel::TableController>(op);
    auto& table = control->getTable();
    ASSERT_TRUE(mappings.mappings.addMapping(mappingstest::ccTag(1, 2),
                                             TableComponent::elementTarget(owner, 2), true, nullptr));
    ASSERT_TRUE(mappings.mappings.addMapping(mappingstest::ccTag(1, 3),
                                             TableComponent::elementTarget(owner, 4), true, nullptr));

    EXPECT_EQ(table.getMappingsOf(2).size(), 2u);
    EXPECT_EQ(table.getMappingsOf(1).size(), 0u);

    struct Case
    {
        int element;
        bool mapped;
    };
    for (const auto& c : {Case{2, true}, Case{1, false}})
    {
        SCOPED_TRACE(c.element);
        const auto menu = table.makeElementMenu(c.element);
        std::vector<bool> enabled;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            enabled.push_back(it.getItem().isEnabled);
        // The first item is usable on any of the tested elements; the other two need a mapping, so
        // element 1 gets them disabled.
        EXPECT_EQ(enabled, (std::vector<bool>{true, c.mapped, c.mapped}));
    }

    const int before = history.steps();
    // Item 3 removes both mappings of element 2 at once. Of the three made above, the one on
    // element 4 must survive, and a single undo has to bring both deleted ones back.
    table.elementMenuChosen(2, 3);
    EXPECT_EQ(mappings.mappings.getNumMappings(), 1);
    EXPECT_TRUE(table.getMappingsOf(2).empty());
    EXPECT_EQ(table.getMappingsOf(4).size(), 1u);
    EXPECT_EQ(history.steps(), before + 1);

    ASSERT_TRUE(undo());
    EXPECT_EQ(table.getMappingsOf(2).size(), 2u);
}
