/*
 * Tests the tags that address controls of step sequencers and an arpeggiator, and the sinks an
 * operator's provider builds from those tags. A test builds a rig around an operator, makes a tag
 * with one of the small helpers, asks the provider for a sink and checks it. Tables of targets pin
 * the tag, label, response type and converter together, while the later tests drive sinks and read
 * the result back from the pattern or operator. Two paths into a numeric sink are told apart:
 * fromNormalised turns 0 to 1 into a value without storing it, and setValue stores a value after
 * fitting it to the attribute. A tag that an operator does not offer yields a null sink.
 */
#include "ArpRig.h"
#include "foundation/text/LexicalConverters.h"
#include "mappings/base/ActionResponse.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/SinkProvider.h"
#include "mappings/base/TargetTags.h"
#include "sequencers/mapping/SequencerTags.h"
#include "sequencers/mapping/StepSinks.h"

#include <gtest/gtest.h>

using seqtest::ArpRig;
using seqtest::SequencerRig;

namespace
{
// The tag helpers below stamp this owner on their tags. It has the same form as the id a provider
// reports, "module-" followed by the operator's id.
const juce::String owner = "module-1";

// Addresses an attribute of the operator itself. The same name passed to pat gives a different
// tag: a pattern matcher for "numSteps" refuses attr("numSteps").
controller::Tag attr(const char* name)
{
    return controller::makeAttributeSinkTag(owner, name);
}
// Addresses a setting of a pattern. The sequencers are reached this way for "numSteps", while the
// arpeggiator takes that name through attr and refuses the pattern form.
controller::Tag pat(const char* name)
{
    return module::makePatternAttributeTag(owner, name);
}
// The step is zero-based and is not checked here, so a tag with step -1 or 1024 can be built;
// refusing it is left to the matcher.
controller::Tag row(const juce::String& name, int step)
{
    return module::makeRowStepTag(owner, name, step);
}
// The row comes first and then the step, both zero-based. The grid name is fixed, as the grid and
// poly kinds both answer to it.
controller::Tag cell(int r, int step)
{
    return module::makeGridStepTag(owner, "valueGrid", r, step);
}

// Gives null when the operator has no target for the tag, which several tests rely on. The caller
// owns the sink and must keep it while using a reference obtained from numeric.
std::unique_ptr<controller::Sink> sinkOf(Operator& op, const controller::Tag& tag)
{
    return op.getSinkProvider()->createSink(tag);
}

// Casting to a reference throws std::bad_cast for a sink that is not numeric, so a wrong sink type
// fails the test at once instead of passing on a null pointer. The result refers to the same
// object as the argument and does not extend its life.
controller::NumericResponse& numeric(controller::Sink& sink)
{
    return dynamic_cast<controller::NumericResponse&>(sink);
}

// Supplies the state that setValue and setState require, with the default depth and call limits. A
// test makes one and reuses it for its calls, even across two rigs.
dataflow::CallState callState()
{
    return dataflow::CallState(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                               true, 0, 0);
}

/** One registered target: its tag, the name its sink shows, how it is driven and the converter of its values.
 */
struct Target
{
    controller::Tag tag;
    juce::String name;
    controller::ResponseType response;
    // Stays null for boolean targets, whose table entries leave it out; expectTargets reads it for
    // numeric ones only.
    const LexicalConverter<double>* converter = nullptr;
};

constexpr auto numericResponse = controller::ResponseType::numeric;
constexpr auto booleanResponse = controller::ResponseType::boolean;

// Builds a fresh sink for each entry and compares it with the table. Converters are compared by
// address, so an entry must name the very object the sink returns; another converter that formats
// alike would fail.
void expectTargets(Operator& op, const std::vector<Target>& targets)
{
    for (const auto& target : targets)
    {
        // Failures in this loop come from the same few lines, so the trace adds the label that
        // tells which entry failed.
        SCOPED_TRACE(target.name.toStdString());
        auto sink = sinkOf(op, target.tag);
        // A missing sink leaves this function, because the lines below dereference it. Later
        // entries of the table then go unchecked, while the calling test carries on after the
        // call.
        ASSERT_NE(sink, nullptr);
        EXPECT_EQ(sink->getName(), target.name);
        EXPECT_TRUE(sink->supportsResponse(target.response));
        // Only a numeric sink may be passed to numeric, which throws otherwise. A boolean target
        // must also refuse the numeric response, but a numeric target is not checked for refusing
        // the boolean one.
        if (target.response == numericResponse)
            EXPECT_EQ(numeric(*sink).getConverter(), target.converter);
        else
            EXPECT_FALSE(sink->supportsResponse(numericResponse));
    }
}

// The address comparison in expectTargets works only if lexical::integer() hands out the same
// object each time it is called.
const LexicalConverter<double>* integer()
{
    return lexical::integer();
}
} // namespace

