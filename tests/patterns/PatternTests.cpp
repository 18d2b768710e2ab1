/*
 * Checks a step pattern's saved form and its playback arithmetic through patterns built by a
 * SequencerRanges rig. Patterns write their attributes into XML that is compared with fixture
 * files or read back into a second pattern, so writer and reader are tested against each other as
 * well as against fixed text. Other tests set begin, end, steps, direction and the step rows, then
 * check the play ranges and tick length that result. The remaining tests fix default values,
 * choice texts, palette colours and the refusal of malformed state text.
 */
#include "patterns/PatternChoices.h"
#include "patterns/PatternKinds.h"
#include "support/XmlFixture.h"

#include "support/SequencerRanges.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{

using Ranges = std::vector<std::pair<int, int>>;

// Serialises the whole element, so two patterns compare equal only if the order of children, the
// tag names and the number formatting all agree.
juce::String writtenText(const Pattern& pattern)
{
    juce::XmlElement element("Pattern");
    pattern.writeAttributes(element);
    return element.toString();
}

// An absent fixture file loads as empty text, so it shows up as a failed comparison and not as an
// error of its own.
juce::String fixtureText(const juce::String& name)
{
    return juce::File(TAV_TEST_DATA_DIR).getChildFile(name).loadFileAsString();
}

// The fixture test walks this list and builds "pattern-" plus the lower-cased kind plus ".xml"
// from each entry, so a kind added here needs a fixture file of that name.
const char* const allKinds[] = {Pattern::monoKind, Pattern::polyKind, Pattern::auxKind, Pattern::gridKind};

} // namespace

TEST(Pattern, DefaultPatternsOfEveryKindWriteTheirFixturesByteForByteAndReadThemBack)
{
    testsupport::SequencerRanges rig;

    for (const juce::String kind : allKinds)
    {
        const auto file = "pattern-" + kind.toLowerCase() + ".xml";
        auto pattern = rig.makePattern(kind);
        EXPECT_EQ(writtenText(*pattern), fixtureText(file)) << file;

        // The second pattern is moved away from the defaults first. If reading skipped the steps
        // or the name, the final comparison with the fixture would expose it.
        auto other = rig.makePattern(kind, 1, 0);
        other->steps()->setValue(5);
        other->name()->setValue("changed");
        const auto fixture = testsupport::readFixture(file.toRawUTF8());
        ASSERT_NE(fixture, nullptr);
        ASSERT_TRUE(other->readAttributes(*fixture)) << kind;
        EXPECT_EQ(writtenText(*other), fixtureText(file)) << kind;
    }
}

// A row is saved as run-length text, count then value, and only as far as the step count: with 16
// steps, a row of ones becomes "16:1". Tags are the attribute names with just the first letter
// raised, so "aux1row" gives "Aux1row".
TEST(Pattern, WritesChildrenInNameOrderWithCapitalisedTagsAndTheFirstStepsOfEachRow)
{
    testsupport::SequencerRanges rig;
    const auto grid = rig.makePattern(Pattern::gridKind);
    juce::XmlElement element("Pattern");
    grid->writeAttributes(element);

    EXPECT_EQ(element.getStringAttribute("Type"), "GridStep");
    ASSERT_NE(element.getChildByName("MultiplyRow"), nullptr);
    EXPECT_EQ(element.getChildByName("MultiplyRow")->getAllSubText(), "16:1");
    EXPECT_EQ(element.getChildByName("CountRow")->getAllSubText(), "16:1");
    EXPECT_EQ(element.getChildByName("SpeedRow")->getAllSubText(), "16:100");
    EXPECT_EQ(element.getChildByName("Aux1triggerRow")->getAllSubText(), "16:0");
    EXPECT_EQ(element.getChildByName("Aux3row")->getAllSubText(), "16:0");
    EXPECT_EQ(element.getChildByName("Velocity3Row")->getAllSubText(), "16:64");
    EXPECT_EQ(element.getChildByName("Steps")->getAllSubText(), "16");

    juce::StringArray tags;
    for (auto* child : element.getChildIterator())
        tags.add(child->getTagName());

    // Code-point order of the persisted names: digits, then upper case, then lower case.
    EXPECT_LT(tags.indexOf("Aux1row"), tags.indexOf("Aux1triggerRow"));
    // The third letter decides here, "n" before "u". In the next check the shorter name is a
    // prefix of the longer one and so comes first.
    EXPECT_LT(tags.indexOf("Control"), tags.indexOf("CountRow"));
    EXPECT_LT(tags.indexOf("Divide"), tags.indexOf("DivideRow"));
}

