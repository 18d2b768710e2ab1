/*
 * Checks the arpeggiator's complete sheet over a real operator: its groups and rows in order, the
 * text its sliders show, and the way edits reach attributes, undo history and mapping tags. Where
 * a test edits a row, it reads the attribute at once; where it sets an attribute, it calls
 * dispatch() before reading the row, because rows follow attributes through subscriptions. The
 * last test makes its sheets itself, with an editor that lacks the sequencer services.
 */
#include "SequencerSheetRig.h"

#include "sequencers/ArpeggiatorOperator.h"
#include "sequencers/MonoStepSequencerOperator.h"
#include "ui/sheets/sequencers/ArpeggiatorProperties.h"
#include "values/attributes/TypedAttributes.h"

using seqsheetrig::eyeOf;
using seqsheetrig::tagOf;

namespace
{
class ArpeggiatorSheetTest : public seqsheetrig::SeqSheetFixture
{
protected:
    // The sheet is on display when this returns, so a test can look up rows straight away.
    ArpeggiatorOperator& addArpeggiator()
    {
        auto& arp = dynamic_cast<ArpeggiatorOperator&>(add(ArpeggiatorOperator::typeId));
        show(arp);
        return arp;
    }

    // Gives the text as the slider shows it, after its converter, not the raw number.
    juce::String sliderText(const juce::String& group, const juce::String& name)
    {
        return dynamic_cast<HorizontalSliderProperty&>(row(group, name)).getSlider().getValueText();
    }

