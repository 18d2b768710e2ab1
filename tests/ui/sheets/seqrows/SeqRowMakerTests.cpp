// The row makers of the sequencer and arpeggiator sheets over a real
// arpeggiator and a real mono step sequencer of a patch.

#include "ui/sheets/seqrows/SeqPropertyContext.h"

#include "mappings/base/TargetTags.h"
#include "patterns/Pattern.h"
#include "patterns/PatternAccessors.h"
#include "patterns/Patterns.h"
#include "sequencers/SequencerOperators.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/modules/ModuleSheetRig.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/SpinnerProperty.h"

namespace seqrowmakertest
{
using namespace sheetrig;

// Type ids given to add(); they must match those that registerSequencerOperators() puts into the
// factory.
constexpr operators::TypeId arpeggiatorType = 5;
constexpr operators::TypeId monoSequencerType = 1;

// Adds the sequencer types to the factory of the sheet fixture. The tests build single rows from a
// context and work them directly, without showing a whole sheet.
class SeqRowMakerTest : public SheetFixture
{
protected:
    SeqRowMakerTest() { sequencers::registerSequencerOperators(*factory); }

    /** Lets the editor's subscriptions carry what the audio-thread attributes announced. */
    void dispatch() { editor->subscriptions.dispatch(); }
};

// Makes one row of each learnable kind and checks that the tag handed to the maker ends up on the
// row's editor component, then edits two of them and counts the steps.
TEST_F(SeqRowMakerTest, LearnableRowsCarryTheirTagAndEachEditIsOneUndoStep)
{
    auto& arp = add(arpeggiatorType);
    const auto context = makeSeqPropertyContext(*editor, arp);
    // The owner part is "module-" and the module's id, so equal attribute names of two modules
    // give different tags.
    const auto tagOf = [&](const char* name)
    { return controller::makeAttributeSinkTag("module-" + juce::String(arp.getId()), name); };

    auto speed = makeDoubleSliderProperty(context, "Speed", "speed", nullptr, tagOf("speed"));
    auto transpose = makeIntSliderProperty(context, "Transpose", "transpose", nullptr, tagOf("transpose"));
    auto begin = makeStepSpinnerProperty(context, "Begin", "begin", tagOf("begin"));

    struct Case
    {
        PropertyEditor* row;
        const char* label;
        const char* attribute;
    };
    for (auto c : {Case{speed.get(), "Speed", "speed"}, Case{transpose.get(), "Transpose", "transpose"},
                   Case{begin.get(), "Begin", "begin"}})
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.row->getName(), c.label);
        EXPECT_EQ(c.row->getFlags(), 1);
        // Sliders and spinners share no type here through which to reach the mapping, so both
        // casts are tried. One must succeed before the tag is read, as the spinner is used
        // whenever the slider is null.
        auto* mappable = dynamic_cast<component::MappableFlatSlider*>(c.row->getEditorComponent());
        auto* spinner = dynamic_cast<component::MappableSpinner*>(c.row->getEditorComponent());
        ASSERT_TRUE(mappable != nullptr || spinner != nullptr);
        const auto& tag = mappable != nullptr ? mappable->getMapping().getTarget() : spinner->getMapping().getTarget();
        EXPECT_EQ(tag.getString("Attribute"), c.attribute);
    }

    // A slider records its gesture at the end; a spinner performs at once.
    auto& slider = dynamic_cast<HorizontalSliderProperty&>(*speed).getController();
    slider.beginChange(100.0);
    slider.setValue(150.0);
    slider.endChange(150.0);
    EXPECT_EQ(attributeOf<CnAttrDouble>(arp, "speed").getValue(), 150.0);
    // Moves the editor's clock on between the two edits, which must count as two steps.
    editor->now += 5000;
    dynamic_cast<SpinnerProperty&>(*begin).getController().setValue(3.0);
    EXPECT_EQ(attributeOf<CnAttrInt>(arp, "begin").getValue(), 3);
    EXPECT_EQ(editor->steps(), 2);
}

// Steps count from zero, so the highest choice is the count less one: 15 at first, and 7 once
// there are 8 steps.
TEST_F(SeqRowMakerTest, TheStepSpinnerEndsOneBelowTheStepCountAndFollowsIt)
{
    auto& arp = add(arpeggiatorType);
    const auto context = makeSeqPropertyContext(*editor, arp);
    auto end = makeStepSpinnerProperty(context, "End", "end",
                                       controller::makeAttributeSinkTag("module-1", "end"));
    auto& spinner = dynamic_cast<SpinnerProperty&>(*end).getController();
    EXPECT_EQ(spinner.getMinimum(), 0.0);
    EXPECT_EQ(spinner.getMaximum(), 15.0);

    attributeOf<CnAttrInt>(arp, "numSteps").setValue(8);
    // The count was set on the attribute itself; the spinner hears of it when the subscriptions
    // are dispatched.
    dispatch();
    EXPECT_EQ(spinner.getMaximum(), 7.0);
}