// The type is checked before any attribute is applied. The mono state carries 7 steps where the
// default is 16, and the poly pattern's text must be identical before and after both refusals.
TEST(Pattern, RefusesAStateOfAnotherKindOrWithoutTypeAndChangesNothing)
{
    testsupport::SequencerRanges rig;
    const auto mono = rig.makePattern(Pattern::monoKind);
    mono->steps()->setValue(7);
    juce::XmlElement monoState("State");
    mono->writeAttributes(monoState);

    const auto poly = rig.makePattern(Pattern::polyKind);
    const auto before = writtenText(*poly);
    EXPECT_FALSE(poly->readAttributes(monoState));

    monoState.removeAttribute("Type");
    EXPECT_FALSE(poly->readAttributes(monoState));
    EXPECT_EQ(writtenText(*poly), before);
}

TEST(Pattern, ReadingLeavesWhatTheStateDoesNotMention)
{
    testsupport::SequencerRanges rig;
    const auto pattern = rig.makePattern(Pattern::auxKind);
    pattern->steps()->setValue(32);
    pattern->countRow()->setValue(20, 3);

    // The state has one run of 16 and no Steps child. Slots 0 to 15 of the row become 2, slot 20
    // keeps its 3, and the step count stays at 32, which shows that reading merges into the
    // pattern and does not reset it first.
    const auto state = testsupport::parse("<State Type=\"AuxStep\"><CountRow>16:2</CountRow></State>");
    ASSERT_TRUE(pattern->readAttributes(*state));
    EXPECT_EQ(pattern->steps()->getValue(), 32);
    EXPECT_EQ(pattern->countRow()->getValue(15), 2);
    EXPECT_EQ(pattern->countRow()->getValue(20), 3);
}

TEST(Pattern, DefaultsOfTheCommonAttributes)
{
    testsupport::SequencerRanges rig;
    const auto p = rig.makePattern(Pattern::monoKind, 3, 2);

    EXPECT_EQ(p->getIndex(), 2);
    EXPECT_EQ(p->getOperatorId(), 3);
    EXPECT_EQ(p->name()->getValue(), "Pattern");
    EXPECT_EQ(p->desc()->getValue(), "");
    // The choice attributes hold an index into a text list. Quantize 7 is "1 bar" and duration 12
    // is "1/8"; their counts, 22 and 21, match the last indices 21 and 20 checked in the
    // enumeration test.
    EXPECT_EQ(p->striping()->getValue(), 4);
    EXPECT_EQ(p->quantize()->getValue(), 7);
    EXPECT_EQ(p->steps()->getValue(), 16);
    EXPECT_EQ(p->begin()->getValue(), 0);
    EXPECT_EQ(p->end()->getValue(), 15);
    EXPECT_EQ(p->direction()->getValue(), 0);
    EXPECT_EQ(p->control()->getValue(), 0);
    EXPECT_FALSE(p->resume()->getValue());
    EXPECT_EQ(p->duration()->getValue(), 12);
    EXPECT_EQ(p->duration()->getNumChoices(), 21);
    EXPECT_EQ(p->quantize()->getNumChoices(), 22);
    EXPECT_EQ(p->swingBase()->getValue(), 2);
    EXPECT_EQ(p->speed()->getValue(), 100.0);
    EXPECT_EQ(p->swingAmount()->getValue(), 0.0);
    // Rows hold values far beyond the current step count: slot 1023 has its default although only
    // 16 steps are in use.
    EXPECT_EQ(p->speedRow()->getValue(1023), 100);
    EXPECT_EQ(p->horizontalView()->getScale(), 1.0);

    auto* mono = dynamic_cast<MonoStepSequencerPattern*>(p.get());
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->scale()->getText(), "Chromatic");
    EXPECT_EQ(mono->gateRow()->getValue(0), 90);
    EXPECT_EQ(mono->gateRow()->getRange().getRange().maximum, 101);
    EXPECT_EQ(mono->pitchRow()->getValue(0), 60);
    EXPECT_EQ(mono->verticalView()->getPosition(), 0.0);

    const auto poly = rig.makePattern(Pattern::polyKind);
    auto* polyPattern = dynamic_cast<PolyStepSequencerPattern*>(poly.get());
    EXPECT_EQ(polyPattern->verticalView()->getPosition(), 48.0);
    EXPECT_EQ(polyPattern->pitches()->getNumRows(), 128);
    // In a poly pattern the name "pitchRow" finds the 128-row pitch matrix, while a mono pattern
    // has a plain row of pitches.
    EXPECT_EQ(poly->findAttribute("pitchRow"), polyPattern->pitches());

    // Lookup is case-sensitive, and the persisted aux name has a lower-case "r", unlike
    // "velocity3Row". The name also counts from one where auxRow counts from zero, so "aux1row" is
    // auxRow(0).
    EXPECT_EQ(p->findAttribute("aux1row"), p->auxRow(0));
    EXPECT_EQ(p->findAttribute("aux1Row"), nullptr);
    EXPECT_EQ(velocityRowName(3), "velocity3Row");
    EXPECT_EQ(gateRowName(0), "gate0Row");
    EXPECT_EQ(probabilityRowName(7), "probability7Row");
}

