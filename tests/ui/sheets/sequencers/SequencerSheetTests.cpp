/*
 * Drives the step sequencers' property sheets the way a user would and checks what reaches the
 * patterns, the operators, the undo history, the playlist, the lanes and the mappings. Each test
 * adds a sequencer to the patch, shows its sheet, then finds rows by group and label. Edits go in
 * through a row's widget or controller and are read back from the model, or go into the model and
 * are read back from the row. A sheet has to be shown before its rows can be looked up, and
 * showing another one destroys it, so row and sheet references hold only until then.
 */
#include "SequencerSheetRig.h"

#include "foundation/undo/NotifyAction.h"
#include "library/LaneActions.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "sequencers/AuxStepSequencerOperator.h"
#include "sequencers/GridStepSequencerOperator.h"
#include "sequencers/MonoStepSequencerOperator.h"
#include "sequencers/PolyStepSequencerOperator.h"
#include "ui/patterns/PatternItem.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/properties/NullProperty.h"

using seqsheetrig::eyeOf;
using seqsheetrig::tagOf;

namespace
{
// Adds typed access to rows. The casts are to references, so a row of another kind throws
// std::bad_cast and fails the test there, where a pointer cast would give null.
class SequencerSheetTest : public seqsheetrig::SeqSheetFixture
{
protected:
    // Needed where a test reads the slider's text and range or drives a whole drag through its
    // controller. Rows whose value alone matters are reached without it.
    HorizontalSliderProperty& sliderRow(const juce::String& group, const juce::String& name)
    {
        return dynamic_cast<HorizontalSliderProperty&>(row(group, name));
    }

    // Returns the row itself and not just its spinner, so that a test can compare addresses and
    // tell whether the row was rebuilt.
    SpinnerProperty& spinnerRow(const juce::String& group, const juce::String& name)
    {
        return dynamic_cast<SpinnerProperty&>(row(group, name));
    }
};

// Begin and end are step indexes, so they must stay within 0 to steps - 1. Lowering the step count
// therefore changes up to three attributes, and the user must get all of them back with one undo.
TEST_F(SequencerSheetTest, FewerStepsPullBeginAndEndInsideInOneStepThatUndoesTogether)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    auto& pattern = *seq.getPatterns()->find(0);
    // Puts begin above the coming limit. End is already there, at its default of 15.
    pattern.begin()->setValue(6);
    showSequencer(seq);
    // The count is taken just before the edit and compared as a difference, so steps recorded
    // earlier don't matter.
    const int before = seqEditor().steps();

    // With 4 steps the last index is 3, so begin goes from 6 to 3 and end from 15 to 3.
    spinnerOf(row("Transport", "Steps")).setValue(4);

    EXPECT_EQ(pattern.steps()->getValue(), 4);
    EXPECT_EQ(pattern.begin()->getValue(), 3);
    EXPECT_EQ(pattern.end()->getValue(), 3);
    EXPECT_EQ(seqEditor().steps(), before + 1);

    ASSERT_TRUE(seqEditor().history.undo());
    EXPECT_EQ(pattern.steps()->getValue(), 16);
    EXPECT_EQ(pattern.begin()->getValue(), 6);
    EXPECT_EQ(pattern.end()->getValue(), 15);

    // The step count is capped at 1024. Raising it leaves end at 15: a longer pattern does not
    // stretch the played range.
    spinnerOf(row("Transport", "Steps")).setValue(2000);
    EXPECT_EQ(pattern.steps()->getValue(), 1024);
    EXPECT_EQ(pattern.end()->getValue(), 15);
}

