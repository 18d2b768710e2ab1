/*
 * Checks value converters in both directions, number to display text and typed text back to
 * number, along with the traits a widget would ask for. Three tests are table driven: a row holds
 * a label, a function that hands out the converter and the expected result, and a loop makes the
 * calls. Two more feed the output of toText into fromText, so the two directions must agree with
 * each other as well as with the tables. The closing tests build small converters with
 * makeEnumConverter to pin its search direction, character filter and empty table.
 */
#include "foundation/text/LexicalConverters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using lexical::Converter;

struct ToTextCase
{
    const char* converter;
    // Held as a function pointer, so the converter is fetched only when the loop reaches the row.
    const Converter* (*get)();
    double value;
    const char* text;
};

TEST(LexicalConverters, WriteTheTextsUsersSee)
{
    // Rows sit on the edges where formatting changes. Pan shows the distance from 0.5 doubled, so
    // 0.75 gives R50%; 0.499 is 0.2% left, which is cut to L0%, not shown as C. The integer
    // converter cuts toward zero, while decimal rounds to two places and drops the minus sign from
    // a result of zero. Note names take the octave as note / 12 - 2: 60 gives 5 - 2 = 3, hence C3,
    // and 23 gives 1 - 2 = -1, hence B-1. Gate treats 101 as "tied", one above its top percentage.
    const ToTextCase cases[] = {
        {"iec268dB", lexical::iec268dB, 0.0, "-70.00 dB"},
        {"iec268dB", lexical::iec268dB, 0.8, "0.00 dB"},
        {"iec268dB", lexical::iec268dB, 1.0, "10.00 dB"},
        {"iec268dB", lexical::iec268dB, 1.5, "10.00 dB"},
        {"pan", lexical::pan, 0.0, "L100%"},
        {"pan", lexical::pan, 0.5, "C"},
        {"pan", lexical::pan, 0.75, "R50%"},
        {"pan", lexical::pan, 1.0, "R100%"},
        {"pan", lexical::pan, 0.499, "L0%"},
        {"integer", lexical::integer, 2.9, "2"},
        {"integer", lexical::integer, -2.9, "-2"},
        {"decimal", lexical::decimal, 0.125, "0.13"},
        {"decimal", lexical::decimal, -0.004, "0.00"},
        {"percent", lexical::percent, 12.7, "12%"},
        {"percent2", lexical::percent2, 12.5, "12.50%"},
        {"normalPercent", lexical::normalPercent, 0.5, "50%"},
        {"normalPercent2", lexical::normalPercent2, 0.125, "12.50%"},
        {"midiNote", lexical::midiNote, 60.0, "C3"},
        {"midiNote", lexical::midiNote, 0.0, "C-2"},
        {"midiNote", lexical::midiNote, 127.0, "G8"},
        {"midiNote", lexical::midiNote, 61.0, "C#3"},
        {"midiNote", lexical::midiNote, 23.0, "B-1"},
        {"midiCc", lexical::midiCc, 7.0, "7 Volume"},
        {"midiCc", lexical::midiCc, 3.0, "3"},
        {"midiCc", lexical::midiCc, 0.0, "0 Bank Select"},
        {"midiCc", lexical::midiCc, 32.0, "32 Controller 0 LSB"},
        {"midiCc", lexical::midiCc, 63.0, "63 Controller 31 LSB"},
        {"midiCc", lexical::midiCc, 18.0, "18 General Purpose"},
        {"midiCc", lexical::midiCc, 83.0, "83 General Purpose"},
        {"midiCc", lexical::midiCc, 79.0, "79 Sound Controller 10"},
        {"midiCc", lexical::midiCc, 84.0, "84 Portamento"},
        {"midiCc", lexical::midiCc, 95.0, "95 Effect 5 Depth"},
        {"midiCc", lexical::midiCc, 101.0, "101 RPN MSB"},
        {"midiCc", lexical::midiCc, 122.0, "122 Local On/Off Switch"},
        {"midiCc", lexical::midiCc, 127.0, "127 Poly Mode"},
        {"midiCc", lexical::midiCc, 102.0, "102"},
        {"gate", lexical::gate, 101.0, "tied"},
        {"gate", lexical::gate, 100.0, "100%"},
        {"gate", lexical::gate, 55.9, "55%"},
        {"offOn", lexical::offOn, 0.49, "Off"},
        {"offOn", lexical::offOn, 0.5, "On"},
        {"followAction", lexical::followAction, 9.0, "random"},
        {"noteLength", lexical::noteLength, 0.0, "8/1"},
        {"noteLength", lexical::noteLength, 15.0, "1/16t"},
        {"noteLength", lexical::noteLength, 20.0, "1/128"},
        {"shortNoteLength", lexical::shortNoteLength, 7.0, "1/32t"},
        {"enum12", lexical::enum12, 10.0, "A#"},
        {"enum21", lexical::enum21, 7.0, "1 bar"},
        {"enum22", lexical::enum22, 21.0, "Off"},
    };

    // Wrapping the expected text in juce::String makes this a comparison of contents. The streamed
    // label and value identify the failing row, since all rows share this one line.
    for (const auto& c : cases)
        EXPECT_EQ(c.get()->toText(c.value), juce::String(c.text)) << c.converter << " " << c.value;
}