// Patterns refer to these texts by index, so moving or inserting an entry would give another
// meaning to values already set. The converters take the same index as a floating-point number.
TEST(Pattern, EnumerationTextsByIndex)
{
    EXPECT_STREQ(patternChoices::durations[0], "8/1");
    EXPECT_STREQ(patternChoices::durations[12], "1/8");
    EXPECT_STREQ(patternChoices::durations[20], "1/128");
    EXPECT_STREQ(patternChoices::quantizations[7], "1 bar");
    EXPECT_STREQ(patternChoices::quantizations[21], "Off");
    EXPECT_STREQ(patternChoices::directions[5], "Reverse Alternate");
    EXPECT_STREQ(patternChoices::controls[3], "One-Shot");
    EXPECT_STREQ(patternChoices::swingBases[7], "1/32t");
    EXPECT_STREQ(patternChoices::tonics[10], "A#");
    EXPECT_STREQ(patternChoices::ranges[4], "Full MIDI Range");

    testsupport::SequencerRanges rig;
    const auto container = rig.makeContainer(Pattern::monoKind);
    EXPECT_EQ(container->getDirectionConverter()->toText(7.0), "Brownian");
    EXPECT_EQ(container->getControlConverter()->toText(1.0), "Gate");
    EXPECT_EQ(dynamic_cast<PitchStepSequencerPatterns&>(*container).getRangeConverter()->toText(1.0),
              "+/- 2 Octaves");
}

TEST(Pattern, DefaultColourComesFromThePaletteByOperatorAndIndex)
{
    testsupport::SequencerRanges rig;
    EXPECT_EQ(rig.makePattern(Pattern::auxKind, 1, 0)->colour()->getColour().getARGB(), 0xffab47bcu);
    EXPECT_EQ(rig.makePattern(Pattern::auxKind, 1, 1)->colour()->getColour().getARGB(), 0xffffccbcu);
    EXPECT_EQ(rig.makePattern(Pattern::auxKind, 2, 0)->colour()->getColour().getARGB(), 0xff78909cu);

    // Large and negative ids stay inside the palette.
    for (const auto id : {2147483647, -2147483647 - 1, -5})
    {
        const auto index = Pattern::defaultColourIndex(id, 1023);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 42);
    }
}

// Shrinking to 8 steps makes 7 the last step, so begin 10 and end 15 both become 7. Growing back
// to 16 does not restore them: the earlier values are lost.
TEST(Pattern, ChangingStepsPullsBeginAndEndBelowIt)
{
    testsupport::SequencerRanges rig;
    const auto p = rig.makePattern(Pattern::monoKind);
    p->begin()->setValue(10);
    p->end()->setValue(15);

    p->steps()->setValue(8);
    EXPECT_EQ(p->begin()->getValue(), 7);
    EXPECT_EQ(p->end()->getValue(), 7);

    p->steps()->setValue(16);
    EXPECT_EQ(p->begin()->getValue(), 7);
    EXPECT_EQ(p->end()->getValue(), 7);
}