// Repeated clicks on a spinner within a short time count as one edit, so that undo does not go
// through every value in between.
TEST_F(SequencerSheetTest, QuickStepChangesMeldIntoOneStep)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    auto& pattern = *seq.getPatterns()->find(0);
    showSequencer(seq);
    auto& steps = spinnerOf(row("Transport", "Steps"));

    steps.setValue(12);
    // Moves the editor's own clock by hand, so the gap between the two changes is the same on
    // every run and no test has to wait.
    seqEditor().now += 100;
    steps.setValue(8);

    EXPECT_EQ(seqEditor().steps(), 1);
    // One undo goes straight back to 16 and skips the 12 in between.
    ASSERT_TRUE(seqEditor().history.undo());
    EXPECT_EQ(pattern.steps()->getValue(), 16);
}

// The spinner's upper limit is derived from another attribute, the step count, and has to be
// updated in place. A rebuild would replace the widget while the user may be working with it.
TEST_F(SequencerSheetTest, TheBeginSpinnerFollowsTheStepCountWithoutARebuild)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    auto& pattern = *seq.getPatterns()->find(0);
    pattern.steps()->setValue(8);
    showSequencer(seq);
    // Kept as an address: if the row were rebuilt, the later lookup would return a different
    // object.
    auto* begin = &spinnerRow("Transport", "Begin");

    EXPECT_EQ(begin->getSpinner().getMaximum(), 7);
    // 8 steps allow indexes 0 to 7, so the 12 is cut to 7 before it reaches the pattern.
    begin->getSpinner().setValue(12, true);
    EXPECT_EQ(pattern.begin()->getValue(), 7);

    pattern.steps()->setValue(32);
    // Attribute changes are collected and delivered on dispatch, so the new limit of 32 - 1 = 31
    // is checked only after it.
    dispatch();

    EXPECT_EQ(&spinnerRow("Transport", "Begin"), begin);
    EXPECT_EQ(begin->getSpinner().getMaximum(), 31);
}

TEST_F(SequencerSheetTest, SlidersShowTheirValuesThroughTheirConverters)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    auto& pattern = *seq.getPatterns()->find(0);
    showSequencer(seq);

    struct Case
    {
        const char* group;
        const char* label;
        // Runs before the text is read. It captures the test's locals by reference, so the table
        // must not outlive them. An empty one checks the default value.
        std::function<void()> edit;
        const char* text;
    };
    // The cases share one pattern and run in order, which lets the second swing case show that the
    // text changes from 100.00% to 50.00%. Gate is an integer attribute shown without decimals,
    // unlike the speeds and the swing.
    const Case cases[] = {
        {"Transport", "Speed", [] {}, "100.00%"},
        {"Transport", "Duration", [] {}, "1/8"},
        {"Transport", "Swing Amount", [&] { pattern.swingAmount()->setValue(1.0); }, "100.00%"},
        {"Transport", "Swing Amount", [&] { pattern.swingAmount()->setValue(0.5); }, "50.00%"},
        {"Note Modulation", "+Gate",
         [&] { dynamic_cast<CnAttrInt&>(*seq.findPersistable("gateMod")).setValue(50); }, "50%"},
        {"Transport Modulation", "+Speed", [] {}, "0.00%"},
    };
    for (const auto& c : cases)
    {
        c.edit();
        dispatch();
        EXPECT_EQ(sliderRow(c.group, c.label).getSlider().getValueText(), c.text) << c.label;
    }

    // The duration slider moves in whole steps from 0 to 20 although it shows "1/8", so its number
    // is a position that the converter turns into a note length.
    auto& duration = sliderRow("Transport", "Duration").getSlider();
    EXPECT_EQ(duration.getMinimum(), 0.0);
    EXPECT_EQ(duration.getMaximum(), 20.0);
    EXPECT_EQ(duration.getInterval(), 1.0);
}