//==============================================================================
TEST(SequencerTags, RowAndGridStepsAreBoundedAndNamesCompareExactly)
{
    const module::RowStepMatcher countRow("countRow");
    EXPECT_TRUE(countRow.matches(row("countRow", 0)));
    // Steps run from 0 to 1023, so 1023 is the last one accepted and 1024 the first one refused.
    EXPECT_TRUE(countRow.matches(row("countRow", 1023)));
    EXPECT_FALSE(countRow.matches(row("countRow", 1024)));
    EXPECT_FALSE(countRow.matches(row("countRow", -1)));
    // Names are case-sensitive: "CountRow" is not "countRow", although step 3 is in range.
    EXPECT_FALSE(countRow.matches(row("CountRow", 3)));
    auto noStep = row("countRow", 0);
    noStep.remove("Step");
    EXPECT_TRUE(countRow.matches(noStep)) << "a missing step reads 0";

    // The second argument is the number of rows, so 128 accepts rows 0 to 127. The step limit of
    // 1024 applies on its own: row 3 is fine, yet step 1024 is refused.
    const module::GridStepMatcher poly("valueGrid", 128);
    EXPECT_TRUE(poly.matches(cell(127, 5)));
    EXPECT_FALSE(poly.matches(cell(128, 5)));
    EXPECT_FALSE(poly.matches(cell(-1, 5)));
    EXPECT_FALSE(poly.matches(cell(3, 1024)));

    // The matcher needs both the key and the kind of tag to agree. "steps" is the label shown for
    // this setting, not its key, and attr builds an operator tag with the right key but the wrong
    // kind.
    const module::PatternAttrMatcher steps("numSteps");
    EXPECT_TRUE(steps.matches(pat("numSteps")));
    EXPECT_FALSE(steps.matches(pat("steps")));
    EXPECT_FALSE(steps.matches(attr("numSteps")));

    // Tags compare by content, so changing "Step" from 0 to 9 gives a tag equal to one built for
    // step 9.
    auto moved = row("gateRow", 0);
    moved.setInt("Step", 9);
    EXPECT_EQ(moved, row("gateRow", 9));
}

// The id 7 handed to the rig must come back in the owner id.
TEST(SequencerMapping, TheProviderIsOwnedByModuleAndTheOperatorsId)
{
    SequencerRig<MonoStepSequencerOperator> mono(7);
    EXPECT_EQ(mono.op->getSinkProvider()->getOwnerId(), "module-7");
}

