/*
 * Checks the strip of argument texts that sits above an operator's box, one column per inlet. The
 * tests change the patch, by setting arguments, moving boxes or adding and removing cables, and
 * then read the panel's cells, which are keyed by inlet. Edits go the other way, through the
 * panel's adaptor into the operator, and are measured in undo steps. For a macro the texts come
 * from the data inlets inside it, so the same rules are tried on both kinds of box.
 */
#include "ui/pages/graph/ArgPanel.h"
#include "operators/MacroOperator.h"
#include "patch/descriptors/TypeId.h"
#include "patch/pins/Arguments.h"
#include "ui/window/PointerInput.h"
#include "values/attributes/AttrString.h"

#include "RackRig.h"

namespace
{

constexpr int scalarEqual = operators::types::scalarEqual; // inlets "a" 0, "b" 1 (arguments) and "call" 2
constexpr int thruData = operators::types::thruData;

// One layout case: the column's position and width, the width of the text in it, and the cell that
// should result for a panel 20 pixels high.
struct CellCase
{
    int index;
    float column;
    int textWidth;
    juce::Rectangle<int> expected;
};

class ArgPanelTest : public rackrig::RackTest
{
protected:
    static void setArgument(Operator* op, int key, const juce::String& text)
    {
        // Writes the attribute directly and not through the panel's adaptor, so a test that uses
        // it shows that the panel follows the operator.
        op->getArguments().getTextAttribute(key)->setValue(text);
    }

    static juce::String argument(Operator* op, int key) { return op->getArguments().getArgumentText(key); }

    ArgPanel& panelOf(Operator* op)
    {
        auto* panel = boxOf(op).getArgPanel();
        if (panel == nullptr)
            throw std::runtime_error("no panel");
        return *panel;
    }

    // Connects the first outlet of one operator to the given inlet of another. The returned id is
    // what a test needs to take the same cable out again.
    patch::CableId cable(Operator* from, Operator* to, int inlet)
    {
        const patch::CableId id{from->getId(), from->getOutlets()->getKey(0), to->getId(), inlet, 0};
        EXPECT_TRUE(patch().addCable(id));
        patch().broadcast();
        return id;
    }
};

} // namespace

// The room is the column less one pixel on each side. The cell gets 16 or 17 pixels more than its
// text, whichever leaves an even remainder, so it can be centred without half pixels. For a column
// of 50 and a text of 9, the room is 48 and the cell 26, which leaves 11 on each side and, with
// the edge pixel, a start of 12. A narrow column caps the width instead.
TEST(ArgPanelCells, AreTheTextWidthPlusSixteenCentredOnTheColumnAndNeverWiderThanIt)
{
    const CellCase cases[] = {
        {0, 50.0f, 10, {12, 0, 26, 20}},          // 48 - 10 even: text + 16
        {0, 50.0f, 9, {12, 0, 26, 20}},           // 48 - 9 odd: text + 17
        {0, 50.0f, 0, {17, 0, 16, 20}},           // empty text, even room: 16
        {0, 49.0f, 0, {16, 0, 17, 20}},           // empty text, odd room above 15: 17
        {0, 15.0f, 0, {0, 0, 15, 20}},            // odd room below 16: 15
        {0, 16.0f, 0, {0, 0, 16, 20}},            // 16 fits the column
        {1, 136.0f / 3.0f, 100, {46, 0, 43, 20}}, // too wide: the column less a pixel on each side
        {2, 136.0f / 3.0f, 100, {91, 0, 43, 20}}, // the column's start from the float product
        {1, 136.0f / 3.0f, 20, {49, 0, 37, 20}},  // 43 - 20 odd: text + 17, centred on the second column
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArgPanel::cellArea(c.index, c.column, 20, c.textWidth), c.expected)
            << "index " << c.index << ", column " << c.column << ", text " << c.textWidth;
}

TEST_F(ArgPanelTest, ShowsTheTrimmedArgumentsOfFreeInletsOverTheInlets)
{
    auto* op = add(scalarEqual, {0, 0, 100, 30});
    setArgument(op, 0, " 12 ");
    auto& panel = panelOf(op);

    EXPECT_TRUE(boxOf(op).isArgPanelShown());
    // The canvas has its origin at 40000, 40000. The panel is 18 pixels wider than the box on each
    // side, 18 + 100 + 18 = 136, and its 20 rows end where the box begins.
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(40000 - 18, 40000 - 20, 136, 20));
    ASSERT_EQ(panel.getCells().count(0), 1u);
    EXPECT_EQ(panel.getCells().at(0).text, "12");
    const int width = ArgPanel::getArgumentFont().getStringWidth("12");
    // Three inlets share 136 pixels, so a column is 45.33 wide and has room for 43. The
    // expectation is worked out from the measured text, as fonts differ between machines: a text
    // of 14 gives 31, and so does one of 15.
    EXPECT_EQ(panel.getCells().at(0).area.getWidth(), width + ((43 - width) % 2 == 0 ? 16 : 17));
    // "b" has an empty argument: a cell that draws nothing; "call" has no argument.
    ASSERT_EQ(panel.getCells().count(1), 1u);
    EXPECT_EQ(panel.getCells().at(1).text, "");
    EXPECT_EQ(panel.getCells().count(2), 0u);

    // The area counts the panel above the box.
    EXPECT_EQ(rack->getContentBounds().getY(), 40000 - 20);
}