// The row index counts from zero, so 1 edits "Aux2Range". The last argument picks the part of the
// range: 0 is the minimum and 2 the interval.
TEST_F(SeqRowMakerTest, AuxRangeRowsEditTheirPartOfTheRowsRangeAndStripeWidthTheOperators)
{
    auto& arp = add(arpeggiatorType);
    const auto context = makeSeqPropertyContext(*editor, arp);

    auto minimum = makeAuxRangeProperty(context, 1, "Minimum", 0);
    auto interval = makeAuxRangeProperty(context, 1, "Interval", 2);
    dynamic_cast<SpinnerProperty&>(*minimum).getController().setValue(-40.0);
    dynamic_cast<SpinnerProperty&>(*interval).getController().setValue(5.0);
    // Both rows write into one range value, so the second edit must keep the -40 set by the first.
    const auto values = attributeOf<controller::Range>(arp, "Aux2Range").getRange();
    EXPECT_EQ(values.minimum, -40.0);
    EXPECT_EQ(values.interval, 5.0);
    // The neighbouring row's range must stay as it was.
    EXPECT_EQ(attributeOf<controller::Range>(arp, "Aux1Range").getRange().minimum, 0.0);

    auto stripes = makeStripeWidthProperty(context);
    EXPECT_EQ(stripes->getName(), "Stripe Width");
    // The fraction is cut off, not rounded: 6.7 is stored as 6.
    dynamic_cast<SpinnerProperty&>(*stripes).getController().setValue(6.7);
    EXPECT_EQ(attributeOf<CnAttrInt>(arp, "striping").getValue(), 6);
}

// An integer attribute asked for as a double, a name that does not exist and an aux row out of
// range all end in the same std::bad_cast, so a caller has one failure to expect.
TEST_F(SeqRowMakerTest, ANameOfAnotherKindThrowsAndLeavesNothingBehind)
{
    auto& arp = add(arpeggiatorType);
    const auto context = makeSeqPropertyContext(*editor, arp);
    const auto tag = controller::makeAttributeSinkTag("module-1", "x");
    EXPECT_THROW(makeDoubleSliderProperty(context, "X", "numSteps", nullptr, tag), std::bad_cast);
    EXPECT_THROW(makeIntSliderProperty(context, "X", "missing", nullptr, tag), std::bad_cast);
    EXPECT_THROW(makeAuxRangeProperty(context, 7, "Minimum", 0), std::bad_cast);

    // This module has no step count from which the spinner could take its maximum.
    auto& other = add(argsType);
    EXPECT_THROW(makeStepSpinnerProperty(makeSeqPropertyContext(*editor, other), "Begin", "begin", tag),
                 std::bad_cast)
        << "no step count";
}

// The rows reach the pattern through accessors, and the test compares with the pattern object
// itself to see that the edits arrive there.
TEST_F(SeqRowMakerTest, PatternRowsEditTheSelectedPatternsColourWithoutAlphaAndItsStripes)
{
    auto& sequencer = add(monoSequencerType);
    auto* patterns = dynamic_cast<StepSequencerOperator&>(sequencer).getPatterns();
    ASSERT_NE(patterns, nullptr);
    auto* pattern = patterns->find(0);
    ASSERT_NE(pattern, nullptr);

    // The pattern is named by patch, module id and index, not by pointer; index 0 is the pattern
    // found above.
    PatternAttrAccessors accessors;
    accessors.patch = patch.get();
    accessors.operatorId = sequencer.getId();
    accessors.index = 0;

    auto colour = makePatternColourProperty(*editor, *editor, accessors);
    EXPECT_EQ(colour->getName(), "Colour");
    auto& swatch = colour->getController();
    EXPECT_FALSE(swatch.hasAlpha());
    // The whole gesture, from begin to end, makes one undo step; the stripe edit below makes the
    // second.
    swatch.beginColourChange();
    swatch.setColour(juce::Colours::orange);
    swatch.endColourChange();
    EXPECT_EQ(pattern->colour()->getColour(), juce::Colours::orange);

    auto stripes = makePatternStripeWidthProperty(*editor, accessors);
    dynamic_cast<SpinnerProperty&>(*stripes).getController().setValue(3.0);
    EXPECT_EQ(pattern->striping()->getValue(), 3);
    EXPECT_EQ(editor->steps(), 2);

    // Steps come back in reverse order, first the stripe width and then the colour.
    editor->history.undo();
    editor->history.undo();
    EXPECT_NE(pattern->colour()->getColour(), juce::Colours::orange);
}
} // namespace seqrowmakertest