TEST(SequencerMapping, AGridSequencerTakesPartRowsAndAMonoSequencerPatternRows)
{
    SequencerRig<MonoStepSequencerOperator> mono;
    SequencerRig<GridStepSequencerOperator> grid;
    SequencerRig<PolyStepSequencerOperator> poly;

    // The mono kind has one row per property, so the plain name is accepted and the numbered one
    // refused. The grid kind is the reverse, with the part number from 0 to 7 inside the name.
    for (const char* name : {"multiplyRow", "velocityRow", "pitchRow"})
        EXPECT_NE(sinkOf(*mono.op, row(name, 2)), nullptr) << name;
    EXPECT_EQ(sinkOf(*mono.op, row("velocity0Row", 2)), nullptr);
    EXPECT_NE(sinkOf(*grid.op, row("velocity0Row", 2)), nullptr);
    EXPECT_NE(sinkOf(*grid.op, row("velocity7Row", 2)), nullptr);
    EXPECT_EQ(sinkOf(*grid.op, row("velocityRow", 2)), nullptr);

    // The row limit depends on the kind: poly accepts row 127, while grid has 8 rows and so
    // accepts 7 and refuses 8.
    EXPECT_NE(sinkOf(*poly.op, cell(127, 0)), nullptr);
    EXPECT_EQ(sinkOf(*grid.op, cell(8, 0)), nullptr);
    EXPECT_NE(sinkOf(*grid.op, cell(7, 0)), nullptr);
}

TEST(SequencerMapping, PlayPatternSlotsReachOnePastTheLastPatternAndOfferThreeActions)
{
    SequencerRig<MonoStepSequencerOperator> mono;
    // The indexes are added with a gap to show that the limit follows the highest index and not
    // the number of patterns: with 5 the highest, slot 6 is accepted and 7 refused.
    mono.op->getPatterns()->addPattern(1);
    mono.op->getPatterns()->addPattern(5);

    EXPECT_NE(sinkOf(*mono.op, module::makePlayPatternTag(owner, 6)), nullptr);
    EXPECT_EQ(sinkOf(*mono.op, module::makePlayPatternTag(owner, 7)), nullptr);

    auto slot = sinkOf(*mono.op, module::makePlayPatternTag(owner, 5));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getName(), "slot 5");
    const auto& actions = dynamic_cast<controller::ActionResponse&>(*slot).getActions();
    // Stops the test on a wrong count, before the names are fetched by index. Their order is part
    // of the check, since an action is picked by its position.
    ASSERT_EQ(actions.getNumActions(), 3);
    EXPECT_EQ(actions.getName(0), "Nothing");
    EXPECT_EQ(actions.getName(1), "Select Pattern; Gate On");
    EXPECT_EQ(actions.getName(2), "Gate Off");

    auto stop = sinkOf(*mono.op, module::makeStopPatternTag(owner));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->getName(), "stop");
}