// A mapping finds its target through this tag, so a wrong owner, type or attribute name would make
// a learned controller move something else or nothing.
TEST_F(SequencerSheetTest, LearnableRowsCarryTheTagOfWhatTheyEdit)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    showSequencer(seq);
    // The operator's id is part of the owner, so an operator with id 7 gives "module-7" and two
    // sequencers in a patch never share a target.
    const auto owner = "module-" + juce::String(seq.getId());

    struct Case
    {
        const char* group;
        const char* label;
        const char* type;
        const char* attribute;
    };
    // The type tells whether the value belongs to the pattern or to the operator. The group
    // matters as well as the label: "+Trigger" edits triggerMod under "Note Modulation" but
    // aux2TriggerMod under "Aux 2".
    const Case cases[] = {
        {"Transport", "Steps", "patternAttribute", "numSteps"},
        {"Transport", "Begin", "patternAttribute", "begin"},
        {"Transport", "Resume", "patternAttribute", "resume"},
        {"Transport", "Duration", "patternAttribute", "duration"},
        {"Transport", "Swing Amount", "patternAttribute", "swingAmount"},
        {"Transport", "Enabled", "attribute", "enabled"},
        {"Transport", "Conduct", "attribute", "patternConduct"},
        {"Transport Modulation", "+Begin", "attribute", "beginMod"},
        {"Transport Modulation", "+Speed", "attribute", "speedMod"},
        {"Transport", "Auto/Play Q", "patternAttribute", "autoPlayQ"},
        {"Transport", "Control Action", "patternAttribute", "controlAction"},
        {"Transport", "Direction", "patternAttribute", "direction"},
        {"Transport", "Swing Base", "patternAttribute", "swingBase"},
        {"Note", "Tonic", "patternAttribute", "tonic"},
        {"Note", "Range", "patternAttribute", "range"},
        {"Note Modulation", "+Trigger", "attribute", "triggerMod"},
        {"Aux 2", "+Trigger", "attribute", "aux2TriggerMod"},
        {"Note", "Transpose", "patternAttribute", "transpose"},
        {"Note", "Channel", "attribute", "channel"},
        {"Note Modulation", "+Tonic", "attribute", "tonicMod"},
    };
    for (const auto& c : cases)
    {
        const auto tag = tagOf(row(c.group, c.label));
        EXPECT_EQ(tag.getString("OwnerId"), owner) << c.label;
        EXPECT_EQ(tag.getString("Type"), c.type) << c.label;
        EXPECT_EQ(tag.getString("Attribute"), c.attribute) << c.label;
        // Exactly the three entries checked above: an extra one would go unnoticed by the lookups
        // by name.
        EXPECT_EQ(tag.size(), 3) << c.label;
    }

    // Rows that cannot be learned use widgets outside the mappable kinds, for which tagOf returns
    // an empty tag.
    EXPECT_EQ(tagOf(row("Transport", "Stripe Width")).size(), 0);
    EXPECT_EQ(tagOf(row("Note", "Scale")).size(), 0);
    for (const auto* plain : {"Minimum", "Maximum", "Interval"})
        EXPECT_EQ(tagOf(row("Aux 2", plain)).size(), 0) << plain;
}

// The eye on a row must switch the pins of that row alone, and a category's name often differs
// from the row's label, so each pair is spelled out.
TEST_F(SequencerSheetTest, EachEyeShowsAndHidesItsOwnPinCategory)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    showSequencer(seq);

    struct Case
    {
        const char* group;
        const char* label;
        const char* category;
    };
    // For example, the "Step Out" row switches the category "Step", and the "Aux Out" row in group
    // "Aux 3" switches "Aux 3".
    const Case cases[] = {
        {"Transport Modulation", "+Begin", "+Begin Mod"},
        {"Transport Modulation", "+End", "+End Mod"},
        {"Transport", "Steps", "Steps"},
        {"Transport", "Step Out", "Step"},
        {"Rows", "Aux 1 Trig Row", "Aux 1 Trigger Row"},
        {"Pattern", "Modulation", "Pattern Modulation"},
        {"Aux 3", "Aux Out", "Aux 3"},
        {"Aux 2", "+Trigger", "+Aux 2 Trigger"},
        {"Transport", "Auto/Play Q", "AutoPlayQ"},
        {"Note", "Scale", "Scale"},
    };
    for (const auto& c : cases)
    {
        auto* eye = eyeOf(row(c.group, c.label));
        ASSERT_NE(eye, nullptr) << c.label;
        auto* category = seq.optionalPins().findCategory(c.category);
        ASSERT_NE(category, nullptr) << c.category;
        // Categories may start shown or hidden, so the test flips whatever state it finds and
        // expects the opposite.
        const bool was = category->isEnabled();

        // The true asks for the change to be notified, as a click would. Without it the toggle
        // would change its look and leave the category alone.
        eye->getToggle().setToggleState(!was, true);

        EXPECT_EQ(category->isEnabled(), !was) << c.label;
    }
    EXPECT_EQ(eyeOf(row("Transport", "Stripe Width")), nullptr);
}