struct FromTextCase
{
    const char* converter;
    const Converter* (*get)();
    const char* text;
    std::optional<double> value;
};

// Expected result for text a converter refuses, which is different from reading it as 0.
const std::optional<double> nothing;

TEST(LexicalConverters, ReadTypedTextOrGiveNothing)
{
    // Out-of-range input is mostly pulled to the nearest end, but midiCc passes 300 through. Pan
    // needs a side letter: "r25" is 0.5 + 25 / 200 = 0.625, a bare "L" stays at the centre and
    // "50" is refused. The integer converter skips the dot, so "1.5" reads as 15. For midiNote, a
    // missing octave counts as 0, so "C" is (0 + 2) * 12 = 24; unreadable text gives 0, and only
    // empty text gives nothing. Gate caps numbers at 100, leaving 101 reachable only through the
    // exact lowercase "tied".
    const FromTextCase cases[] = {
        {"iec268dB", lexical::iec268dB, "-100", 0.0},
        {"iec268dB", lexical::iec268dB, "+20", 1.0},
        {"iec268dB", lexical::iec268dB, "0 dB", 0.8},
        {"iec268dB", lexical::iec268dB, "abc", nothing},
        {"pan", lexical::pan, "r25", 0.625},
        {"pan", lexical::pan, "L 150", 0.0},
        {"pan", lexical::pan, "C", 0.5},
        {"pan", lexical::pan, "center", 0.5},
        {"pan", lexical::pan, "L", 0.5},
        {"pan", lexical::pan, "50", nothing},
        {"pan", lexical::pan, "", nothing},
        {"pan", lexical::pan, "x", nothing},
        {"integer", lexical::integer, "1.5", 15.0},
        {"integer", lexical::integer, "-3x", -3.0},
        {"integer", lexical::integer, "abc", nothing},
        {"decimal", lexical::decimal, "  2.5e1", 25.0},
        {"decimal", lexical::decimal, "x2", nothing},
        {"percent", lexical::percent, "12.5%", 12.5},
        {"normalPercent", lexical::normalPercent, "50", 0.5},
        {"midiNote", lexical::midiNote, "C3", 60.0},
        {"midiNote", lexical::midiNote, "c#3", 61.0},
        {"midiNote", lexical::midiNote, "C-2", 0.0},
        {"midiNote", lexical::midiNote, "G9", 127.0},
        {"midiNote", lexical::midiNote, "G8", 127.0},
        {"midiNote", lexical::midiNote, "72", 72.0},
        {"midiNote", lexical::midiNote, "C", 24.0},
        {"midiNote", lexical::midiNote, "Db3", 62.0},
        {"midiNote", lexical::midiNote, "500", 127.0},
        {"midiNote", lexical::midiNote, "-4", 0.0},
        {"midiNote", lexical::midiNote, "xyz", 0.0},
        {"midiNote", lexical::midiNote, "C99999999999999999999", 127.0},
        {"midiNote", lexical::midiNote, "", nothing},
        {"midiCc", lexical::midiCc, "7 Volume", 7.0},
        {"midiCc", lexical::midiCc, "300", 300.0},
        {"midiCc", lexical::midiCc, "Volume", nothing},
        {"gate", lexical::gate, "tied", 101.0},
        {"gate", lexical::gate, "Tied", nothing},
        {"gate", lexical::gate, "150", 100.0},
        {"gate", lexical::gate, "-5", 0.0},
        {"offOn", lexical::offOn, "ON", 1.0},
        {"offOn", lexical::offOn, "off", 0.0},
        {"offOn", lexical::offOn, "yes", nothing},
        {"followAction", lexical::followAction, "Next 2", 4.0},
        {"noteLength", lexical::noteLength, "1/16 T", 15.0},
        {"noteLength", lexical::noteLength, "1/4", 10.0},
        {"noteLength", lexical::noteLength, "1/5", nothing},
        {"enum12", lexical::enum12, "f#", 6.0},
        {"enum21", lexical::enum21, "4bars", 4.0},
        {"enum21", lexical::enum21, "4 BARS", 4.0},
        {"enum21", lexical::enum21, "off", nothing},
        {"enum22", lexical::enum22, "off", 21.0},
    };

    for (const auto& c : cases)
    {
        const auto value = c.get()->fromText(c.text);
        // Must be an ASSERT: it leaves the test on a mismatch, so past this point both optionals
        // are filled or both are empty, and testing one is enough before dereferencing the two.
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.converter << " \"" << c.text << "\"";
        if (value)
        {
            // The tolerance absorbs floating-point error in computed results such as 0.8 for "0
            // dB".
            EXPECT_NEAR(*value, *c.value, 1e-9) << c.converter << " \"" << c.text << "\"";
        }
    }
}

