/*
 * Shows the sheets of grid, rectangle, LED and constant modules and checks their rows, the
 * attributes those rows edit and the undo steps that result. Edits go in through a row's
 * controller or its text editor, and results are read back from the operator. Two things arrive
 * late and are delivered by hand: changes that rows hear through the editor's subscriptions need
 * dispatch(), and a pressed Return needs the message loop to run.
 */
#include "PanelSheetRig.h"

#include "operators/panel/ConstantTypeOperator.h"
#include "ui/sheets/panel/PanelSheet.h"
#include "ui/sheets/panel/PanelSheets.h"
#include "ui/sheets/panel/PanelValueControllers.h"
#include "values/grids/Bitgrid.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/TextProperty.h"

using namespace panelrig;

namespace
{
using PanelControlSheetTest = PanelSheetFixture;

// Types 58 and 182 share a maker, but only 182 has a Panel group. The rectangle's Style group
// holds two rows labelled "Colour", one after Fill and one after Stroke, so a lookup by label
// cannot tell them apart.
const SheetCase controlCases[] = {
    {161, makeGridProperties, "Panel,Parameters,Style", "Style",
     "Border Colour:1,Bkgrnd Colour:1,Node Colour:1"},
    {161, makeGridProperties, "Panel,Parameters,Style", "Parameters", "Rows:1,Columns:1"},
    {58, makeUiRectProperties, "Style", "Style", "Radius:1,Fill:1,Colour:3,Stroke:1,Colour:3,Width:3"},
    {182, makeUiRectProperties, "Panel,Style", "Panel", "Show:1"},
    {105, makeLedProperties, "Panel,Style", "Style",
     "Radius:1,Border Colour:1,Border Width:1,Off Colour:1,On Colour:1"},
    {207, makeConstantTypeProperties, "Parameters", "Parameters", "Value:1"},
};

TEST_F(PanelControlSheetTest, EachControlShowsItsGroupsInOrderWithItsRows)
{
    for (const auto& c : controlCases)
    {
        SCOPED_TRACE(juce::String(c.type) + " " + c.group);
        EXPECT_EQ(findModuleSheetMaker(c.type), c.maker);
        auto sheet = show(add(c.type));
        EXPECT_EQ(groupNames().joinIntoString(","),
                  juce::String("General,Events,Reference,Graph,") + c.groups);
        // The rows of these two common groups are the same for each type listed, so they are not
        // part of the cases.
        EXPECT_EQ(rowNames("General").joinIntoString(","), "Name,Type");
        EXPECT_EQ(rowNames("Reference").joinIntoString(","), "Info");
        EXPECT_EQ(rowsWithFlags(c.group).joinIntoString(","), c.rows);
    }
}

TEST_F(PanelControlSheetTest, TheRectangleRowsEditTheirOwnAttributes)
{
    auto& rect = add(182);
    auto sheet = show(rect);
    auto* style = display.findGroup("Style");
    ASSERT_NE(style, nullptr);

    // Rows are taken by index because "Colour" is there twice: Radius 0, Fill 1, Colour 2, Stroke
    // 3, Colour 4, Width 5. A row added before these shifts the numbers.
    dynamic_cast<BoolProperty&>(*style->getProperty(3)).getController().setValue(true);
    EXPECT_TRUE(attributeOf<AttrBool>(rect, "stroke").getValue());
    EXPECT_EQ(dynamic_cast<ColourSwatchProperty&>(*style->getProperty(4)).getController().getColour(),
              juce::Colour(0xff202020));
    spinnerOf(*style->getProperty(5)).setValue(3.0);
    EXPECT_EQ(attributeOf<CnAttrDouble>(rect, "strokeWidth").getValue(), 3.0);
    // The toggle and the width edit different attributes and stay two steps, although the clock
    // has not moved between them.
    EXPECT_EQ(editor->steps(), 2);
}

TEST_F(PanelControlSheetTest, GridRowsAndColumnsOfferOneTo32AndChangeTheirDimensionInOneStep)
{
    auto& grid = add(161);
    auto& bits = attributeOf<attr::Bitgrid>(grid, "bits");
    auto sheet = show(grid);
    auto& rows = spinnerOf(row("Parameters", "Rows"));
    auto& columns = spinnerOf(row("Parameters", "Columns"));
    for (auto* c : {&rows, &columns})
    {
        EXPECT_EQ(c->getMinimum(), 1.0);
        EXPECT_EQ(c->getMaximum(), 32.0);
        EXPECT_EQ(c->getValue(), 8.0);
    }

    // The grid already has 8 rows, so this edit changes nothing and must not leave an empty undo
    // step.
    rows.setValue(8.0);
    EXPECT_EQ(editor->steps(), 0);
    rows.setValue(12.0);
    // 12 and 13 come at the same clock time and meld into one step.
    rows.setValue(13.0);
    EXPECT_EQ(editor->steps(), 1);
    EXPECT_EQ(bits.getNumRows(), 13);
    // Past the meld window, the column edit is the second step, and the undo below takes back that
    // one alone.
    later();
    columns.setValue(3.0);
    EXPECT_EQ(bits.getNumRows(), 13);
    EXPECT_EQ(bits.getNumColumns(), 3);
    EXPECT_EQ(editor->steps(), 2);

    // The row hears the change on the message thread, as the editor's timer delivers it.
    testsupport::BroadcastCounter heard(columns);
    ASSERT_TRUE(editor->history.undo());
    dispatch();
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ(columns.getValue(), 8.0);
}

TEST_F(PanelControlSheetTest, TheDataValueWrapsOver100PixelsAndReturnCommitsIt)
{
    auto& data = dynamic_cast<ConstantTypeOperator&>(add(207));
    auto sheet = show(data);
    auto& value = dynamic_cast<TextProperty&>(row("Parameters", "Value"));
    auto& text = value.getTextEditor();
    EXPECT_EQ(value.getPreferredSize().y, 100);
    EXPECT_TRUE(text.isMultiLine());
    // Twelve repeats of ten characters make 120, far too many for one line at 150 pixels. A text
    // taller than three lines therefore shows that it wrapped.
    text.setSize(150, 100);
    text.setText(juce::String::repeatedString("[2, 3, 5] ", 12), false);
    EXPECT_GT(text.getTextHeight(), 3 * text.getFont().getHeight()) << "long text wraps";
    // The editor has several lines, but Return must not add one, as it is the key that commits the
    // text.
    EXPECT_FALSE(text.getReturnKeyStartsNewLine());
    EXPECT_FALSE(text.isReadOnly());

    // Passing false sets the text without a change message, so the commit checked below comes from
    // the Return key.
    text.setText("[2, 3, 5]", false);
    text.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // The editor tells its listeners of Return through a posted message.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    EXPECT_EQ(data.getValueText().getValue(), "[2, 3, 5]");
    EXPECT_EQ(text.getText(), "[2, 3, 5]");
    EXPECT_EQ(editor->steps(), 1);
}

TEST_F(PanelControlSheetTest, ATypeWithoutHelpTextShowsAnEmptyInfoRow)
{
    // The module information has no help text for the macro, whose own sheet shows its comment instead.
    struct BareSheet : PanelSheet
    {
        using PanelSheet::PanelSheet;
        // Builds just the common rows and the Panel group, so the Info row under test is the one
        // PanelSheet itself provides.
        void showProperties() override
        {
            addCommonRows();
            addPanelGroup();
        }
    };
    auto& op = add(14);
    // Constructed directly on the display, since going through the sheet table would give the
    // macro's own sheet.
    BareSheet sheet(display, *editor, op);
    sheet.showProperties();

    auto& info = dynamic_cast<TextProperty&>(row("Reference", "Info"));
    EXPECT_EQ(textOf(info), "");
    EXPECT_TRUE(info.getTextEditor().isReadOnly());
    EXPECT_EQ(info.getPreferredSize().y, 100);
    EXPECT_EQ(groupNames().joinIntoString(","), "General,Events,Reference,Graph,Panel");
}

TEST_F(PanelControlSheetTest, ShowingASheetTwiceLeavesOnePanelGroup)
{
    auto& led = add(105);
    auto sheet = show(led);
    // The same sheet fills the display a second time, without the clearing that show does first.
    sheet->showProperties();
    display.updateLayout();
    EXPECT_EQ(countGroups("Panel"), 1);

    // The group left is the live one: it still follows "Show".
    dynamic_cast<BoolProperty&>(row("Panel", "Show")).getController().setValue(true);
    // Switching "Show" on brings in the four position and size rows. A group left behind by the
    // first showing could pass the count above but fail here.
    EXPECT_EQ(rowNames("Panel").joinIntoString(","), "Show,X,Y,Width,Height");
}
} // namespace