// Undo steps follow the user's gestures: two clicks are two decisions even in quick succession,
// while the many values of one drag are one.
TEST_F(SequencerSheetTest, ResumeClicksAreStepsOfTheirOwnAndASliderDragIsOne)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    auto& pattern = *seq.getPatterns()->find(0);
    showSequencer(seq);

    auto& resume = dynamic_cast<BoolProperty&>(row("Transport", "Resume"));
    resume.getCheckbox().setChecked(true, true);
    resume.getCheckbox().setChecked(false, true);
    EXPECT_EQ(seqEditor().steps(), 2);

    auto& multiply = sliderRow("Transport", "Multiply").getController();
    // Everything between beginChange and endChange belongs to one gesture. The four values set in
    // between add a single step, taking the count from 2 to 3.
    multiply.beginChange(1);
    for (const double x : {2.0, 3.0, 4.0, 5.0})
        multiply.setValue(x);
    multiply.endChange(5);

    EXPECT_EQ(pattern.multiply()->getValue(), 5);
    EXPECT_EQ(seqEditor().steps(), 3);
}

//==============================================================================
struct SheetShape
{
    operators::TypeId type;
    // In the order shown on the sheet. The arrays are compared element by element, so a group out
    // of place fails too.
    std::vector<const char*> groups;
    // Empty for a kind that has no "Note" group, for which rowNames is expected to give an empty
    // list.
    std::vector<const char*> note;
    std::vector<const char*> rows;
};

