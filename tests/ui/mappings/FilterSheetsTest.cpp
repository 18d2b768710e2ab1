/*
 * Checks the property sheets that makeFilterSheet() builds for a mapping's filter: their rows, the
 * items of their drop-downs, and how edits behave under undo. show() adds a mapping to the world,
 * builds its sheet and lets it fill the display; rows(), row() and itemsOf() then read the
 * "Settings" group from that display. Edits are made through the rows' controllers and end up in
 * world.actions, where undo() takes them back one step at a time. Values are read through
 * setting(), which looks the mapping up by its tags.
 */
#include "PanelRig.h"

#include "ui/mappings/FilterSheets.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/Properties.h"

#include <gtest/gtest.h>

namespace
{

using guiworld::ccTag;
using guiworld::noteTag;
using guiworld::sinkTag;
using guiworld::triggerTag;

class FilterSheetsTest : public ::testing::Test, public guiworld::PanelRig
{
protected:
    // Drops the sheet while the settings, the display and the world it was given are still alive.
    ~FilterSheetsTest() override { sheet.reset(); }

    /** The sheet of a new mapping from source to sink, shown. */
    bool show(const controller::Tag& source, const controller::Tag& sink)
    {
        // The old sheet goes before its rows are cleared from the display and before another
        // mapping takes its place.
        sheet.reset();
        display.clear();
        mapping = world.add(source, sink);
        if (mapping == nullptr)
            return false;
        sourceTag = source;
        sinkTag_ = sink;
        sheet = makeFilterSheet(*mapping, *world.mappings, settings, display, *this);
        // A filter with nothing to set yields no sheet, which show() reports as false. Until
        // showProperties() runs, the display has no rows to read.
        if (sheet != nullptr)
            sheet->showProperties();
        return sheet != nullptr;
    }

    /** The rows of "Settings" as name, with "»" in front of indented ones. */
    std::vector<juce::String> rows() const
    {
        std::vector<juce::String> names;
        auto* group = display.findGroup("Settings");
        for (int i = 0; group != nullptr && i < group->getNumProperties(); ++i)
        {
            auto* row = group->getProperty(i);
            // An indented row gets two spaces in front, as in "  Value". row() compares the plain
            // name and is given "Value".
            names.push_back((row->getFlags() == 3 ? "  " : "") + row->getName());
        }
        return names;
    }

    // Returns the first row of that name, so of two "Value" rows it finds the upper one. The group
    // must exist; a row of another type makes the cast throw std::bad_cast.
    template <typename Row>
    Row& row(const juce::String& name)
    {
        auto* group = display.findGroup("Settings");
        for (int i = 0; i < group->getNumProperties(); ++i)
            if (group->getProperty(i)->getName() == name)
                return dynamic_cast<Row&>(*group->getProperty(i));
        throw std::runtime_error("no row");
    }

    std::vector<juce::String> itemsOf(const juce::String& name)
    {
        std::vector<juce::String> texts;
        for (auto& item : row<DropDownProperty>(name).getController().getItems())
            texts.push_back(item.text);
        return texts;
    }

    /** The setting of the mapping that is now in the collection under the same tags. */
    PersistableAttribute* setting(const juce::String& name)
    {
        // Looks the mapping up afresh on each call, because removing and restoring it may leave
        // another object in the collection than the one "mapping" points to.
        auto* current = world.mappings->getMapping(world.mappings->indexOf(sourceTag, sinkTag_));
        return current != nullptr ? current->getFilter().findSetting(name) : nullptr;
    }