//==============================================================================
TEST(SequencerMapping, EveryCommonAndPitchedTargetOfTheMonoSequencerHasItsLabelAndConverter)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto& op = *rig.op;
    auto& patterns = *op.getPatterns();
    // The range converter belongs to the pitched patterns, not to the base type that getPatterns
    // gives, hence the cast. It is fetched from this rig's own patterns because converters are
    // compared by address.
    const auto* ranges = dynamic_cast<PitchStepSequencerPatterns*>(&patterns)->getRangeConverter();

    // Step numbers appear in labels as they stand in the tag, from 0. Similar names can have
    // different converters: "speed" uses percent while "speedMod" uses percent2, and
    // "probabilityMod" shows integers here but percent on the grid kind. Copying an entry from
    // another kind's table therefore needs a check of its converter.
    std::vector<Target> targets = {
        // The pattern settings, rows and operator attributes every kind has.
        {pat("numSteps"), "steps", numericResponse, integer()},
        {pat("autoPlayQ"), "auto/play quantization", numericResponse, lexical::enum22()},
        {pat("controlAction"), "control action", numericResponse, patterns.getControlConverter()},
        {pat("resume"), "resume", booleanResponse},
        {pat("direction"), "direction", numericResponse, patterns.getDirectionConverter()},
        {pat("begin"), "begin", numericResponse, integer()},
        {pat("end"), "end", numericResponse, integer()},
        {pat("duration"), "duration", numericResponse, lexical::noteLength()},
        {pat("multiply"), "multiply", numericResponse, integer()},
        {pat("divide"), "divide", numericResponse, integer()},
        {pat("speed"), "speed", numericResponse, lexical::percent()},
        {pat("swingBase"), "swing base", numericResponse, lexical::shortNoteLength()},
        {pat("swingAmount"), "swing amount", numericResponse, lexical::normalPercent2()},
        {row("multiplyRow", 1), "multiply row step 1", numericResponse, integer()},
        {row("divideRow", 1), "divide row step 1", numericResponse, integer()},
        {row("countRow", 1), "count row step 1", numericResponse, integer()},
        {row("speedRow", 1), "speed row step 1", numericResponse, lexical::percent()},
        {row("aux2Row", 4), "aux row 2 step 4", numericResponse, lexical::decimal()},
        {row("aux3TriggerRow", 4), "aux trigger row 3 step 4", booleanResponse},
        {attr("aux2TriggerMod"), "aux 2 trigger mod", numericResponse, op.triggerModConverter()},
        {attr("patternConduct"), "pattern conduct", numericResponse, op.conductConverter()},
        {attr("enabled"), "enabled", booleanResponse},
        {attr("beginMod"), "+begin", numericResponse, integer()},
        {attr("endMod"), "+end", numericResponse, integer()},
        {attr("directionMod"), "+direction", numericResponse, integer()},
        {attr("durationMod"), "+duration", numericResponse, integer()},
        {attr("divideMod"), "+divide", numericResponse, integer()},
        {attr("multiplyMod"), "+multiply", numericResponse, integer()},
        {attr("countMod"), "+count", numericResponse, integer()},
        {attr("speedMod"), "+speed", numericResponse, lexical::percent2()},
        // The pitched kinds'.
        {row("velocityRow", 0), "velocity row step 0", numericResponse, integer()},
        {row("octaveRow", 0), "octave row step 0", numericResponse, integer()},
        {row("gateRow", 0), "gate row step 0", numericResponse, lexical::gate()},
        {pat("transpose"), "transpose", numericResponse, integer()},
        {pat("octave"), "octave", numericResponse, integer()},
        {pat("tonic"), "tonic", numericResponse, lexical::enum12()},
        {row("probabilityRow", 3), "probability row step 3", numericResponse, lexical::percent()},
        {attr("channel"), "channel", numericResponse, integer()},
        {attr("transposeMod"), "+transpose", numericResponse, integer()},
        {attr("octaveMod"), "+octave", numericResponse, integer()},
        {attr("velocityMod"), "+velocity", numericResponse, integer()},
        {attr("gateMod"), "+gate", numericResponse, lexical::percent()},
        {attr("tonicMod"), "+tonic", numericResponse, integer()},
        {attr("probabilityMod"), "+probability", numericResponse, integer()},
        // The mono sequencer's.
        {row("pitchRow", 2), "pitch row step 2", numericResponse, lexical::midiNote()},
        {row("triggerRow", 2), "trigger row step 2", booleanResponse},
        {pat("range"), "range", numericResponse, ranges},
        {attr("triggerMod"), "+trigger", numericResponse, op.triggerModConverter()},
    };
    expectTargets(op, targets);
}