TEST_F(SequencerSheetTest, EachKindHasItsGroupsInOrder)
{
    const std::vector<const char*> common = {"General", "Events",    "Reference",
                                             "Graph",   "Timeline",  "Play",
                                             "Pattern", "Transport", "Transport Modulation",
                                             "Rows"};
    // Places a kind's own groups between the common ones and the three aux groups. The mono sheet
    // gets 10 + 3 + 3 = 16 groups, the aux sheet 10 + 0 + 3 = 13.
    const auto withGroups = [&](std::vector<const char*> middle)
    {
        auto groups = common;
        groups.insert(groups.end(), middle.begin(), middle.end());
        for (const auto* aux : {"Aux 1", "Aux 2", "Aux 3"})
            groups.push_back(aux);
        return groups;
    };
    const std::vector<const char*> auxRows = {"Aux 1 Row",      "Aux 1 Trig Row", "Aux 2 Row",
                                              "Aux 2 Trig Row", "Aux 3 Row",      "Aux 3 Trig Row"};
    // Every kind here ends its "Rows" group with the same six aux rows, so only the rows before
    // them are listed per kind.
    const auto rowsOf = [&](std::vector<const char*> front)
    {
        front.insert(front.end(), auxRows.begin(), auxRows.end());
        return front;
    };

    const SheetShape shapes[] = {
        {MonoStepSequencerOperator::typeId,
         withGroups({"Step Record", "Note", "Note Modulation"}),
         {"Transpose", "Octave", "Tonic", "Scale", "Range", "Highlight Scale", "Channel", "Trigger Out"},
         rowsOf({"Pitch Row", "Trigger Row", "Velocity Row", "Octave Row", "Gate Row", "Divide Row",
                 "Multiply Row", "Speed Row", "Count Row", "Probability Row"})},
        {PolyStepSequencerOperator::typeId,
         withGroups({"Step Record", "Note", "Note Modulation"}),
         {"Transpose", "Octave", "Tonic", "Scale", "Highlight Scale", "Channel"},
         rowsOf({"Velocity Row", "Octave Row", "Gate Row", "Divide Row", "Multiply Row", "Speed Row",
                 "Count Row", "Probability Row"})},
        {AuxStepSequencerOperator::typeId,
         withGroups({}),
         {},
         rowsOf({"Divide Row", "Multiply Row", "Speed Row", "Count Row", "Probability Row"})},
    };

    for (const auto& shape : shapes)
    {
        auto& seq = addSequencer(shape.type);
        showSequencer(seq);
        EXPECT_EQ(groupNames(), juce::StringArray(shape.groups.data(), (int)shape.groups.size()))
            << shape.type;
        EXPECT_EQ(rowNames("Note"), juce::StringArray(shape.note.data(), (int)shape.note.size()))
            << shape.type;
        EXPECT_EQ(rowNames("Rows"), juce::StringArray(shape.rows.data(), (int)shape.rows.size()))
            << shape.type;
        EXPECT_EQ(rowNames("Pattern"), juce::StringArray({"Name", "Description", "Colour", "Follow",
                                                          "Modulation", "Pattern Out"}));
        EXPECT_EQ(rowNames("Aux 1"),
                  juce::StringArray({"+Trigger", "Minimum", "Maximum", "Interval", "Aux Out"}));
        auto transport = rowNames("Transport");
        // Only some kinds have this row here: the aux sheet ends its "Transport" group with it,
        // while the mono sheet has it under "Note Modulation". Taking it out lets one list serve
        // all kinds, and does nothing where it is absent.
        transport.removeString("+Probability");
        EXPECT_EQ(transport, juce::StringArray({"Enabled", "Conduct", "Steps", "Stripe Width", "Begin", "End",
                                                "Auto/Play Q", "Control Action", "Resume", "Direction",
                                                "Duration", "Divide", "Multiply", "Speed", "Swing Base",
                                                "Swing Amount", "Step Out"}));
        EXPECT_EQ(rowNames("Transport Modulation"),
                  juce::StringArray({"Play Step", "+Begin", "+End", "+Direction", "+Duration", "+Divide",
                                     "+Multiply", "+Speed", "+Count"}));
        EXPECT_TRUE(rowNames("General").contains("Colour"));
    }

    auto& aux = addSequencer(AuxStepSequencerOperator::typeId);
    showSequencer(aux);
    // Checks the place of the row that was taken out of the comparison above.
    EXPECT_EQ(rowNames("Transport")[rowNames("Transport").size() - 1], "+Probability");
    EXPECT_EQ(rowNames("Rows")[4], "Probability Row");

    auto& mono = addSequencer(MonoStepSequencerOperator::typeId);
    showSequencer(mono);
    EXPECT_EQ(rowNames("Note Modulation"), juce::StringArray({"+Trigger", "+Probability", "+Transpose",
                                                              "+Octave", "+Velocity", "+Gate", "+Tonic"}));
}

