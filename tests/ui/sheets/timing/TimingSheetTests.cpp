/*
 * Checks the Parameters rows of timing and scale operators: their default texts, which of them can
 * be learnt by a controller, and how edits turn into undo steps. show() adds an operator and fills
 * the display from the fixture's single sheet, and the helpers then read a row through whichever
 * widget it holds. An attribute change reaches the row's text when
 * editor->subscriptions.dispatch() runs, so tests dispatch between changing a value and reading
 * its new text. A test that shows several operators first drops the old sheet and clears the
 * display.
 */
#include "../modules/ModuleSheetRig.h"

#include "mappings/base/TargetTags.h"
#include "support/PngFile.h"
#include "timing/scales/Scale.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/catalog/ModuleSheets.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "values/attributes/RtStringAttr.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"

#include <optional>

namespace
{
class TimingSheetTest : public sheetrig::SheetFixture
{
protected:
    // Runs before the sheet member is destroyed, so the rows go while their sheet still exists,
    // and pending input is discarded.
    ~TimingSheetTest() override { display.clear(PropertiesDisplay::PendingInput::drop); }

    // The assignment builds the new sheet before it deletes the previous one. Callers that show a
    // second operator therefore reset sheet and clear the display first, so that two sheets never
    // share the display.
    Operator& show(operators::TypeId type)
    {
        auto& op = add(type);
        sheet = makeModuleProperties(op, display, *editor);
        sheet->showProperties();
        return op;
    }

    /** What the row shows: the drop-down's selected text or the slider's value text. */
    juce::String shown(const juce::String& name)
    {
        auto& r = row("Parameters", name);
        if (auto* dropDown = dynamic_cast<DropDownProperty*>(&r))
            return dropDown->getDropDown().getSelectedText();
        // A row of neither kind makes this reference cast throw, which fails the test instead of
        // returning an empty text.
        return dynamic_cast<HorizontalSliderProperty&>(r).getSlider().getValueText();
    }

    /** The mapping target of the row's widget; none when it cannot be learnt. */
    std::optional<controller::Tag> tagOf(const juce::String& name)
    {
        // The widget's type decides: a plain drop-down fails both casts and yields no tag. A null
        // widget ends the same way, since casting a null pointer gives null.
        auto* widget = row("Parameters", name).getEditorComponent();
        if (auto* dropDown = dynamic_cast<component::MappableRoundedDropDown*>(widget))
            return dropDown->getMapping().getTarget();
        if (auto* slider = dynamic_cast<component::MappableFlatSlider*>(widget))
            return slider->getMapping().getTarget();
        return std::nullopt;
    }

    DropDownProperty& dropDown(const juce::String& name)
    {
        return dynamic_cast<DropDownProperty&>(row("Parameters", name));
    }

    /** Set TAV_TIMING_SHEET_PNG to a file name to look at the sheet. */
    void saveSnapshot()
    {
        // Does nothing unless the variable is set, so ordinary runs write no file. The name should
        // be an absolute path, as juce::File expects.
        const auto file = juce::SystemStats::getEnvironmentVariable("TAV_TIMING_SHEET_PNG", {});
        if (file.isEmpty())
            return;
        // The size and layout must be settled first, because the snapshot covers the display's
        // local bounds.
        display.setBounds(0, 0, 300, 500);
        display.updateLayout();
        testsupport::writePng(display.createComponentSnapshot(display.getLocalBounds()), juce::File(file));
    }