    PropertiesSettings settings;
    controller::Mapping* mapping = nullptr;
    controller::Tag sourceTag, sinkTag_;
    std::unique_ptr<Properties> sheet;
};

using Names = std::vector<juce::String>;

TEST_F(FilterSheetsTest, CustomRangeAddsMinimumAndMaximumAtTheEndAndUndoTakesThemAway)
{
    ASSERT_TRUE(show(ccTag(1, 1), sinkTag("module-3", "cutoff")));
    EXPECT_EQ(rows(), Names{"Mode"});
    EXPECT_EQ(itemsOf("Mode"), (Names{"Direct", "Invert", "Custom Range"}));

    // Item 2 is "Custom Range". The choice changes the rows at once, without showing the sheet
    // again, and the 127 comes from the range of WorldSink.
    row<DropDownProperty>("Mode").getController().setSelectedItem(2);
    EXPECT_EQ(rows(), (Names{"Mode", "Minimum", "Maximum"}));
    EXPECT_EQ(row<HorizontalSliderProperty>("Maximum").getController().getMaximum(), 127.0)
        << "the sink's range";

    // Choosing the mode was a single step, so one undo removes both added rows.
    world.actions.undo();
    EXPECT_EQ(rows(), Names{"Mode"});
}

TEST_F(FilterSheetsTest, ToggleBetweenPutsIndentedAAndBRightBelowItsDropDown)
{
    ASSERT_TRUE(show(noteTag(1, 60), sinkTag("module-3", "level", "n")));
    EXPECT_EQ(rows(), (Names{"If True", "  Value", "If False", "  Value"}));

    // The items here are "Nothing", "Set Value" and "Toggle Between". Item 2 swaps the "Value" row
    // for A and B in the same place, above "If False"; item 0 then leaves nothing below the
    // drop-down.
    row<DropDownProperty>("If True").getController().setSelectedItem(2);
    EXPECT_EQ(rows(), (Names{"If True", "  A", "  B", "If False", "  Value"}));

    row<DropDownProperty>("If True").getController().setSelectedItem(0);
    EXPECT_EQ(rows(), (Names{"If True", "If False", "  Value"}));
}

TEST_F(FilterSheetsTest, ATriggerSetsAValueOrTogglesBetweenAAndBAtTheEnd)
{
    ASSERT_TRUE(show(triggerTag(1), sinkTag("module-3", "level", "n")));
    EXPECT_EQ(rows(), (Names{"Mode", "Value"}));

    // "Toggle Between" indents A and B, while the single "Value" of the other mode stands at the
    // outer level.
    row<DropDownProperty>("Mode").getController().setSelectedItem(1);
    EXPECT_EQ(rows(), (Names{"Mode", "  A", "  B"}));

    row<DropDownProperty>("Mode").getController().setSelectedItem(0);
    EXPECT_EQ(rows(), (Names{"Mode", "Value"}));
}

TEST_F(FilterSheetsTest, ASinkThatCannotReportItsValueOrStateOffersNoToggle)
{
    struct Case
    {
        controller::Tag source;
        juce::String responses;
        juce::String rowName;
        // The items expected when the sink can report its value or state, and when it cannot. They
        // differ by the toggling item, which needs the present value to turn it round.
        Names readable, writeOnly;
    };

    const std::vector<Case> cases{
        {noteTag(1, 1),
         "b",
         "If True",
         {"Set to True", "Set to False", "Do Nothing", "Toggle"},
         {"Set to True", "Set to False", "Do Nothing"}},
        {ccTag(1, 1),
         "b",
         "Action",
         {"Direct", "Invert", "Set To True", "Set To False", "Toggle"},
         {"Direct", "Invert", "Set To True", "Set To False"}},
        {triggerTag(1),
         "b",
         "Action",
         {"Set to True", "Set to False", "Toggle"},
         {"Set to True", "Set to False"}},
        {noteTag(1, 1),
         "n",
         "If False",
         {"Nothing", "Set Value", "Toggle Between"},
         {"Nothing", "Set Value"}},
        {triggerTag(1), "n", "Mode", {"Set Value", "Toggle Between"}, {"Set Value"}},
    };

    // Numbers the attributes from s0 to s9 over the five cases and both settings, so no two
    // mappings share a sink.
    int n = 0;
    for (const auto& c : cases)
        for (bool readable : {true, false})
        {
            SCOPED_TRACE(c.rowName + " " + c.responses + (readable ? " readable" : " write-only"));
            ASSERT_TRUE(show(c.source, sinkTag("module-3", "s" + juce::String(n++), c.responses, readable)));
            EXPECT_EQ(itemsOf(c.rowName), readable ? c.readable : c.writeOnly);
        }
}

TEST_F(FilterSheetsTest, ActionItemsComeFromTheSink)
{
    ASSERT_TRUE(show(triggerTag(1), sinkTag("module-3", "pattern", "a")));
    EXPECT_EQ(rows(), Names{"Action"});
    EXPECT_EQ(itemsOf("Action"), (Names{"Start", "Stop"}));

    ASSERT_TRUE(show(ccTag(1, 1), sinkTag("module-3", "pattern2", "a")));
    EXPECT_EQ(rows(), (Names{"Mode", "Action"}));
    // Item 1 replaces the single "Action" row with one choice for true and one for false. A
    // trigger has no such two states, so its sheet above has no "Mode" row.
    row<DropDownProperty>("Mode").getController().setSelectedItem(1);
    EXPECT_EQ(rows(), (Names{"Mode", "If True", "If False"}));
}

// A sink that just takes triggers leaves the filter nothing to set, whether the source is a
// controller or a trigger.
TEST_F(FilterSheetsTest, FiltersWithoutSettingsHaveNoSheet)
{
    EXPECT_FALSE(show(ccTag(1, 1), sinkTag("module-3", "go", "t")));
    EXPECT_FALSE(show(triggerTag(1), sinkTag("module-3", "go2", "t")));
}

TEST_F(FilterSheetsTest, ASliderGestureIsOneStepEvenWhenItEndsWhereItStarted)
{
    ASSERT_TRUE(show(triggerTag(1), sinkTag("module-3", "level", "n")));
    auto& controller = row<HorizontalSliderProperty>("Value").getController();
    // Steps are counted from here, so the result does not depend on what show() may have recorded.
    const auto before = world.actions.done.size();

    controller.beginChange(0.0);
    // Writes to the filter immediately, while the gesture is still open; the undo step is recorded
    // by the time it ends.
    controller.setValue(40.0);
    EXPECT_EQ(dynamic_cast<AttrDouble*>(setting("value"))->getValue(), 40.0) << "live";
    controller.endChange(40.0);
    // Begins and ends at 40 and still counts as a step. The first undo therefore leaves 40 and the
    // second brings back 0.
    controller.beginChange(40.0);
    controller.endChange(40.0);

    EXPECT_EQ(world.actions.done.size(), before + 2);
    world.actions.undo();
    world.actions.undo();
    EXPECT_EQ(dynamic_cast<AttrDouble*>(setting("value"))->getValue(), 0.0);
}

TEST_F(FilterSheetsTest, AnEditUndoneAfterTheMappingWasRemovedAndRestoredReachesTheRestoredFilter)
{
    ASSERT_TRUE(show(ccTag(1, 1), sinkTag("module-3", "cutoff")));
    row<DropDownProperty>("Mode").getController().setSelectedItem(1);
    // With the sheet gone, undoing the edit has to work on the mapping alone.
    sheet.reset();
    display.clear();

    // The history now holds the change of mode and, on top of it, the removal. The first undo
    // restores the mapping with mode 1, the second sets mode 0 in the restored filter.
    world.actions.performAction(world.mappings->makeRemoveAction(world.mappings->indexOfMapping(mapping)),
                                false);
    world.actions.undo();
    ASSERT_EQ(dynamic_cast<AttrEnum*>(setting("mode"))->getValue(), 1) << "restored with its settings";

    world.actions.undo();
    EXPECT_EQ(dynamic_cast<AttrEnum*>(setting("mode"))->getValue(), 0);
}

} // namespace