struct Properties
{
    const char* converter;
    const Converter* (*get)();
    bool unipolar;
    bool discrete;
    // Number of selectable values, so the highest index is one less: enum22 has 22 steps and its
    // "Off" is 21. Continuous converters report 0.
    int steps;
};

TEST(LexicalConverters, TellWidgetsHowTheValueBehaves)
{
    const Properties cases[] = {
        {"iec268dB", lexical::iec268dB, true, false, 0},
        {"pan", lexical::pan, false, false, 0},
        {"integer", lexical::integer, true, false, 0},
        {"decimal", lexical::decimal, true, false, 0},
        {"percent", lexical::percent, true, false, 0},
        {"normalPercent2", lexical::normalPercent2, true, false, 0},
        {"midiNote", lexical::midiNote, true, true, 128},
        {"midiCc", lexical::midiCc, true, true, 128},
        {"gate", lexical::gate, true, false, 0},
        {"offOn", lexical::offOn, true, true, 2},
        {"followAction", lexical::followAction, true, true, 10},
        {"noteLength", lexical::noteLength, true, true, 21},
        {"shortNoteLength", lexical::shortNoteLength, true, true, 8},
        {"enum12", lexical::enum12, true, true, 12},
        {"enum21", lexical::enum21, true, true, 21},
        {"enum22", lexical::enum22, true, true, 22},
    };

    for (const auto& c : cases)
    {
        // EXPECT lets one run report every wrong trait of every row.
        EXPECT_EQ(c.get()->isUnipolar(), c.unipolar) << c.converter;
        EXPECT_EQ(c.get()->isDiscrete(), c.discrete) << c.converter;
        EXPECT_EQ(c.get()->getNumSteps(), c.steps) << c.converter;
    }
}

TEST(LexicalConverters, SharedInstancesAreTheSameEveryTime)
{
    // Compares pointers, not behaviour: repeated calls must return the same object, and the two
    // percent formats must be separate ones.
    EXPECT_EQ(lexical::pan(), lexical::pan());
    EXPECT_NE(lexical::percent(), lexical::percent2());
}

TEST(LexicalConverters, EveryMidiNoteReadsBackFromItsOwnName)
{
    // Covers the whole range, including sharps and negative octaves: 0 becomes "C-2" and must come
    // back as 0. An empty result fails too, because it never equals a filled optional.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ(lexical::midiNote()->fromText(lexical::midiNote()->toText(note)),
                  std::optional<double>(note))
            << note;
}

TEST(LexicalConverters, DecibelTextReadsBackToTheSameLevel)
{
    // Adding 0.05 repeatedly accumulates rounding error, so whether a pass near 1.0 runs depends
    // on it; the tables cover that end separately.
    for (double level = 0.0; level <= 1.0; level += 0.05)
    {
        const auto text = lexical::iec268dB()->toText(level);
        const auto back = lexical::iec268dB()->fromText(text);
        ASSERT_TRUE(back.has_value()) << text;
        // The text carries only two decimals of a decibel, so the level cannot return exactly and
        // the tolerance is far looser than in the table test.
        EXPECT_NEAR(*back, level, 1e-3) << text;
    }
}

TEST(MakeEnumConverter, SearchesFromTheEndWhenAsked)
{
    // The first and last names differ only in case, so "ONE" matches both and the search direction
    // decides between index 0 and index 2. Static storage keeps the table alive longer than either
    // converter.
    static const char* const names[] = {"one", "two", "One"};
    const auto forward = makeEnumConverter(names, 3, false, {});
    const auto backward = makeEnumConverter(names, 3, true, {});
    EXPECT_EQ(forward->fromText("ONE"), std::optional<double>(0.0));
    EXPECT_EQ(backward->fromText("ONE"), std::optional<double>(2.0));
    EXPECT_EQ(forward->toText(1.0), "two");
    EXPECT_EQ(forward->getNumSteps(), 3);
}

TEST(MakeEnumConverter, KeepsOnlyTheAllowedCharactersOfTextAndNames)
{
    static const char* const names[] = {"step 1", "step 2"};
    // Filtering applies to both sides: "#2" and "step 2" each shrink to "2" and match. The result
    // is the entry's index, 1, not the digit that was typed.
    const auto converter = makeEnumConverter(names, 2, false, "0123456789");
    EXPECT_EQ(converter->fromText("#2"), std::optional<double>(1.0));
}

TEST(MakeEnumConverter, AnEmptyTableReadsEveryTextAsNothing)
{
    // With a count of 0 there is no entry to match, not even for empty text, and index 0 already
    // lies past the end, so toText must give an empty string without reading the null table.
    const auto converter = makeEnumConverter(nullptr, 0, false, {});
    EXPECT_FALSE(converter->fromText("").has_value());
    EXPECT_FALSE(converter->fromText("anything").has_value());
    EXPECT_EQ(converter->toText(0.0), "");
}

} // namespace