TEST_F(SequencerSheetTest, AGridSheetListsItsPartRowsFirstAndItsPartNotesBeforeTheChannel)
{
    auto& grid = dynamic_cast<GridStepSequencerOperator&>(addSequencer(GridStepSequencerOperator::typeId));
    showSequencer(grid);

    const auto rows = rowNames("Rows");
    // 8 parts with 4 rows each make 32, then come 4 rows of the sequencer's own and the 6 aux
    // rows.
    ASSERT_EQ(rows.size(), 32 + 4 + 6);
    EXPECT_EQ(rows.joinIntoString(",", 0, 5),
              "Part 1 Trig Row,Part 1 Vel Row,Part 1 Gate Row,Part 1 Prob Row,"
              "Part 2 Trig Row");
    // Part 8 starts at index 7 * 4 = 28, so its fourth row is at 31 and the sequencer's own rows
    // start at 32.
    EXPECT_EQ(rows[31], "Part 8 Prob Row");
    EXPECT_EQ(rows[32], "Divide Row");
    EXPECT_EQ(rows[rows.size() - 1], "Aux 3 Trig Row");

    const auto note = rowNames("Note");
    EXPECT_EQ(note[0], "Part 1 Note");
    EXPECT_EQ(note[7], "Part 8 Note");
    EXPECT_EQ(note[8], "Channel");
    EXPECT_EQ(rowNames("Note Modulation"), juce::StringArray({"+Velocity", "+Gate", "+Probability"}));
    EXPECT_EQ(rowNames("Part Names").size(), 8);
    // Fourth from the end, so three groups follow it, the place that "Aux 1" to "Aux 3" take on
    // the other kinds.
    EXPECT_EQ(groupNames()[groupNames().size() - 4], "Part Names");
}

//==============================================================================
TEST_F(SequencerSheetTest, ChoosingAPatternRebindsThePatternRowsInTheirPlaces)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    auto& patterns = *seq.getPatterns();
    patterns.addPattern(1);
    patterns.addPattern(2);
    // Stays valid while patterns are chosen, because choosing changes the rows and not the sheet.
    // Another call to showSequencer would destroy it.
    auto& sheet = showSequencer(seq);

    std::map<juce::String, juce::StringArray> before;
    for (const auto& group : groupNames())
        before[group] = rowNames(group);
    auto* follow = &row("Pattern", "Follow");
    auto* oldSteps = &row("Transport", "Steps");

    // Menu ids are the pattern index plus one, so 3 selects index 2.
    sheet.patternMenuItemChosen(3);

    EXPECT_EQ(patterns.getSelectedIndex(), 2);
    for (const auto& group : groupNames())
        EXPECT_EQ(rowNames(group), before[group]) << group;
    EXPECT_EQ(&row("Pattern", "Follow"), follow) << "rows over the operator stay";
    // The old address is only compared, never followed, since the row it points to has been
    // replaced.
    EXPECT_NE(&row("Transport", "Steps"), oldSteps);

    // Edits made through the rows from here on must land in this pattern and leave pattern 0 as it
    // was.
    auto& chosen = dynamic_cast<MonoStepSequencerPattern&>(*patterns.find(2));
    dynamic_cast<TextProperty&>(row("Pattern", "Name")).getController().setValue("Chosen");
    spinnerOf(row("Transport", "Steps")).setValue(5);
    spinnerOf(row("Transport", "Stripe Width")).setValue(3);
    dynamic_cast<BoolProperty&>(row("Transport", "Resume")).getController().setValue(true);
    auto& transpose = sliderRow("Note", "Transpose").getController();
    transpose.beginChange(0);
    transpose.setValue(7);
    transpose.endChange(7);

    dynamic_cast<DropDownProperty&>(row("Note", "Tonic")).getController().setSelectedItem(3);
    dynamic_cast<DropDownProperty&>(row("Note", "Range")).getController().setSelectedItem(2);
    dynamic_cast<DropDownProperty&>(row("Transport", "Direction")).getController().setSelectedItem(4);

    EXPECT_EQ(chosen.tonic()->getValue(), 3);
    EXPECT_EQ(chosen.range()->getValue(), 2);
    EXPECT_EQ(chosen.direction()->getValue(), 4);
    EXPECT_EQ(chosen.name()->getValue(), "Chosen");
    EXPECT_EQ(chosen.steps()->getValue(), 5);
    EXPECT_EQ(chosen.striping()->getValue(), 3);
    EXPECT_TRUE(chosen.resume()->getValue());
    EXPECT_EQ(chosen.transpose()->getValue(), 7);
    // Pattern 0 was bound when the sheet was first shown. A row still holding it would have
    // renamed it or changed its 16 steps.
    EXPECT_EQ(patterns.find(0)->name()->getValue(), "Pattern");
    EXPECT_EQ(patterns.find(0)->steps()->getValue(), 16);

    // The same choice again is still told to every view.
    auto* steps = &row("Transport", "Steps");
    sheet.patternMenuItemChosen(3);
    EXPECT_NE(&row("Transport", "Steps"), steps);
    // The eight steps are the eight edits above: name, steps, stripe width, resume, transpose,
    // tonic, range and direction. The transpose drag counts once.
    EXPECT_EQ(seqEditor().steps(), 8) << "choosing a pattern is no undo step";

    // A popup menu gives 0 when it is dismissed without a choice. It must be ignored, as
    // subtracting one would select index -1.
    sheet.patternMenuItemChosen(0);
    EXPECT_EQ(patterns.getSelectedIndex(), 2);
}