TEST(Pattern, PlayRangesOfEveryDirection)
{
    struct Case
    {
        int direction;
        // Each pair is the first and last step of a run, both included, and a pair whose first
        // number is larger runs backwards. Direction 3 plays 2 to 9 and then 9 to 2, repeating the
        // turning steps. Direction 4 plays 2 to 8 and then 9 to 3, so neither end sounds twice in
        // a row when the pattern loops. If begin lies after end, the run is split at the last
        // step: 12 to 15, then 0 to 3.
        Ranges same, upward, wrapped;
    };

    // 16 steps; same: begin = end = 5; upward: begin 2, end 9; wrapped: begin 12, end 3.
    const Case cases[] = {
        {0, {{5, 5}}, {{2, 9}}, {{12, 15}, {0, 3}}},
        {1, {{5, 5}}, {{9, 2}}, {{3, 0}, {15, 12}}},
        {2, {{5, 5}}, {{2, 9}}, {{12, 15}, {0, 3}}},
        {3, {{5, 5}, {5, 5}}, {{2, 9}, {9, 2}}, {{12, 15}, {0, 3}, {3, 0}, {15, 12}}},
        {4, {{5, 5}}, {{2, 8}, {9, 3}}, {{12, 15}, {0, 2}, {3, 0}, {15, 13}}},
        {5, {{5, 5}, {5, 5}}, {{9, 2}, {2, 9}}, {{3, 0}, {15, 12}, {12, 15}, {0, 3}}},
        {6, {{5, 5}}, {{9, 3}, {2, 8}}, {{3, 0}, {15, 13}, {12, 15}, {0, 2}}},
        {7, {{5, 5}}, {{2, 9}}, {{12, 15}, {0, 3}}},
        {8, {{5, 5}}, {{2, 9}}, {{12, 15}, {0, 3}}},
    };

    testsupport::SequencerRanges rig;
    const auto p = rig.makePattern(Pattern::auxKind);
    const auto rangesFor = [&p](int begin, int end)
    {
        p->begin()->setValue(begin);
        p->end()->setValue(end);
        return p->playRanges();
    };

    for (const auto& c : cases)
    {
        p->direction()->setValue(c.direction);
        EXPECT_EQ(rangesFor(5, 5), c.same) << c.direction;
        EXPECT_EQ(rangesFor(2, 9), c.upward) << c.direction;
        EXPECT_EQ(rangesFor(12, 3), c.wrapped) << c.direction;
    }
}

TEST(Pattern, PlayRangeEdges)
{
    testsupport::SequencerRanges rig;
    const auto p = rig.makePattern(Pattern::auxKind);

    p->direction()->setValue(4);
    p->begin()->setValue(0);
    p->end()->setValue(15);
    // The forward run stops one before end and the backward run one after begin, so steps 0 and 15
    // each occur once per cycle.
    EXPECT_EQ(p->playRanges(), (Ranges{{0, 14}, {15, 1}}));

    // Wrapped pendulum at both ends leaves out the optional pairs.
    p->begin()->setValue(15);
    p->end()->setValue(0);
    EXPECT_EQ(p->playRanges(), (Ranges{{15, 15}, {0, 0}}));

    // A begin beyond the steps counts as the last step.
    p->direction()->setValue(0);
    // End is moved to the last step first, so that the clamped begin meets it. With 16 steps,
    // begin 40 counts as 15 and a single one-step run remains.
    p->end()->setValue(15);
    p->begin()->setValue(40);
    EXPECT_EQ(p->playRanges(), (Ranges{{15, 15}}));
}

TEST(Pattern, LengthInTicks)
{
    testsupport::SequencerRanges rig;
    const auto p = rig.makePattern(Pattern::monoKind);
    // Sixteen steps of 1/8 at 480 ticks each give 7680.
    EXPECT_EQ(p->lengthInTicks(), 7680);

    p->countRow()->setValue(0, 2);
    p->multiplyRow()->setValue(1, 3);
    p->divideRow()->setValue(2, 2);
    // Each changed row affects one step: count 2 plays step 0 twice (+480), multiply 3 makes step
    // 1 last 1440 (+960), and divide 2 halves step 2 (-240).
    EXPECT_EQ(p->lengthInTicks(), 7680 + 480 + 960 - 240);

    for (int step = 0; step < 16; ++step)
        p->countRow()->setValue(step, 0);
    // Steps with a count of zero take no time at all; the one-tick minimum below applies to steps
    // that do play.
    EXPECT_EQ(p->lengthInTicks(), 0);

    // A step that scales below one tick still lasts one.
    const auto tiny = rig.makePattern(Pattern::monoKind);
    // Index 20 is 1/128, or 30 ticks. Speed 200 halves that to 15, and dividing by 16 leaves less
    // than one tick, which is raised to 1.
    tiny->duration()->setValue(20);
    tiny->speed()->setValue(200.0);
    tiny->divideRow()->setValue(0, 16);
    tiny->steps()->setValue(1);
    EXPECT_EQ(tiny->lengthInTicks(), 1);

    // No speed: the stopped step length.
    tiny->speed()->setValue(0.0);
    tiny->divideRow()->setValue(0, 1);
    EXPECT_EQ(tiny->lengthInTicks(), 3932160);
}