TEST(SequencerMapping, TheAuxGridAndPolyKindsAddTheirOwnTargets)
{
    SequencerRig<AuxStepSequencerOperator> aux;
    expectTargets(*aux.op, {
                               {attr("probabilityMod"), "+probability", numericResponse, integer()},
                               {row("probabilityRow", 3), "probability row step 3", numericResponse,
                                lexical::percent()},
                           });

    SequencerRig<GridStepSequencerOperator> grid;
    // Part numbers are zero-based in tags and one-based in labels: row 0 reads "part 1" and
    // velocity7Row reads "velocity row 8". Steps are not shifted, so step 15 stays 15. The key
    // part8Note already counts from one.
    expectTargets(
        *grid.op,
        {
            {cell(0, 4), "part 1 value row step 4", booleanResponse},
            {attr("velocityMod"), "+velocity", numericResponse, integer()},
            {attr("gateMod"), "+gate", numericResponse, lexical::percent()},
            {attr("probabilityMod"), "+probability", numericResponse, lexical::percent()},
            {row("velocity7Row", 15), "velocity row 8 step 15", numericResponse, integer()},
            {row("gate0Row", 1), "gate row 1 step 1", numericResponse, lexical::gate()},
            {row("probability3Row", 1), "probability row 4 step 1", numericResponse, lexical::percent()},
            {attr("part8Note"), "Part 8 Note", numericResponse, lexical::midiNote()},
        });

    SequencerRig<PolyStepSequencerOperator> poly;
    // A poly row is a note number, and its label starts with the note's name: row 61 reads C#3.
    // The comparison is exact, so both spaces before "step" count.
    expectTargets(*poly.op, {{cell(61, 2), "C#3  step 2", booleanResponse}});
}

// The arpeggiator keeps on the operator what the sequencers keep in patterns, so settings such as
// "numSteps" and "begin" are addressed with attr. Its row labels also leave out the word "step",
// giving "count row 5".
TEST(ArpeggiatorMapping, EveryTargetHasItsLabelAndConverter)
{
    ArpRig rig;
    auto& op = *rig.op;
    std::vector<Target> targets = {
        {attr("numSteps"), "steps", numericResponse, integer()},
        {attr("begin"), "begin", numericResponse, integer()},
        {attr("end"), "end", numericResponse, integer()},
        {attr("divide"), "divide", numericResponse, integer()},
        {attr("multiply"), "multiply", numericResponse, integer()},
        {attr("transpose"), "transpose", numericResponse, integer()},
        {attr("octave"), "octave", numericResponse, integer()},
        {attr("beginMod"), "+begin", numericResponse, integer()},
        {attr("endMod"), "+end", numericResponse, integer()},
        {attr("durationMod"), "+duration", numericResponse, integer()},
        {attr("divideMod"), "+divide", numericResponse, integer()},
        {attr("multiplyMod"), "+multiply", numericResponse, integer()},
        {attr("countMod"), "+count", numericResponse, integer()},
        {attr("triggerMod"), "+trigger", numericResponse, integer()},
        {attr("transposeMod"), "+transpose", numericResponse, integer()},
        {attr("octaveMod"), "+octave", numericResponse, integer()},
        {attr("velocityMod"), "+velocity", numericResponse, integer()},
        {attr("gateMod"), "+gate", numericResponse, lexical::percent()},
        {attr("probabilityMod"), "+probability", numericResponse, lexical::percent()},
        {attr("tonicMod"), "+tonic", numericResponse, integer()},
        {attr("sourceNoteMod"), "+source note", numericResponse, integer()},
        {attr("speedMod"), "+speed", numericResponse, lexical::percent2()},
        {attr("speed"), "speed", numericResponse, lexical::percent2()},
        {attr("swingAmount"), "swing amount", numericResponse, lexical::percent2()},
        {attr("retrigger"), "retrigger", booleanResponse},
        {attr("release"), "release", numericResponse, op.releaseConverter()},
        {attr("swingBase"), "swing base", numericResponse, lexical::shortNoteLength()},
        {attr("sort"), "sort", numericResponse, op.sortModeConverter()},
        {attr("mode"), "mode", numericResponse, op.arpModeConverter()},
        {attr("tonic"), "tonic", numericResponse, lexical::enum12()},
        {attr("range"), "range", numericResponse, op.rangeConverter()},
        {attr("duration"), "duration", numericResponse, lexical::noteLength()},
        {attr("channel"), "channel", numericResponse, integer()},
        {row("countRow", 5), "count row 5", numericResponse, integer()},
        {row("octaveRow", 5), "octave row 5", numericResponse, integer()},
        {row("velocityModRow", 5), "+velocity row 5", numericResponse, integer()},
        {row("velocityRow", 5), "velocity row 5", numericResponse, integer()},
        {row("velocityOverrideRow", 5), "velocity override 5", booleanResponse},
        {row("multiplyRow", 5), "multiply row 5", numericResponse, integer()},
        {row("gateRow", 5), "gate row 5", numericResponse, lexical::gate()},
        {row("divideRow", 5), "divide row 5", numericResponse, integer()},
        {row("triggerRow", 5), "trigger row 5", booleanResponse},
        {row("sourceNoteRow", 3), "source note row 3", numericResponse, lexical::followAction()},
        {row("speedRow", 5), "speed row 5", numericResponse, lexical::percent()},
        {row("pitchRow", 5), "pitch row 5", numericResponse, integer()},
        {row("probabilityRow", 5), "probability row 5", numericResponse, lexical::percent()},
        {row("aux1Row", 5), "aux 1 row 5", numericResponse, lexical::decimal()},
        {row("aux2TriggerRow", 5), "aux 2 trigger row 5", booleanResponse},
        {attr("aux3TriggerMod"), "aux 3 trigger mod", numericResponse, op.triggerModConverter()},
    };
    expectTargets(op, targets);

    // The keys are "mode" and "sort", so the longer names find nothing. Pattern settings and
    // pattern slots are refused as well, even for a setting name that exists as an operator
    // attribute.
    for (const auto& tag :
         {attr("arpMode"), attr("sortMode"), pat("numSteps"), module::makePlayPatternTag(owner, 0)})
        EXPECT_EQ(sinkOf(op, tag), nullptr) << tag.getString("Attribute") << tag.getString("Type");
}