// Pattern indexes can have gaps, so the id has to come from the index and not from the position in
// the menu.
TEST_F(SequencerSheetTest, ThePatternMenuListsEveryPatternByIndexPlusOne)
{
    auto& seq = addSequencer(PolyStepSequencerOperator::typeId);
    auto& patterns = *seq.getPatterns();
    patterns.addPattern(4);
    patterns.addPattern(2);
    auto& sheet = showSequencer(seq);

    std::vector<int> ids;
    const auto menu = sheet.makePatternMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        ids.push_back(it.getItem().itemID);
        EXPECT_NE(dynamic_cast<PatternItem*>(it.getItem().customComponent.get()), nullptr);
    }
    // Indexes 0, 2 and 4 give 1, 3 and 5. The order is by index although pattern 4 was added
    // before pattern 2.
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(seqEditor().thumbnails->getNumThumbnails(), 3);
}

// The selection is an index and may point where no pattern exists. The pattern rows then keep
// their labels and places but hold no widget, so there is nothing to edit.
TEST_F(SequencerSheetTest, WithNoPatternAtTheSelectedIndexThePatternRowsShowAndEditNothing)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    auto& patterns = *seq.getPatterns();
    auto& sheet = showSequencer(seq);
    const auto transportBefore = rowNames("Transport");

    // Id 6 selects index 5, while the only pattern is at index 0.
    ASSERT_NO_THROW(sheet.patternMenuItemChosen(6));
    ASSERT_EQ(patterns.getSelectedIndex(), 5);

    EXPECT_EQ(rowNames("Transport"), transportBefore);
    for (const auto& [group, label] :
         std::vector<std::pair<const char*, const char*>>{{"Pattern", "Name"},
                                                          {"Pattern", "Colour"},
                                                          {"Transport", "Steps"},
                                                          {"Transport", "Stripe Width"},
                                                          {"Transport", "Duration"},
                                                          {"Note", "Transpose"}})
    {
        auto& r = row(group, label);
        EXPECT_NE(dynamic_cast<NullProperty*>(&r), nullptr) << label;
        // No child component at all, so neither an editor nor an eye is left that could reach a
        // missing pattern.
        EXPECT_EQ(r.getNumComponents(), 0) << label;
    }
    EXPECT_EQ(seqEditor().steps(), 0);

    // Showing a sheet while nothing is selected is as safe.
    ASSERT_NO_THROW(showSequencer(seq));
    EXPECT_NE(dynamic_cast<NullProperty*>(&row("Transport", "Begin")), nullptr);

    // Creates a pattern at the index that is already selected, so the rows must pick it up without
    // a new choice. The 16 read below is its default step count.
    ASSERT_NE(patterns.addPattern(5), nullptr);
    patterns.broadcast();
    EXPECT_EQ(spinnerOf(row("Transport", "Steps")).getValue(), 16);
}

