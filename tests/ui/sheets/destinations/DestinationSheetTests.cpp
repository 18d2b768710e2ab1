// The sheets of the plug-in automation operator, the automation operator and
// the mapping destinations, shown for operators of a real patch, with a real
// mixer (test processors of format "VST") and real arrangement curves and
// lanes. Set TAV_DESTINATION_SHEET_PNG to a file name to look at the numeric
// destination's sheet.

#include "ui/sheets/destinations/AutomationDropDownController.h"
#include "ui/sheets/destinations/DestinationSheets.h"

#include "arrangement/AutomationCurves.h"
#include "arrangement/Curve.h"
#include "arrangement/Lane.h"
#include "arrangement/Lanes.h"
#include "foundation/notification/AsyncButler.h"
#include "hosting/mixer/MixerTestSupport.h"
#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/TrackActions.h"
#include "support/BroadcastCounter.h"
#include "support/PngFile.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/catalog/ModuleSheets.h"
#include "ui/sheets/mixer/PluginSheetRig.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetRig.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/MappingProperty.h"

#include <boost/uuid/random_generator.hpp>

namespace destinationsheettest
{
using namespace sheetrig;

// Connects the sheet editor to a mixer, curves and lanes owned by the fixture. The editor holds
// plain pointers to them, so a test can set one to null to see the sheet without it.
class DestinationSheetTest : public SheetFixture
{
protected:
    DestinationSheetTest()
    {
        format = new pluginsheetrig::TestFormat();
        h.formats.addFormat(format);
        // The test plug-in is registered by format and by description, so that a test can insert
        // it into a track.
        h.known.addType(pluginsheetrig::TestInstance::describe());
        editor->mixer = &h.mixer;
        editor->curves = &curves;
        editor->timelineLanes = &lanes;
    }

    // The display belongs to the base and outlives the mixer, curves and lanes declared here. Its
    // rows are removed first, while what they refer to still exists.
    ~DestinationSheetTest() override { display.clear(PropertiesDisplay::PendingInput::drop); }

    std::unique_ptr<ModuleProperties> show(Operator& op)
    {
        display.setBounds(0, 0, 300, 600);
        return showWith(makeModuleProperties, op);
    }

    // Throws if the row is not a drop-down. The controller belongs to the row, so the reference is
    // good only while the sheet is shown.
    DropDownProperty::Controller& dropDownOf(const char* group, const char* name)
    {
        return dynamic_cast<DropDownProperty&>(row(group, name)).getController();
    }

    // Writes a list as ids and texts with "-" for a separator, so one comparison covers order, ids
    // and names: "-2 None,-,0 drums". Submenus are not entered.
    static juce::String texts(const std::vector<DropDown::Item>& items)
    {
        juce::StringArray result;
        for (auto& item : items)
            result.add(item.kind == DropDown::Item::separatorKind ? juce::String("-")
                                                                  : juce::String(item.id) + " " + item.text);
        return result.joinIntoString(",");
    }