TEST(Pattern, StateTextRoundTripsThroughStandardBase64)
{
    testsupport::SequencerRanges rig;
    const auto p = rig.makePattern(Pattern::polyKind);
    // The ampersand and angle brackets must be escaped in the XML inside the Base64 text, or the
    // state could not be parsed again.
    p->name()->setValue("Groove & <fill>");
    dynamic_cast<PolyStepSequencerPattern&>(*p).pitches()->setCell(60, 3, true);

    const auto text = p->toStateText();
    EXPECT_EQ(text.length() % 4, 0);
    EXPECT_FALSE(text.containsAnyOf("\r\n"));

    const auto state = patternStateFromBase64(text);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getTagName(), "State");

    // The copy sits at another index, so the state of one pattern can be applied to a different
    // slot.
    const auto copy = rig.makePattern(Pattern::polyKind, 1, 5);
    ASSERT_TRUE(copy->readAttributes(*state));
    EXPECT_EQ(copy->name()->getValue(), "Groove & <fill>");
    EXPECT_TRUE(dynamic_cast<PolyStepSequencerPattern&>(*copy).pitches()->getCell(60, 3));
}

TEST(Pattern, StateFromBadBase64OrBadXmlIsNull)
{
    const auto base64 = [](const char* text) { return juce::Base64::toBase64(juce::String(text)); };

    // The first five entries are handed over raw, to be refused as Base64. The wrapped ones are
    // well-formed Base64 and so reach the XML checks, where they must be refused instead.
    const juce::String cases[] = {
        "",                                      // nothing
        "QUJD=A==",                              // "=" too early
        "QUJ",                                   // not a multiple of four
        "QU*D",                                  // outside the alphabet
        "QUJDRA=",                               // length
        base64("not xml at all"),                //
        base64("<State><Open></State>"),         // malformed
        base64("<!DOCTYPE x><State/>"),          // markup the program never writes
        base64("<?xml?><?pi?><State/>"),         //
        base64(juce::String::repeatedString("<a>", 40).toRawUTF8()), // far too deep
    };

    for (const auto& text : cases)
        EXPECT_EQ(patternStateFromBase64(text), nullptr) << text;

    // These characters all belong to the Base64 alphabet, so it is the length limit that is under
    // test. The line after it shows that a small valid state is accepted.
    EXPECT_EQ(patternStateFromBase64(juce::String::repeatedString("A", maxStateTextLength + 4)), nullptr);
    ASSERT_NE(patternStateFromBase64(base64("<State Type=\"AuxStep\"/>")), nullptr);
}

TEST(Pattern, AuxValuesKeepEveryDigitAndShortValuesKeepTheirText)
{
    testsupport::SequencerRanges rig;
    // The aux range has to admit values such as 123456.7 and 100000, and an interval of zero
    // leaves no grid to snap them to.
    rig.aux1.setMinimum(-1.0e9, false);
    rig.aux1.setMaximum(1.0e9, false);
    rig.aux1.setInterval(0.0, false);

    const auto p = rig.makePattern(Pattern::auxKind);
    const double values[] = {0.1, 1.0 / 3.0, 123456.7, 1, 100, 100000};
    for (int step = 0; step < 6; ++step)
        p->auxRow(0)->setValue(step, values[step]);
    // Only the first six slots are saved. No neighbouring values are equal, and such runs of one
    // are written as the bare value without a count.
    p->steps()->setValue(6);

    juce::XmlElement element("Pattern");
    p->writeAttributes(element);
    const auto text = element.getChildByName("Aux1row")->getAllSubText();
    EXPECT_TRUE(text.endsWith(",1,100,100000")) << text;
    EXPECT_TRUE(text.startsWith("0.1,")) << text;

    const auto copy = rig.makePattern(Pattern::auxKind);
    ASSERT_TRUE(copy->readAttributes(element));
    // The comparison is exact, so 1.0 / 3.0 must be written with enough digits to give back the
    // same double.
    for (int step = 0; step < 6; ++step)
        EXPECT_EQ(copy->auxRow(0)->getValue(step), values[step]) << step;
}
