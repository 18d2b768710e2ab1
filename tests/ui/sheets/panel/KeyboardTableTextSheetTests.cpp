/*
 * Shows the sheets of keyboard, table, text, label and macro modules and compares their groups,
 * rows and limits with what is expected. The editing tests find a row by its group and label, cast
 * it to its concrete property type, change it there and read the result from the operator's own
 * attribute. The undo clock stands still in these tests, so edits that can meld do so. The macro
 * tests place modules inside a macro and follow how its argument rows mirror them.
 */
#include "PanelSheetRig.h"

#include "operators/MacroOperator.h"
#include "ui/sheets/panel/MacroProperties.h"
#include "ui/sheets/panel/PanelSheets.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/ArrayAttribute.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/TextProperty.h"

using namespace panelrig;

namespace
{
// Adds the argument-taking test operator to the factory, so that a macro's inlet can feed a module
// with known "min" and "max" arguments.
class KeyboardTableTextSheetTest : public PanelSheetFixture
{
protected:
    KeyboardTableTextSheetTest()
    {
        // The base constructor has already built panelFactory and given it to the patch, so the
        // creator is in place before a test body adds its first module.
        panelFactory->setCreator(
            sheetrig::argsType,
            [](int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
               const OperatorServices&) -> std::unique_ptr<Operator>
            { return std::make_unique<sheetrig::ArgsOp>(id, serial, type, parent, common); });
    }