    mixertest::MixerHarness h;
    pluginsheetrig::TestFormat* format = nullptr;
    // Declared before the curves, which are constructed with it.
    zu::AsyncButler butler{nullptr};
    arrange::AutomationCurves curves{butler};
    arrange::Lanes lanes;
};

// For each operator type, the lookup by type id must find the expected maker, and the general
// maker must then build a sheet with the four common groups followed by the type's own. Only
// General and that last group start open.
TEST_F(DestinationSheetTest, EachKindShowsItsOwnGroupAfterTheCommonOnesOpenByDefault)
{
    struct Case
    {
        operators::TypeId type;
        ModuleSheetMaker maker;
        const char* group;
        const char* rows;
    };
    const Case cases[] = {
        {9, makePluginAutomationProperties, "Parameters", "Destination,Parameter"},
        {60, makeAutomationProperties, "Parameters", "Source"},
        {51, makeBooleanDestinationProperties, "Mapping", "Target"},
        {287, makeTriggerDestinationProperties, "Mapping", "Target"},
        {286, makeValueDestinationProperties, "Mapping", "Target,Minimum,Maximum,Interval"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(findModuleSheetMaker(c.type), c.maker);
        auto& op = add(c.type);
        auto sheet = show(op);

        EXPECT_EQ(groupNames().joinIntoString(","),
                  juce::String("General,Events,Reference,Graph,") + c.group);
        EXPECT_EQ(openGroups().joinIntoString(","), juce::String("General,") + c.group);
        EXPECT_EQ(rowNames("General").joinIntoString(","), "Name,Type");
        EXPECT_EQ(rowNames("Reference").joinIntoString(","), "Info");
        EXPECT_EQ(rowNames(c.group).joinIntoString(","), c.rows);
        auto* group = display.findGroup(c.group);
        // The null check keeps a missing group from crashing the loop; the comparison of group
        // names above has already reported it.
        for (int i = 0; group != nullptr && i < group->getNumProperties(); ++i)
            EXPECT_EQ(group->getProperty(i)->getFlags(), 1) << i;
    }
}

TEST_F(DestinationSheetTest, TheTargetLearnsAMappingOntoTheWholeModule)
{
    for (operators::TypeId type : {51, 286, 287})
    {
        SCOPED_TRACE(type);
        auto& op = add(type);
        auto sheet = show(op);
        auto* target =
            dynamic_cast<component::MappableTarget*>(row("Mapping", "Target").getEditorComponent());
        ASSERT_NE(target, nullptr);
        const auto tag = target->getMapping().getTarget();
        // The tag names the operator as a whole: "module-" and its id, with an empty type.
        EXPECT_EQ(tag.getString("OwnerId"), "module-" + juce::String(op.getId()));
        EXPECT_EQ(tag.getString("Type"), "");
    }
}

TEST_F(DestinationSheetTest, TheRangeRowsEditTheirPartOfTheNumericRangeAndOnlyTheIntervalStopsAtZero)
{
    auto& op = add(286);
    auto sheet = show(op);
    auto& range = attributeOf<controller::Range>(op, "range");

    struct Case
    {
        const char* row;
        double minimum, value;
        // Index into the parts array below: 0 is the minimum, 1 the maximum and 2 the interval.
        int part;
    };
    // The three cases edit one range in turn. The first two rows go down to the lowest 32-bit
    // integer, while the interval's lower end is 0.
    for (auto c : {Case{"Minimum", -2147483648.0, -3, 0}, Case{"Maximum", -2147483648.0, 250, 1},
                   Case{"Interval", 0.0, 0.5, 2}})
    {
        SCOPED_TRACE(c.row);
        auto& spinner = spinnerOf(row("Mapping", c.row));
        EXPECT_EQ(spinner.getMinimum(), c.minimum);
        EXPECT_EQ(spinner.getMaximum(), 2147483647.0);
        const int before = editor->steps();
        // The editor's clock is moved on before each edit, and each edit is expected to be a step
        // of its own.
        editor->now += 5000;
        spinner.setValue(c.value);
        const auto values = range.getRange();
        const double parts[] = {values.minimum, values.maximum, values.interval};
        EXPECT_EQ(parts[c.part], c.value);
        EXPECT_EQ(editor->steps(), before + 1);
    }
}

TEST_F(DestinationSheetTest, ChoosingAPluginNodeSetsItsFirstParameterInOneStepAndTheParameterRowListsItsNames)
{
    auto* track = h.mixer.createTrack("Keys", juce::Colours::red, boost::uuids::random_generator()(),
                                      {100, 101, 102, 103, 104, 105, 106, 107}, -1);
    // The node is inserted directly with the id 150, which is also the id of its item in the
    // destination list.
    ASSERT_TRUE(mixer::makeInsertPDNodeAction(h.mixer, track->getId(), 150,
                                              pluginsheetrig::TestInstance::describe(), -1)
                    ->perform());
    auto& op = add(9);
    auto sheet = show(op);
    auto& destination = dropDownOf("Parameters", "Destination");
    auto& parameter = dropDownOf("Parameters", "Parameter");
    // Until a plug-in is chosen, the parameter list has nothing to offer but its "None" entry.
    EXPECT_EQ(texts(parameter.getItems()), "-1 None");

    // Choosing the node writes two attributes, the plug-in id and parameter 0, as one step.
    // Undoing it must bring back both: 0 for no plug-in and -1 for no parameter.
    const int before = editor->steps();
    destination.setSelectedItem(150);
    EXPECT_EQ(attributeOf<AttrInt>(op, "plugin").getValue(), 150);
    EXPECT_EQ(attributeOf<AttrInt>(op, "parameter").getValue(), 0);
    EXPECT_EQ(editor->steps(), before + 1);
    EXPECT_EQ(texts(parameter.getItems()), "-1 None,0 Param 0,1 Param 1,2 Param 2");

    editor->history.undo();
    EXPECT_EQ(attributeOf<AttrInt>(op, "plugin").getValue(), 0);
    EXPECT_EQ(attributeOf<AttrInt>(op, "parameter").getValue(), -1);
}

// Item ids and stored ids differ. An item's id is the curve's index in the list, while the
// attribute holds the curve's own id, so "drums" is item 0 but is stored as 1. As an item, -1 adds
// a curve and -2 is "None"; in the attribute, -1 means no curve.
TEST_F(DestinationSheetTest, AddingNewCurvesNamesThemInTurnEachWithItsLaneAndEachOneUndoStep)
{
    curves.createCurve(1, "drums");
    auto& op = add(60);
    auto sheet = show(op);
    auto& source = dropDownOf("Parameters", "Source");
    auto& curveId = attributeOf<AttrInt>(op, "curveId");
    EXPECT_EQ(texts(source.getItems()), "-2 None,-,-1 Add New Automation Curve,-,0 drums");
    EXPECT_EQ(source.getSelectedItem(), AutomationDropDownController::noneId);

    const int before = editor->steps();
    source.setSelectedItem(AutomationDropDownController::addNewId);
    source.setSelectedItem(AutomationDropDownController::addNewId);
    EXPECT_EQ(editor->steps(), before + 2);
    EXPECT_EQ(texts(source.getItems()),
              "-2 None,-,-1 Add New Automation Curve,-,0 drums,1 automation curve,2 automation curve (2)");
    // The two new curves got the ids 2 and 3. The attribute holds the last one's id, 3, which is
    // item 2 in the list.
    EXPECT_EQ(curveId.getValue(), 3);
    EXPECT_EQ(source.getSelectedItem(), 2);
    // "drums" was created directly and has no lane, so the two lanes belong to the two added
    // curves.
    ASSERT_EQ(lanes.size(), 2);
    EXPECT_NE(lanes.findLane(arrange::Lane::automationLane, 2), nullptr);
    EXPECT_EQ(lanes.indexOf(lanes.findLane(arrange::Lane::automationLane, 3)), 1) << "appended";

    source.setSelectedItem(AutomationDropDownController::addNewId);
    ASSERT_NE(curves.find(4), nullptr);
    EXPECT_EQ(curves.find(4)->getName(), "automation curve (3)");

    // One undo takes back the curve, its lane and the choice, so the attribute returns to the
    // curve chosen before.
    editor->history.undo();
    EXPECT_EQ(curves.find(4), nullptr);
    EXPECT_EQ(lanes.findLane(arrange::Lane::automationLane, 4), nullptr);
    EXPECT_EQ(curveId.getValue(), 3);

    source.setSelectedItem(0);
    EXPECT_EQ(curveId.getValue(), 1);
    // An index past the end is ignored and leaves the stored curve alone.
    source.setSelectedItem(7);
    EXPECT_EQ(curveId.getValue(), 1) << "no curve at that index";
    source.setSelectedItem(AutomationDropDownController::noneId);
    EXPECT_EQ(curveId.getValue(), -1);
}

TEST_F(DestinationSheetTest, TheSourceFollowsItsCurveThroughRenameAndForgetsItWhenItGoes)
{
    curves.createCurve(1, "drums");
    curves.createCurve(4, "bass");
    auto& op = add(60);
    auto& curveId = attributeOf<AttrInt>(op, "curveId");
    // Set before the sheet is made, so the source starts out following curve 4. That is the second
    // curve in the list, hence item 1.
    curveId.setValue(4);
    auto sheet = show(op);
    auto& source = dropDownOf("Parameters", "Source");
    testsupport::BroadcastCounter broadcasts(source);
    EXPECT_EQ(source.getSelectedItem(), 1);

    curves.find(4)->setName("bass line");
    EXPECT_EQ(broadcasts.count, 1) << "the row reads the new name";
    curves.find(1)->setName("kit");
    EXPECT_EQ(broadcasts.count, 1) << "another curve is not followed";

    // The selection falls back to "None" as soon as the curve is gone, without a dispatch.
    curves.removeCurve(4);
    EXPECT_EQ(source.getSelectedItem(), AutomationDropDownController::noneId);

    // Another choice arrives through the editor's subscriptions; the sheet then follows that curve.
    curveId.setValue(1);
    editor->subscriptions.dispatch();
    // The new choice may itself cause broadcasts, so the count is taken again here and the rename
    // below is measured against it.
    const int afterChoice = broadcasts.count;
    EXPECT_GT(afterChoice, 1);
    curves.find(1)->setName("drum kit");
    EXPECT_EQ(broadcasts.count, afterChoice + 1);
}

// Without curves, lanes and a mixer the sheets must still open, with lists reduced to their fixed
// entries.
TEST_F(DestinationSheetTest, WithoutAnArrangementTheSourceOffersNoneAlone)
{
    editor->curves = nullptr;
    editor->timelineLanes = nullptr;
    editor->mixer = nullptr;
    auto& automation = add(60);
    auto sheet = show(automation);
    auto& source = dropDownOf("Parameters", "Source");
    EXPECT_EQ(texts(source.getItems()), "-2 None");
    // There is nowhere to add a curve, so the request changes nothing and the attribute stays at
    // -1.
    source.setSelectedItem(AutomationDropDownController::addNewId);
    EXPECT_EQ(attributeOf<AttrInt>(automation, "curveId").getValue(), -1);

    auto& plugin = add(9);
    sheet = show(plugin);
    // The master entry is offered even without a mixer. In this list "None" has the id 0, the
    // value the plug-in attribute holds when nothing is chosen.
    EXPECT_EQ(texts(dropDownOf("Parameters", "Destination").getItems()), "0 None,-,5 Master");
    EXPECT_EQ(texts(dropDownOf("Parameters", "Parameter").getItems()), "-1 None");
}

TEST_F(DestinationSheetTest, TheNumericDestinationSheetLooksRight)
{
    auto sheet = show(add(286));
    if (auto file = juce::SystemStats::getEnvironmentVariable("TAV_DESTINATION_SHEET_PNG", {});
        file.isNotEmpty())
    {
        // Reference starts closed, so it is opened for the picture and the layout is updated
        // before the snapshot is taken.
        display.findGroup("Reference")->setOpen(true, true);
        display.setBounds(0, 0, 300, 520);
        display.updateLayout();
        testsupport::writePng(display.createComponentSnapshot(display.getLocalBounds()), juce::File(file));
    }
    // Checked with or without a picture: the target must be laid out as a square.
    EXPECT_EQ(row("Mapping", "Target").getEditorComponent()->getWidth(),
              row("Mapping", "Target").getEditorComponent()->getHeight());
}
} // namespace destinationsheettest