TEST_F(ArgPanelTest, FollowsTheArgumentsTextAndTheBoxsMoves)
{
    auto* op = add(scalarEqual, {0, 0, 100, 30});
    auto& panel = panelOf(op);
    setArgument(op, 1, "3");
    EXPECT_EQ(panel.getCells().at(1).text, "3");

    op->getGraphBounds()->setBounds({200, 100, 100, 30});
    // The offsets of 18 and 20 from the box are unchanged; only the box's own corner has moved by
    // 200 and 100.
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(40200 - 18, 40100 - 20, 136, 20));
}

TEST_F(ArgPanelTest, HidesAnArgumentWhileAnyCableArrivesAtItsInlet)
{
    auto* op = add(scalarEqual, {0, 200, 100, 30});
    auto* first = add(thruData, {0, 0, 100, 30});
    auto* second = add(thruData, {200, 0, 100, 30});
    setArgument(op, 0, "4");
    auto& panel = panelOf(op);

    const auto a = cable(first, op, 0);
    const auto b = cable(second, op, 0);
    EXPECT_EQ(panel.getCells().count(0), 0u);
    patch().removeCable(a);
    // One cable is still connected, so the cell must stay hidden. A panel that reacted to a
    // removal without looking for other cables would fail here.
    EXPECT_EQ(panel.getCells().count(0), 0u);
    patch().removeCable(b);
    ASSERT_EQ(panel.getCells().count(0), 1u);
    // The text was only hidden: the operator kept its argument while the cables were there.
    EXPECT_EQ(panel.getCells().at(0).text, "4");
}

TEST_F(ArgPanelTest, HidesAMacrosArgumentWhileAnyCableArrivesAtItsInlet)
{
    auto* macro = add(MacroOperator::typeId, {0, 200, 100, 30});
    auto* inlet = add(operators::types::dataInlet, {0, 0, 100, 30}, macro->getId());
    // The argument is set on the inlet operator inside the macro, while the cables arrive at the
    // macro's own box.
    setArgument(inlet, 0, "5");
    auto* first = add(thruData, {0, 0, 100, 30});
    auto* second = add(thruData, {200, 0, 100, 30});
    auto& panel = panelOf(macro);
    const int key = boxOf(macro).getInlets().at(0).key;

    const auto a = cable(first, macro, key);
    const auto b = cable(second, macro, key);
    EXPECT_EQ(panel.getCells().count(key), 0u);
    patch().removeCable(a);
    EXPECT_EQ(panel.getCells().count(key), 0u);
    patch().removeCable(b);
    ASSERT_EQ(panel.getCells().count(key), 1u);
    EXPECT_EQ(panel.getCells().at(key).text, "5");
}

TEST_F(ArgPanelTest, AnEditIsOneUndoStepAndUndoShowsTheOldText)
{
    auto* op = add(scalarEqual, {0, 0, 100, 30});
    auto& adaptor = panelOf(op).getAdaptor();
    const int before = undoSteps();

    adaptor.setArgumentText(0, "7");
    EXPECT_EQ(argument(op, 0), "7");
    // An operator with an edited argument must show the new text without further help from the
    // test.
    EXPECT_EQ(panelOf(op).getCells().at(0).text, "7");
    EXPECT_EQ(undoSteps(), before + 1);

    history().undo();
    EXPECT_EQ(argument(op, 0), "");
    EXPECT_EQ(panelOf(op).getCells().at(0).text, "");
}