//==============================================================================
TEST_F(SequencerSheetTest, PlayShowOffRemovesTheColumnAndItsCellMappingsInOneStep)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    auto& playlist = seqEditor().playlist;
    auto& mappings = seqEditor().getControllerMappings();
    showSequencer(seq);
    auto& show = dynamic_cast<BoolProperty&>(row("Play", "Show"));

    show.getCheckbox().setChecked(true, true);
    ASSERT_TRUE(playlist.containsColumn(seq.getId()));
    EXPECT_TRUE(show.getController().getValue());
    // Two mappings differ only in their source and in the column of the target cell. The second
    // belongs to a column id that is one higher and must survive.
    ASSERT_TRUE(mappings.addMapping(mappingstest::ccTag(1, 1), controller::makeCellTag(1, seq.getId()), true,
                                    nullptr));
    ASSERT_TRUE(mappings.addMapping(mappingstest::ccTag(1, 2), controller::makeCellTag(1, seq.getId() + 1),
                                    true, nullptr));
    // Read after the column is shown and the mappings are added, so only turning the column off is
    // counted.
    const int before = seqEditor().steps();

    show.getCheckbox().setChecked(false, true);

    EXPECT_FALSE(playlist.containsColumn(seq.getId()));
    EXPECT_EQ(mappings.getNumMappings(), 1) << "only the mappings of this column's cells go";
    // Column and mapping go in the same undo step. With two steps, a single undo could bring back
    // the column without its mapping.
    EXPECT_EQ(seqEditor().steps(), before + 1);

    ASSERT_TRUE(seqEditor().history.undo());
    EXPECT_TRUE(playlist.containsColumn(seq.getId()));
    EXPECT_EQ(mappings.getNumMappings(), 2);
    // The checkbox follows the playlist after the undo, although nobody clicked it.
    EXPECT_TRUE(show.getCheckbox().isChecked());
}

TEST_F(SequencerSheetTest, TimelineShowFollowsTheLanesWhoeverChangesThem)
{
    auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
    auto& lanes = seqEditor().lanes;
    showSequencer(seq);
    auto& show = dynamic_cast<BoolProperty&>(row("Timeline", "Show"));
    EXPECT_FALSE(show.getController().getValue());

    // Puts another lane in first. With an empty list the new lane would be at index 0 whether it
    // was appended or inserted at the front.
    seqEditor().performAction(makeNotifyAction(lanes, module::makeAddLaneAction(lanes, 1, 99, -1)), false);
    show.getCheckbox().setChecked(true, true);
    ASSERT_NE(lanes.findLane(0, seq.getId()), nullptr);
    EXPECT_EQ(lanes.indexOf(lanes.findLane(0, seq.getId())), 1) << "appended";

    // Elsewhere: the lane's creation is undone.
    ASSERT_TRUE(seqEditor().history.undo());
    EXPECT_EQ(lanes.findLane(0, seq.getId()), nullptr);
    // No dispatch comes between the undo and this check, so the row has to follow the lanes as
    // soon as they change.
    EXPECT_FALSE(show.getController().getValue());
    EXPECT_FALSE(show.getCheckbox().isChecked());
}

TEST_F(SequencerSheetTest, RemovingTheSelectedPatternMovesTheRowsToTheNextSelected)
{
    auto& seq = addSequencer(PolyStepSequencerOperator::typeId);
    auto& patterns = *seq.getPatterns();
    patterns.addPattern(1);
    auto& sheet = showSequencer(seq);
    sheet.patternMenuItemChosen(2);

    // Removes the very pattern the rows are bound to. The selection falls back to index 0 and the
    // rows must move with it, or the next edit would go to a pattern that is no longer in the
    // list.
    patterns.removePattern(1);

    ASSERT_EQ(patterns.getSelectedIndex(), 0);
    spinnerOf(row("Transport", "Steps")).setValue(9);
    EXPECT_EQ(patterns.find(0)->steps()->getValue(), 9);
}
} // namespace