    /** A module inside the macro at a place of its graph, named. */
    Operator& addInside(MacroOperator& macro, operators::TypeId type, juce::Point<int> at,
                        const juce::String& name)
    {
        auto& op = add(type, macro.getId());
        // Just the position changes and the size is kept. The position matters because the macro's
        // argument rows are ordered by it.
        op.getGraphBounds()->setBounds(op.getGraphBounds()->getBounds().withPosition(at));
        // An empty name leaves the inlet with the name it was created with.
        if (name.isNotEmpty())
            op.getNameAttribute()->setValue(name);
        return op;
    }
};

// Type 90 comes three times to look into three groups of the same sheet. Type 99 shares its maker
// but has no Range group, and shows On Colour and Off Colour where 90 has Fill Colour and Type.
const SheetCase tableCases[] = {
    {103, makeMidiKeyboardProperties, "Panel,Output,Style", "Output", "Velocity:1,Channel:1"},
    {103, makeMidiKeyboardProperties, "Panel,Output,Style", "Style",
     "Orientation:1,Low Note:1,Num Notes:1,Edge Colour:1,White Key Colour:1,Black Key Colour:1,Highlight "
     "Colour:1"},
    {90, makeTableProperties, "Argument Defaults,Panel,Parameters,Range,Style", "Parameters",
     "View Group:1,Size:1,Wrapping:1"},
    {90, makeTableProperties, "Argument Defaults,Panel,Parameters,Range,Style", "Style",
     "Show Ruler:1,Fill Colour:1,Type:1,Ruler Colour:1,Border Colour:1,Edge Colour:1,Odd Colour:1,Even "
     "Colour:1,"
     "Highlight Colour:1"},
    {90, makeTableProperties, "Argument Defaults,Panel,Parameters,Range,Style", "Range",
     "Minimum:1,Maximum:1,Interval:1"},
    {99, makeTableProperties, "Argument Defaults,Panel,Parameters,Style", "Style",
     "Show Ruler:1,On Colour:1,Off Colour:1,Ruler Colour:1,Border Colour:1,Edge Colour:1,Odd Colour:1,"
     "Even Colour:1,Highlight Colour:1"},
    {38, makeGraphTextProperties, "Style", "Style", "Text:1,Size:1,Style:1,Font Colour:1"},
    {186, makePanelTextProperties, "Panel,Style", "Style", "Text:1,Size:1,Style:1,Font Colour:1"},
    {133, makeGraphLabelProperties, "Style", "Style", "Text:1,Size:1,Justification:1,Style:1,Font Colour:1"},
    {185, makePanelLabelProperties, "Panel,Style", "Style",
     "Text:1,Size:1,Justification:1,Style:1,Font Colour:1"},
    {14, makeMacroProperties, "Argument Defaults,Panel,Style", "Style",
     "Fill:1,Fill Colour:1,Stroke:1,Stroke Colour:1,Stroke Thickness:1"},
};

TEST_F(KeyboardTableTextSheetTest, EachSheetShowsItsGroupsInOrderWithItsRows)
{
    expectGroupsAndRows(tableCases);
}

TEST_F(KeyboardTableTextSheetTest, TextsWrapOverSeveralLinesAndLabelsKeepToOne)
{
    for (operators::TypeId type : {38, 186, 133, 185})
    {
        SCOPED_TRACE(type);
        auto sheet = show(add(type));
        // 133 and 185 are the labels, the types with a Justification row in the cases above; 38
        // and 186 are the texts.
        const bool label = type == 133 || type == 185;
        EXPECT_EQ(dynamic_cast<TextProperty&>(row("Style", "Text")).getTextEditor().isMultiLine(), !label);
        auto& size = spinnerOf(row("Style", "Size"));
        EXPECT_EQ(size.getSuffix(), " pt");
        EXPECT_EQ(size.getInterval(), 0.01);
    }
}

TEST_F(KeyboardTableTextSheetTest, KeyboardColoursEditSixDigitsAndItsOtherColoursNone)
{
    auto sheet = show(add(103));
    for (const char* name : {"Edge Colour", "White Key Colour", "Black Key Colour", "Highlight Colour"})
        EXPECT_FALSE(dynamic_cast<ColourSwatchProperty&>(row("Style", name)).getController().hasAlpha())
            << name;
    // The display now holds the table's sheet, so the same "Style" lookup finds the table's rows.
    // Its fill colour keeps alpha, which shows that the lack of it belongs to the keyboard's rows
    // and not to colour rows in general.
    auto table = show(add(90));
    EXPECT_TRUE(dynamic_cast<ColourSwatchProperty&>(row("Style", "Fill Colour")).getController().hasAlpha());
}

TEST_F(KeyboardTableTextSheetTest, TheTableSizeRowResizesInOneStepBetween1And1024)
{
    auto& table = add(90);
    auto& buffer = attributeOf<attr::ArrayAttribute>(table, "buffer");
    auto sheet = show(table);
    auto& size = spinnerOf(row("Parameters", "Size"));
    EXPECT_EQ(size.getMinimum(), 1.0);
    EXPECT_EQ(size.getMaximum(), 1024.0);
    EXPECT_EQ(size.getValue(), 16.0);

    size.setValue(32.0);
    // The clock has not moved since the edit to 32, so both edits share one step, and a single
    // undo goes from 40 straight back to 16.
    size.setValue(40.0);
    EXPECT_EQ(buffer.getSize(), 40);
    EXPECT_EQ(editor->steps(), 1);
    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(buffer.getSize(), 16);

    auto& wrapping = dynamic_cast<DropDownProperty&>(row("Parameters", "Wrapping")).getController();
    const auto items = wrapping.getItems();
    // This has to stop the test on a mismatch, because items[3] is read next and would lie outside
    // a shorter list.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].text, "Clamp");
}

TEST_F(KeyboardTableTextSheetTest, MacroArgumentRowsFollowTheInletsInGraphOrderAtOnce)
{
    auto& macro = dynamic_cast<MacroOperator&>(add(14));
    // The inlets are added out of order on purpose: "rate" comes first but sits lower, at 60
    // against 10, so sorting by creation would put it on top. The MIDI inlet at 0 gets no row, and
    // the labels show the names with capitals.
    addInside(macro, operators::types::dataInlet, {0, 60}, "rate");
    addInside(macro, operators::types::dataInlet, {0, 10}, "cutoff level");
    addInside(macro, operators::types::midiInlet, {0, 0}, "notes");
    auto sheet = show(macro);
    EXPECT_EQ(rowNames("Argument Defaults").joinIntoString(","), "Cutoff Level,Rate");

    // The sheet is already showing and is not made again, so the new row has to come from the
    // sheet following the graph. Its height of 30 lies between 10 and 60, which leaves "Cutoff
    // Level" at index 0 and moves "Rate" to index 2.
    addInside(macro, operators::types::dataInlet, {0, 30}, "");
    EXPECT_EQ(rowNames("Argument Defaults").size(), 3);
    EXPECT_EQ(rowNames("Argument Defaults")[0], "Cutoff Level");
    EXPECT_EQ(rowNames("Argument Defaults")[2], "Rate");

    auto& rate = dynamic_cast<TextProperty&>(row("Argument Defaults", "Rate"));
    EXPECT_EQ(rate.getTextEditor().isMultiLine(), false);
    EXPECT_EQ(rate.getFlags(), 1);
}

TEST_F(KeyboardTableTextSheetTest, AnArgumentDefaultChangesTheInletAndWhatItFeedsInOneStep)
{
    auto& macro = dynamic_cast<MacroOperator&>(add(14));
    auto& inlet = addInside(macro, operators::types::dataInlet, {0, 0}, "depth");
    auto& fed = dynamic_cast<sheetrig::ArgsOp&>(add(sheetrig::argsType, macro.getId()));
    // The cable ends at index 1 of the fed module, whose argument is "max". That is why "7"
    // arrives there and "min" keeps "0".
    ASSERT_TRUE(patch->addCable(patch::CableId(inlet.getId(), 0, fed.getId(), 1, 0)));
    auto sheet = show(macro);

    dynamic_cast<TextProperty&>(row("Argument Defaults", "Depth")).setText("7");
    EXPECT_EQ(attributeOf<AttrString>(inlet, "Arg").getValue(), "7");
    EXPECT_EQ(attributeOf<AttrString>(fed, "max").getValue(), "7");
    EXPECT_EQ(attributeOf<AttrString>(fed, "min").getValue(), "0");
    // The inlet and the module it feeds both changed, yet they form one step. Recorded apart, they
    // would need two undos and could be left disagreeing after the first.
    EXPECT_EQ(editor->steps(), 1);

    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(attributeOf<AttrString>(inlet, "Arg").getValue(), "");
    // The fed module gets back its own earlier value "1".
    EXPECT_EQ(attributeOf<AttrString>(fed, "max").getValue(), "1");
}
} // namespace