TEST_F(ArgPanelTest, AMacroShowsItsDataInletsArgumentAndAnEditSpreadsInsideInOneStep)
{
    auto* macro = add(MacroOperator::typeId, {0, 0, 100, 30});
    auto* inlet = add(operators::types::dataInlet, {0, 0, 100, 30}, macro->getId());
    auto* inner = add(scalarEqual, {0, 100, 100, 30}, macro->getId());
    setArgument(inlet, 0, "5");
    setArgument(inner, 0, "5");
    // The cable inside the macro is what makes the inner operator a target of the edit below.
    cable(inlet, inner, 0);

    ASSERT_EQ(boxOf(macro).getInlets().size(), 1u);
    auto& panel = panelOf(macro);
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(40000 - 20, 40000 - 20, 50, 20));
    const int key = boxOf(macro).getInlets()[0].key;
    // A macro's inlet is keyed by the id of the operator behind it, not by a running number as for
    // a plain operator.
    EXPECT_EQ(key, inlet->getId());
    ASSERT_EQ(panel.getCells().count(key), 1u);
    EXPECT_EQ(panel.getCells().at(key).text, "5");

    const int before = undoSteps();
    panel.getAdaptor().setArgumentText(key, "7");
    EXPECT_EQ(argument(inlet, 0), "7");
    EXPECT_EQ(argument(inner, 0), "7");
    EXPECT_EQ(panel.getCells().at(key).text, "7");
    // Two operators were changed, yet they must share one step. Otherwise a single undo would
    // leave the inlet and the operator fed by it with different texts.
    EXPECT_EQ(undoSteps(), before + 1);
    history().undo();
    EXPECT_EQ(argument(inlet, 0), "5");
    EXPECT_EQ(argument(inner, 0), "5");

    // A key that is no inner data inlet changes nothing.
    panel.getAdaptor().setArgumentText(inner->getId(), "9");
    // The undo above brought the count back to its starting value, so an extra step from this call
    // would show.
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(ArgPanelTest, AMacroInletBehindAnActiveDataInletGetsNoCell)
{
    auto* macro = add(MacroOperator::typeId, {0, 0, 100, 30});
    add(operators::types::activeDataInlet, {0, 0, 100, 30}, macro->getId());
    ASSERT_EQ(boxOf(macro).getInlets().size(), 1u);
    EXPECT_TRUE(panelOf(macro).getCells().empty());
}

TEST_F(ArgPanelTest, APanelLeavesTheOverlayWithTheBoxsLastInlet)
{
    auto* op = add(thruData, {0, 0, 100, 30});
    EXPECT_EQ(boxOf(op).getArgPanel(), nullptr);

    auto* macro = add(MacroOperator::typeId, {0, 200, 100, 30});
    ASSERT_NE(boxOf(macro).getArgPanel(), nullptr);
    // A macro keeps its panel object even without inlets and merely does not show it, unlike the
    // operator above, which has no panel at all.
    EXPECT_FALSE(boxOf(macro).isArgPanelShown());
    auto* inlet = add(operators::types::dataInlet, {0, 0, 100, 30}, macro->getId());
    EXPECT_TRUE(boxOf(macro).isArgPanelShown());
    patch().deleteOperator(inlet->getId());
    patch().broadcast();
    EXPECT_FALSE(boxOf(macro).isArgPanelShown());
}

TEST_F(ArgPanelTest, ThePointerOnACellMakesItTheHoveredArgument)
{
    auto* op = add(scalarEqual, {0, 0, 100, 30});
    auto& panel = panelOf(op);
    // Cell areas are relative to the panel; adding its position gives the coordinates the
    // overlay's mouse events use.
    const auto cell = panel.getCells().at(1).area + panel.getPosition();
    auto& overlay = rack->getOverlay();

    overlay.mouseMove(pointerinput::mouseAt(overlay, cell.getCentre(), cell.getCentre(), {}));
    EXPECT_EQ(rack->getHoveredItem().getKind(), 2);
    EXPECT_EQ(rack->getHoveredItem().getArgumentOperator(), op->getId());
    EXPECT_EQ(panel.getHoveredKey(), 1);

    const auto onBox = boxOf(op).getBounds().getCentre();
    // Moving on to the box must clear the panel's hovered key as well as change the item's kind;
    // -1 stands for no argument.
    overlay.mouseMove(pointerinput::mouseAt(overlay, onBox, onBox, {}));
    EXPECT_EQ(rack->getHoveredItem().getKind(), 1);
    EXPECT_EQ(panel.getHoveredKey(), -1);
}

TEST_F(ArgPanelTest, AnEmptyArgumentIsInvisibleUntilThePointerRestsOnIt)
{
    auto* op = add(scalarEqual, {0, 0, 100, 30});
    auto& panel = panelOf(op);
    // Counts the pixels drawn in the given colour, or in any colour when it is 0. The match is
    // exact, so antialiased edges are left out and the tests ask only for more than none.
    auto inked = [&panel](juce::uint32 colour)
    {
        const auto image = panel.createComponentSnapshot(panel.getLocalBounds(), false);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > 0 &&
                    (colour == 0 || image.getPixelAt(x, y).getARGB() == colour))
                    ++count;
        return count;
    };
    EXPECT_EQ(inked(0), 0);

    // Sets the hovered argument directly, which keeps this test independent of how the pointer is
    // tracked.
    rack->getHoveredItem().setArgument(op->getId(), 1);
    EXPECT_GT(inked(ArgPanel::hoveredTextColour), 0);

    op->getArguments().getTextAttribute(0)->setValue("42");
    rack->getHoveredItem().clear();
    EXPECT_GT(inked(ArgPanel::textColour), 0);
    // With the hover cleared, the empty argument must not leave its highlight behind beside the
    // newly drawn text.
    EXPECT_EQ(inked(ArgPanel::hoveredTextColour), 0);
}