//==============================================================================
TEST(SequencerMapping, AContinuousStepSnapsIntoItsRowsRange)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto sink = sinkOf(*rig.op, row("pitchRow", 4));
    auto velocity = sinkOf(*rig.op, row("velocityRow", 4));
    ASSERT_NE(sink, nullptr);
    ASSERT_NE(velocity, nullptr);

    auto& pattern = dynamic_cast<MonoStepSequencerPattern&>(rig.pattern());
    auto state = callState();
    auto& pitch = numeric(*sink);
    // The value 200 lies above the top of the row and is stored as 127. Both the pattern's row and
    // the sink are read back, to show that they agree.
    pitch.setValue(200, state);
    EXPECT_EQ(pattern.pitchRow()->getValue(4), 127);
    EXPECT_EQ(pitch.getValue(), 127);
    EXPECT_EQ(numeric(*velocity).fromNormalised(0.0), 1) << "velocities start at 1";

    // On 0 to 127 with interval 1 the middle, 63.5, goes up.
    controller::Range range(0, 127, 1);
    // The handler is used here directly on a bare row, without an operator or sink. Its first
    // argument is the step it reads and writes, which is why step 4 is checked below.
    RowAttr plain(2, range, 0);
    module::ContinuousRowHandler handler(4, nullptr);
    EXPECT_EQ(handler.fromNormalised(plain, 0.5), 64);
    handler.setValue(plain, 200);
    EXPECT_EQ(plain.getValue(4), 127);
}

TEST(SequencerMapping, APitchStepSweepsTheMonoEditorsWindow)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto& pattern = dynamic_cast<MonoStepSequencerPattern&>(rig.pattern());
    // With tonic 2 and range 1 the window runs from 38 to 86. The low end is 3 * 12 + 2, so it
    // sits on the tonic, and the high end is 48 semitones, four octaves, above it.
    pattern.tonic()->setValue(2);
    pattern.range()->setValue(1);
    rig.tick(0, false);
    auto sink = sinkOf(*rig.op, row("pitchRow", 0));
    ASSERT_NE(sink, nullptr);

    EXPECT_EQ(numeric(*sink).fromNormalised(0.0), 38);
    EXPECT_EQ(numeric(*sink).fromNormalised(1.0), 86);
    // The existing sink is kept and no tick follows, so the window must be worked out from the
    // pattern at each call. Range 4 opens it to the full 0 to 127, where the tonic no longer moves
    // the ends.
    pattern.range()->setValue(4);
    EXPECT_EQ(numeric(*sink).fromNormalised(0.0), 0);
    EXPECT_EQ(numeric(*sink).fromNormalised(1.0), 127);
}