    std::unique_ptr<ModuleProperties> sheet;
};

TEST_F(TimingSheetTest, ANewOperatorShowsItsDefaultsAndOnlyTheTimingRowsCanBeLearnt)
{
    struct Row
    {
        const char* label;
        const char* text;
        // The name of the attribute that a learnt controller would drive.
        const char* tag; // null: not learnable
    };
    struct Case
    {
        operators::TypeId type;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {40, {{"Interval", "1 bar", "interval"}}},
        {293, {{"Swing Base", "1/8", "swingBase"}, {"Swing Amount", "0.00%", "swingAmount"}}},
        {294, {{"Swing Base", "1/8", "swingBase"}, {"Swing Amount", "0.00%", "swingAmount"}}},
        {97, {{"Priority", "Low", nullptr}}},
        {163, {{"Tonic", "C", nullptr}, {"Scale", "Major", nullptr}}},
        {56, {{"Tonic", "C", nullptr}, {"Scale", "Major", nullptr}}},
        {310, {{"Tonic", "C", nullptr}, {"Scale", "Major", nullptr}}},
        {311, {{"Tonic", "C", nullptr}, {"Scale", "Major", nullptr}}},
        {59, {{"Tonic", "C", nullptr}, {"Scale", "Major", nullptr}}},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto& op = show(c.type);
        juce::StringArray labels;
        for (auto& r : c.rows)
            labels.add(r.label);
        // Compares the whole list, so an additional, missing or reordered row fails.
        EXPECT_EQ(rowNames("Parameters"), labels);

        for (auto& r : c.rows)
        {
            SCOPED_TRACE(r.label);
            EXPECT_EQ(shown(r.label), r.text);
            EXPECT_EQ(row("Parameters", r.label).getFlags(), 1);
            const auto tag = tagOf(r.label);
            // The tag ties the row to one operator as well as one attribute: for an operator with
            // id 12 the Interval row must give the tag made from "module-12" and "interval".
            if (r.tag == nullptr)
                EXPECT_FALSE(tag.has_value());
            else
                EXPECT_EQ(tag, controller::makeAttributeSinkTag("module-" + juce::String(op.getId()), r.tag));
        }
        // Leaves the display empty, so that the next case reads only its own rows.
        sheet.reset();
        display.clear(PropertiesDisplay::PendingInput::drop);
    }
}

TEST_F(TimingSheetTest, TheScaleSheetsShowTheirArgumentDefaultsBeforeTheParameters)
{
    show(163);
    EXPECT_EQ(groupNames(), juce::StringArray({"General", "Events", "Reference", "Graph", "Argument Defaults",
                                               "Parameters"}));
}

// Ids count from 0, so the last of the 21 items has id 20. Two selections in a row must not merge:
// undoing the second goes back to id 12, shown as 1/8, and not to the initial 1 bar.
TEST_F(TimingSheetTest, TheIntervalsAreThe21NamesInOrderAndEachChoiceIsAStepOfItsOwn)
{
    auto& op = show(40);
    auto& interval = *dynamic_cast<AttrEnum*>(op.findPersistable("interval"));
    const auto items = dropDown("Interval").getController().getItems();
    // Must stop the test on a mismatch, since the indexed reads below need the items to be there.
    ASSERT_EQ(items.size(), 21u);
    EXPECT_EQ(items.front().text, "8 bars");
    EXPECT_EQ(items[8].text, "1/2");
    EXPECT_EQ(items.back().text, "1/128");

    dropDown("Interval").getDropDown().setSelectedId(12, true);
    dropDown("Interval").getDropDown().setSelectedId(20, true);
    EXPECT_EQ(interval.getValue(), 20);
    EXPECT_EQ(editor->steps(), 2);

    ASSERT_TRUE(editor->history.undo());
    editor->subscriptions.dispatch();
    EXPECT_EQ(shown("Interval"), "1/8");
}

TEST_F(TimingSheetTest, ASwingAmountDragIsOneStepShownAsAPercentage)
{
    auto& op = show(293);
    auto& amount = *dynamic_cast<CnAttrDouble*>(op.findPersistable("swingAmount"));
    auto& controller =
        dynamic_cast<HorizontalSliderProperty&>(row("Parameters", "Swing Amount")).getController();

    // beginChange() and endChange() enclose the drag. The values 0.2, 0.7 and 1.0 between them
    // belong to one gesture, so the history gains one step and not three.
    controller.beginChange(0.0);
    for (double x : {0.2, 0.7, 1.0})
        controller.setValue(x);
    controller.endChange(1.0);
    EXPECT_DOUBLE_EQ(amount.getValue(), 1.0);
    EXPECT_EQ(editor->steps(), 1);
    editor->subscriptions.dispatch();
    EXPECT_EQ(shown("Swing Amount"), "100.00%");

    // Written straight to the attribute, as a change from outside the sheet would be. The row
    // shows the fraction times 100, so 0.5 reads 50.00%.
    amount.setValue(0.5);
    editor->subscriptions.dispatch();
    EXPECT_EQ(shown("Swing Amount"), "50.00%");
    saveSnapshot();
}

// Writes the attributes directly, bypassing the rows, to show that the sheet listens to them and
// does not just remember its own edits.
TEST_F(TimingSheetTest, ThePriorityAndTheTonicFollowChangesMadeElsewhere)
{
    auto& priorityOp = show(97);
    dynamic_cast<AttrEnum*>(priorityOp.findPersistable("priority"))->setValue(2);
    editor->subscriptions.dispatch();
    EXPECT_EQ(shown("Priority"), "Last");
    EXPECT_EQ(dropDown("Priority").getController().getItems().size(), 3u);
    sheet.reset();
    display.clear(PropertiesDisplay::PendingInput::drop);

    auto& scaleOp = show(310);
    dynamic_cast<AttrEnum*>(scaleOp.findPersistable("tonic"))->setValue(1);
    dynamic_cast<RtStringAttr*>(scaleOp.findPersistable("scale"))->setText("Dorian");
    editor->subscriptions.dispatch();
    EXPECT_EQ(shown("Tonic"), "C#");
    EXPECT_EQ(shown("Scale"), "Dorian");
}

TEST_F(TimingSheetTest, TheScaleRowListsTheEditorsLibrary)
{
    // Added before the sheet is built; the library takes over ownership of the scale.
    scales.addUserScale(std::make_unique<scale::Scale>("Mine", scale::Mask(0x91)));
    show(163);
    // User scales follow the built-in ones. With n built-in scales at indices 0 to n - 1, index n
    // is the first user scale, here Mine.
    dropDown("Scale").getController().setSelectedItem(scales.getNumBuiltInScales());
    EXPECT_EQ(shown("Scale"), "Major") << "the change arrives at the next dispatch";
    editor->subscriptions.dispatch();
    EXPECT_EQ(shown("Scale"), "Mine");
    EXPECT_EQ(editor->steps(), 1);
    saveSnapshot();
}
} // namespace