    // The name must belong to an attribute of the operator, and one of another kind than T throws
    // std::bad_cast.
    template <typename T>
    T& attribute(Operator& op, const char* name)
    {
        return dynamic_cast<T&>(*op.findPersistable(name));
    }
};

// The lists are compared whole, so a row that is added, missing or moved fails the test.
TEST_F(ArpeggiatorSheetTest, GroupsAndRowsComeInTheirOrder)
{
    addArpeggiator();

    // The order matters to the tag test below too, which skips the first four groups by index and
    // starts at "Transport".
    EXPECT_EQ(groupNames(), juce::StringArray({"General", "Events", "Reference", "Graph", "Transport",
                                               "Transport Modulation", "Rows", "Note", "Note Modulation",
                                               "Aux 1", "Aux 2", "Aux 3"}));
    EXPECT_EQ(
        rowNames("Rows"),
        juce::StringArray({"Pitch Row", "Trigger Row", "Octave Row", "Velocity Row", "Vel Override Row",
                           "+Velocity Row", "Gate Row", "Divide Row", "Multiply Row", "Speed Row",
                           "Count Row", "Src Note Row", "Probability Row", "Aux 1 Row", "Aux 1 Trig Row",
                           "Aux 2 Row", "Aux 2 Trig Row", "Aux 3 Row", "Aux 3 Trig Row"}));
    // Covers the 19 names listed above: each of these rows is a pin row, with no value to edit.
    for (int i = 0; i < 19; ++i)
        EXPECT_NE(dynamic_cast<PinProperty*>(display.findGroup("Rows")->getProperty(i)), nullptr) << i;
    EXPECT_EQ(rowNames("Transport Modulation"),
              juce::StringArray(
                  {"Play Step", "+Begin", "+End", "+Duration", "+Divide", "+Multiply", "+Speed", "+Count"}));
    EXPECT_EQ(rowNames("Aux 3"),
              juce::StringArray({"+Trigger", "Minimum", "Maximum", "Interval", "Aux Out"}));
    EXPECT_EQ(rowNames("Transport"),
              juce::StringArray({"Retrigger", "Release", "Steps", "Stripe Width", "Begin", "End", "Duration",
                                 "Divide", "Multiply", "Speed", "Swing Base", "Swing Amount", "Step Out"}));
    EXPECT_EQ(rowNames("Note"), juce::StringArray({"Sort", "Mode", "Transpose", "Octave", "Tonic", "Scale",
                                                   "Range", "Channel", "Trigger Out"}));
    EXPECT_EQ(rowNames("Note Modulation"),
              juce::StringArray({"+Trigger", "+Probability", "+Transpose", "+Octave", "+Velocity", "+Gate",
                                 "+Tonic", "+Source Note"}));
    EXPECT_FALSE(rowNames("General").contains("Colour"));
}

// Compares slider texts, first for the starting values and then for values set on the attributes.
TEST_F(ArpeggiatorSheetTest, SlidersShowTheirValuesThroughTheirConverters)
{
    auto& arp = addArpeggiator();

    EXPECT_EQ(sliderText("Transport", "Speed"), "100.00%");
    EXPECT_EQ(sliderText("Transport", "Duration"), "1/8");

    // The two percentages are stored on different scales: gateMod holds whole percents, so 50
    // reads "50%", while swingAmount holds a fraction, so 1.0 reads "100.00%".
    attribute<CnAttrInt>(arp, "gateMod").setValue(50);
    attribute<CnAttrDouble>(arp, "swingAmount").setValue(1.0);
    dispatch();

    EXPECT_EQ(sliderText("Note Modulation", "+Gate"), "50%");
    EXPECT_EQ(sliderText("Transport", "Swing Amount"), "100.00%");
    auto& gate = dynamic_cast<HorizontalSliderProperty&>(row("Note Modulation", "+Gate")).getSlider();
    // The range goes one past a hundred at both ends.
    EXPECT_EQ(gate.getMinimum(), -101.0);
    EXPECT_EQ(gate.getMaximum(), 101.0);
}

// Begin and end are step indexes and must stay below the step count, so lowering the count pulls
// them down within the same undo step.
TEST_F(ArpeggiatorSheetTest, StepsClampBeginAndEndAndTheEndSpinnerFollowsTheCount)
{
    auto& arp = addArpeggiator();
    auto& begin = attribute<CnAttrInt>(arp, "begin");
    auto& end = attribute<CnAttrInt>(arp, "end");
    // Set straight on the attribute and so not part of the history; the undo below leaves it at 6.
    begin.setValue(6);

    // With four steps the last index is 3, so begin drops from 6 and end from 15 to the same
    // value.
    spinnerOf(row("Transport", "Steps")).setValue(4);
    EXPECT_EQ(arp.numSteps().getValue(), 4);
    EXPECT_EQ(begin.getValue(), 3);
    EXPECT_EQ(end.getValue(), 3);
    ASSERT_TRUE(seqEditor().history.undo());
    EXPECT_EQ(begin.getValue(), 6);
    EXPECT_EQ(end.getValue(), 15);

    auto& endRow = dynamic_cast<SpinnerProperty&>(row("Transport", "End"));
    // Brings the spinner up to date with the restored count of 16, which makes its maximum 15.
    dispatch();
    EXPECT_EQ(endRow.getSpinner().getMaximum(), 15);
    arp.numSteps().setValue(40);
    dispatch();
    EXPECT_EQ(endRow.getSpinner().getMaximum(), 39);
}

// Goes through the rows from "Transport" on and puts each into one of four kinds: pin rows, which
// are skipped, plain rows with neither tag nor eye, a plain row with an eye, and learnable rows,
// which need an eye and a tag with the right owner and attribute.
TEST_F(ArpeggiatorSheetTest, EveryValueRowButThePlainOnesIsLearntUnderItsAttribute)
{
    auto& arp = addArpeggiator();
    const auto owner = "module-" + juce::String(arp.getId());
    // Rows that can't be learnt and have no eye. A name listed here counts for whatever group it
    // appears in.
    const juce::StringArray plain{"Stripe Width", "Minimum", "Maximum", "Interval"};
    // Can't be learnt either, but still has an eye.
    const juce::StringArray plainWithEye{"Scale"};
    // Maps a row's title to the attribute in its tag. A new learnable row fails the test until it
    // is entered here.
    const std::map<juce::String, juce::String> attributes{{"Retrigger", "retrigger"},
                                                          {"Steps", "numSteps"},
                                                          {"Begin", "begin"},
                                                          {"End", "end"},
                                                          {"Duration", "duration"},
                                                          {"Divide", "divide"},
                                                          {"Multiply", "multiply"},
                                                          {"Speed", "speed"},
                                                          {"Swing Amount", "swingAmount"},
                                                          {"+Begin", "beginMod"},
                                                          {"+End", "endMod"},
                                                          {"+Duration", "durationMod"},
                                                          {"+Divide", "divideMod"},
                                                          {"+Multiply", "multiplyMod"},
                                                          {"+Speed", "speedMod"},
                                                          {"+Count", "countMod"},
                                                          {"+Probability", "probabilityMod"},
                                                          {"+Transpose", "transposeMod"},
                                                          {"+Octave", "octaveMod"},
                                                          {"+Velocity", "velocityMod"},
                                                          {"+Gate", "gateMod"},
                                                          {"+Tonic", "tonicMod"},
                                                          {"+Source Note", "sourceNoteMod"},
                                                          {"Transpose", "transpose"},
                                                          {"Octave", "octave"},
                                                          {"Channel", "channel"},
                                                          {"Release", "release"},
                                                          {"Swing Base", "swingBase"},
                                                          {"Sort", "sort"},
                                                          {"Mode", "mode"},
                                                          {"Tonic", "tonic"},
                                                          {"Range", "range"},
                                                          {"+Trigger", "triggerMod"}};

    int checked = 0;
    // The four groups before "Transport" are left out.
    for (int g = 4; g < display.getNumGroups(); ++g)
    {
        auto* group = display.getGroup(g);
        for (int i = 0; i < group->getNumProperties(); ++i)
        {
            auto& r = *group->getProperty(i);
            if (dynamic_cast<PinProperty*>(&r) != nullptr)
                continue;
            const auto tag = tagOf(r);
            if (plainWithEye.contains(r.getName()))
            {
                EXPECT_EQ(tag.size(), 0) << r.getName();
                EXPECT_NE(eyeOf(r), nullptr) << r.getName();
                continue;
            }
            if (plain.contains(r.getName()))
            {
                EXPECT_EQ(tag.size(), 0) << r.getName();
                EXPECT_EQ(eyeOf(r), nullptr) << r.getName();
                continue;
            }
            const auto found = attributes.find(r.getName());
            // Must stop the test on an unknown row, since the entry is dereferenced next.
            ASSERT_NE(found, attributes.end()) << r.getName();
            // Each aux group's "+Trigger" edits that group's own trigger rule.
            const auto expected = group->getName().startsWith("Aux ") && r.getName() == "+Trigger"
                                      ? "aux" + group->getName().getLastCharacters(1) + "TriggerMod"
                                      : found->second;
            EXPECT_EQ(tag.getString("OwnerId"), owner) << r.getName();
            EXPECT_EQ(tag.getString("Type"), "attribute") << r.getName();
            EXPECT_EQ(tag.getString("Attribute"), expected) << group->getName() << " " << r.getName();
            EXPECT_NE(eyeOf(r), nullptr) << r.getName();
            ++checked;
        }
    }
    // Guards against rows that the loop never met. The 33 entries are each found once, and the
    // "+Trigger" rows of the three aux groups come on top: 11 in "Transport", 7 in "Transport
    // Modulation", 7 in "Note", 8 in "Note Modulation" and 3 in the aux groups make 36.
    EXPECT_EQ(checked, (int)attributes.size() + 3);
}

// Chooses items by their text and checks the stored enumeration values, with one undo step for
// each choice.
TEST_F(ArpeggiatorSheetTest, ChoicesSetTheirEnumerationsOneStepEach)
{
    auto& arp = addArpeggiator();
    // Collects the item texts in list order. The test uses a text's position as the item's id, in
    // both directions, so it relies on ids that run from zero in that order.
    auto itemTexts = [this](const char* group, const char* label)
    {
        juce::StringArray texts;
        for (const auto& item : dynamic_cast<DropDownProperty&>(row(group, label)).getController().getItems())
            texts.add(item.text);
        return texts;
    };
    auto& mode = dynamic_cast<DropDownProperty&>(row("Note", "Mode")).getController();
    auto& sort = dynamic_cast<DropDownProperty&>(row("Note", "Sort")).getController();

    mode.setSelectedItem(itemTexts("Note", "Mode").indexOf("Down Alternate"));
    sort.setSelectedItem(itemTexts("Note", "Sort").indexOf("As Played"));

    // The attributes are found as "arpMode" and "sortMode", while the mapping tags in the test
    // above call them "mode" and "sort"; one name can't stand in for the other.
    EXPECT_EQ(attribute<AttrEnum>(arp, "arpMode").getValue(), 5);
    EXPECT_EQ(attribute<AttrEnum>(arp, "sortMode").getValue(), 1);
    EXPECT_EQ(seqEditor().steps(), 2);
    EXPECT_EQ(itemTexts("Note", "Range"),
              juce::StringArray({"+/- 1 Octave", "+/- 2 Octaves", "+/- 3 Octaves", "+/- 4 Octaves"}));
    auto& swingBase = dynamic_cast<DropDownProperty&>(row("Transport", "Swing Base")).getController();
    // Nothing has been chosen in this row, so this is the module's starting value.
    EXPECT_EQ(itemTexts("Transport", "Swing Base")[swingBase.getSelectedItem()], "1/8");
}

// A row's eye switches an optional pin category of the operator on or off, as an edit that can be
// undone.
TEST_F(ArpeggiatorSheetTest, TheEndOffsetsEyeShowsItsOwnCategory)
{
    auto& arp = addArpeggiator();
    auto* category = arp.optionalPins().findCategory("+End");
    ASSERT_NE(category, nullptr);
    // The category has to start switched off, or turning the eye on would change nothing and the
    // checks below would say little.
    ASSERT_FALSE(category->isEnabled());

    eyeOf(row("Transport Modulation", "+End"))->getToggle().setToggleState(true, true);

    EXPECT_TRUE(category->isEnabled());
    EXPECT_EQ(seqEditor().steps(), 1);
}

// The sheet makers must cope with an editor that can't serve the sequencer rows: they return the
// basic sheet and neither throw nor return null.
TEST_F(ArpeggiatorSheetTest, AnEditorWithoutTheSequencerServicesShowsTheBasicSheet)
{
    for (const auto type : {ArpeggiatorOperator::typeId, MonoStepSequencerOperator::typeId})
    {
        auto& op = add(type);
        // Calls the registered maker directly with *editor, not with the seqEditor() whose history
        // the tests above use.
        auto sheet = findModuleSheetMaker(type)(op, display, *editor);
        EXPECT_NE(dynamic_cast<BasicProperties*>(sheet.get()), nullptr) << type;
    }
}
} // namespace