TEST(SequencerMapping, TriggerStepsAndGridCellsSwitchExactlyTheirCell)
{
    SequencerRig<GridStepSequencerOperator> rig;
    auto& pattern = dynamic_cast<GridStepSequencerPattern&>(rig.pattern());
    auto sink = sinkOf(*rig.op, cell(3, 7));
    ASSERT_NE(sink, nullptr);
    auto& boolean = dynamic_cast<controller::BooleanResponse&>(*sink);
    auto state = callState();

    boolean.setState(true, state);
    EXPECT_TRUE(pattern.onCells()->getCell(3, 7));
    EXPECT_TRUE(boolean.getState());
    // Counts the cells that are on over 8 rows and 16 steps. Together with the check of cell (3,
    // 7) above, a total of 1 shows that no other cell in that area was switched.
    int on = 0;
    for (int r = 0; r < 8; ++r)
        for (int s = 0; s < 16; ++s)
            on += pattern.onCells()->getCell(r, s) ? 1 : 0;
    EXPECT_EQ(on, 1);

    SequencerRig<MonoStepSequencerOperator> mono;
    auto trigger = sinkOf(*mono.op, row("triggerRow", 2));
    auto& monoPattern = dynamic_cast<MonoStepSequencerPattern&>(mono.pattern());
    // A trigger row stores numbers, so the boolean states true and false arrive as 1 and 0.
    dynamic_cast<controller::BooleanResponse&>(*trigger).setState(true, state);
    EXPECT_EQ(monoPattern.triggerRow()->getValue(2), 1);
    dynamic_cast<controller::BooleanResponse&>(*trigger).setState(false, state);
    EXPECT_EQ(monoPattern.triggerRow()->getValue(2), 0);
}

TEST(SequencerMapping, PatternSettingsScaleIntoTheirRangeAndClampIntoTheAttribute)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto& pattern = rig.pattern();
    auto state = callState();

    auto steps = sinkOf(*rig.op, pat("numSteps"));
    auto& n = numeric(*steps);
    // The lowest step count is 1, not 0, so the normalised ends map to 1 and 1024.
    EXPECT_EQ(n.fromNormalised(0.0), 1);
    EXPECT_EQ(n.fromNormalised(1.0), 1024);
    // A set value loses its fraction, 7.9 becoming 7 and not 8, whereas a normalised value is
    // rounded, as the quantization below shows. Values under the range, such as -3, end at 1.
    n.setValue(7.9, state);
    EXPECT_EQ(pattern.steps()->getValue(), 7);
    n.setValue(-3, state);
    EXPECT_EQ(pattern.steps()->getValue(), 1);

    auto quantize = sinkOf(*rig.op, pat("autoPlayQ"));
    // The range is 0 to 21, so the middle is 10.5 and rounds up to 11. A set value of 30 ends at
    // 21.
    EXPECT_EQ(numeric(*quantize).fromNormalised(0.5), 11);
    numeric(*quantize).setValue(30, state);
    EXPECT_EQ(pattern.quantize()->getValue(), 21);

    auto speed = sinkOf(*rig.op, pat("speed"));
    numeric(*speed).setValue(250, state);
    EXPECT_EQ(pattern.speed()->getValue(), 200);
    // Speed is continuous: 37.25 keeps its fraction, unlike the step count, and only the upper
    // limit of 200 cut the 250 above.
    numeric(*speed).setValue(37.25, state);
    EXPECT_EQ(pattern.speed()->getValue(), 37.25);
}

TEST(SequencerMapping, TheLoopEndFollowsTheStepCount)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto end = sinkOf(*rig.op, pat("end"));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->getName(), "end");
    // The declared range keeps its fixed maximum of 1023, but a normalised value is spread over
    // the steps in use. With 16 steps, 1.0 gives 15 and 0.5 gives 7.5, rounded to 8.
    EXPECT_EQ(numeric(*end).getRange().getRange().maximum, 1023);
    EXPECT_EQ(numeric(*end).fromNormalised(1.0), 15);
    EXPECT_EQ(numeric(*end).fromNormalised(0.5), 8);
    // The same sink is asked again after the change, so the step count has to be read at each
    // call: 8 steps put the last index at 7.
    rig.pattern().steps()->setValue(8);
    EXPECT_EQ(numeric(*end).fromNormalised(1.0), 7);

    ArpRig arp;
    auto arpEnd = sinkOf(*arp.op, attr("end"));
    EXPECT_EQ(numeric(*arpEnd).fromNormalised(1.0), 15);
    arp.op->numSteps().setValue(8);
    EXPECT_EQ(numeric(*arpEnd).fromNormalised(1.0), 7);
    auto state = callState();
    // The step count limits normalised values only. With 8 steps a set value of 2000 still goes up
    // to 1023, the attribute's own maximum, and not to 7.
    numeric(*arpEnd).setValue(2000, state);
    EXPECT_EQ(arp.op->end().getValue(), 1023);
}

TEST(SequencerMapping, ResumeSetTwiceNotifiesOnce)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    int notified = 0;
    struct Counter : CallbackNotifier::Listener
    {
        // A reference to the caller's variable, so the test can read the total from notified.
        int& count;
        explicit Counter(int& c) : count(c) {}
        void attributeChanged(Attribute&) override { ++count; }
    } counter(notified);
    rig.pattern().resume()->addNotifier(std::make_unique<CallbackNotifier>(&counter));

    auto sink = sinkOf(*rig.op, pat("resume"));
    auto& boolean = dynamic_cast<controller::BooleanResponse&>(*sink);
    auto state = callState();
    boolean.setState(true, state);
    // The second call finds the value already true and must not notify again. The total of 1 also
    // depends on resume being false at the start, since otherwise the first call would change
    // nothing either.
    boolean.setState(true, state);

    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(rig.pattern().resume()->getValue());
}

TEST(SequencerMapping, TargetsFollowTheWritePatternIndex)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    rig.op->getPatterns()->addPattern(3);
    rig.op->getPatterns()->broadcast();
    rig.tick(0, false);
    // Both sinks are made before the message that selects pattern 3. They must therefore look up
    // the pattern when they are set, not hold on to the one in use when they were created.
    auto steps = sinkOf(*rig.op, pat("numSteps"));
    auto count = sinkOf(*rig.op, row("countRow", 2));
    auto state = callState();

    EXPECT_TRUE(rig.receive(100, rig.engine.factory.makeInt(3)));
    numeric(*steps).setValue(5, state);
    numeric(*count).setValue(4, state);

    EXPECT_EQ(rig.pattern(3).steps()->getValue(), 5);
    EXPECT_EQ(rig.pattern(3).countRow()->getValue(2), 4);
    // Pattern 0 still has its 16 steps, so the write went to pattern 3 alone.
    EXPECT_EQ(rig.pattern(0).steps()->getValue(), 16);
}

TEST(SequencerMapping, ATargetOfARemovedOperatorLeavesItAlone)
{
    ArpRig rig;
    auto sink = sinkOf(*rig.op, row("gateRow", 1));
    // The rig still holds the operator object after this call, which lets the checks below read
    // its row.
    rig.op->notifyRemoved();
    auto state = callState();
    // The sink outlives the removal and the write has no effect: the gate at step 1 stays at 90
    // instead of 10. Reading through the sink then gives 0, not the 90 that the row still holds.
    numeric(*sink).setValue(10, state);

    EXPECT_EQ(rig.op->gateRow().getValue(1), 90);
    EXPECT_EQ(numeric(*sink).getValue(), 0);
}
