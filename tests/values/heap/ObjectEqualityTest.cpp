/*
 * Checks the equality of heap values by building pairs through the fixture's helpers and factory
 * and asking equals about them. Most pairs go through one helper that asks in both directions, so
 * an answer that depends on which side is asked fails the test. The cases run from numbers through
 * null, containers, strings and maps to MIDI values. The last test pins the name of each tag,
 * which failure messages elsewhere rely on.
 */
#include "ValueHeapFixture.h"

#include "values/heap/MidiObjects.h"

#include <cmath>
#include <limits>

using namespace vm;

namespace
{
class ObjectEquality : public ValueHeapFixture
{
protected:
    // Asks from both sides because the left operand may select different code, for example integer
    // against float or tuple against array. A failure prints the text of both values; MIDI values
    // have an empty text form, so they appear blank there.
    void expectEqual(const Object* a, const Object* b, bool expected)
    {
        EXPECT_EQ(a->equals(b), expected) << text(a) << " vs " << text(b);
        EXPECT_EQ(b->equals(a), expected) << text(b) << " vs " << text(a);
    }
};
} // namespace

TEST_F(ObjectEquality, IntegersAndFloatsCompareByMathematicalValueInBothDirections)
{
    // Above 2^53 a double can no longer hold each integer. 2^53 + 1 turns into 2^53 when
    // converted, so a comparison carried out in double would find that pair equal, while the table
    // expects false.
    const std::int64_t twoTo53 = std::int64_t(1) << 53;

    // The largest int64 is 2^63 - 1 and rounds up to 2^63 as a double, so that row also fails if
    // the integer is simply converted. The lowest, -2^63, is exact and has to match. The last two
    // rows keep equality apart from conversion: true converts to 1 and undefined to 0, yet neither
    // equals that integer.
    struct Case
    {
        const Object* a;
        const Object* b;
        bool equal;
    } cases[] = {
        {num(3), flt(3.0), true},
        {num(3), flt(3.5), false},
        {num(-7), flt(-7.0), true},
        {num(0), flt(-0.0), true},
        {num(twoTo53 + 1), flt((double)twoTo53), false},
        {num(twoTo53), flt((double)twoTo53), true},
        {num(std::numeric_limits<std::int64_t>::max()), flt(9223372036854775808.0), false},
        {num(std::numeric_limits<std::int64_t>::min()), flt(-9223372036854775808.0), true},
        {num(1), flt(std::numeric_limits<double>::infinity()), false},
        {num(0), flt(std::nan("")), false},
        {num(100), num(100), true},
        {flt(2.5), flt(2.5), true},
        {num(1), factory.makeBool(true), false},
        {num(0), factory.makeUndefined(), false},
    };

    for (auto& c : cases)
        expectEqual(c.a, c.b, c.equal);
}

// A NaN compares unequal to itself under ==, so the first expectation holds only if identity is
// tested ahead of the values. The two NaNs are separate objects because makeFloat makes a new one
// per call.
TEST_F(ObjectEquality, ANanEqualsItselfAsTheSameObjectButNoOtherNan)
{
    auto* nan = flt(std::nan(""));
    auto* otherNan = flt(std::nan(""));

    EXPECT_TRUE(nan->equals(nan));
    EXPECT_FALSE(nan->equals(otherNan));
    EXPECT_FALSE(otherNan->equals(nan));
}

// A null argument has to give false, not be dereferenced. The list mixes scalars, containers and
// MIDI values with and without fields, so that different implementations of equals are reached.
TEST_F(ObjectEquality, NoValueEqualsNull)
{
    const Object* values[] = {factory.makeUndefined(),
                              factory.makeSignal(),
                              num(1),
                              flt(1.0),
                              str("a"),
                              factory.makeMap(),
                              tuple({num(1)}),
                              array({num(1)}),
                              factory.makeNoteOn(60, 1, 1, false),
                              factory.makeStart()};

    for (auto* v : values)
        EXPECT_FALSE(v->equals(nullptr)) << typeName(v->getTag());
}

TEST_F(ObjectEquality, TuplesBuiltSeparatelyWithEqualElementsAreEqualButNotEqualToAnArray)
{
    expectEqual(tuple({num(1), str("a")}), tuple({num(1), str("a")}), true);
    expectEqual(tuple({num(1), str("a")}), array({num(1), str("a")}), false);
    expectEqual(tuple({num(1), str("a")}), tuple({num(1), str("b")}), false);
    // The shorter tuple is a prefix of the longer one, so the counts must be compared as well as
    // the elements.
    expectEqual(tuple({num(1)}), tuple({num(1), num(1)}), false);
    // Elements follow the same rule as bare numbers: 1 matches 1.0 and 2.0 matches 2, whichever
    // side holds the float.
    expectEqual(tuple({num(1), flt(2.0)}), tuple({flt(1.0), num(2)}), true);
}

// makeArray leaves its elements null until they are set, so the comparison has to handle null
// slots before it can ask an element. Two unset slots match; an unset and a set slot do not.
TEST_F(ObjectEquality, ArraysCompareUnsetElementsOnlyWithUnsetElements)
{
    auto* a = factory.makeArray(2);
    auto* b = factory.makeArray(2);
    a->set(0, num(1));
    b->set(0, num(1));
    expectEqual(a, b, true);

    // Slot 1 now holds 2 in one array and is still null in the other.
    a->set(1, num(2));
    expectEqual(a, b, false);

    b->set(1, flt(2.0));
    expectEqual(a, b, true);
}

TEST_F(ObjectEquality, StringsCompareLengthAndEveryByteIncludingZeroBytes)
{
    // The length is passed explicitly because a C string would end after the first letter.
    auto* withZero = factory.makeString("a\0b", 3);
    auto* alsoWithZero = factory.makeString("a\0b", 3);
    auto* otherAfterZero = factory.makeString("a\0c", 3);

    expectEqual(withZero, alsoWithZero, true);
    // The two differ only behind the zero byte, so a comparison that stops there would find them
    // equal.
    expectEqual(withZero, otherAfterZero, false);
    expectEqual(str("a"), str("ab"), false);
    // With length 0 the byte "x" does not count, and the result equals the empty string.
    expectEqual(str(""), factory.makeString("x", 0), true);
}

TEST_F(ObjectEquality, MapsWithTheSameEntriesInAnotherOrderAreEqual)
{
    auto* first = factory.makeMap();
    first->set(str("a"), num(1));
    first->set(num(2), str("b"));

    auto* second = factory.makeMap();
    second->set(num(2), str("b"));
    // The value here is 1.0 where the first map has 1, so map values are compared by equals too,
    // not by identity.
    second->set(str("a"), flt(1.0));

    expectEqual(first, second, true);

    // The first map's entries still all match in the second, so the sizes must decide, in either
    // direction.
    second->set(str("c"), num(3));
    expectEqual(first, second, false);
}

// Each maker call returns a new object, so a true result comes from the fields and not from
// identity. Note on and note off with the same fields differ by tag alone, as do the messages made
// without arguments.
TEST_F(ObjectEquality, MidiValuesCompareTagAndEveryField)
{
    expectEqual(factory.makeNoteOn(60, 100, 1, false), factory.makeNoteOn(60, 100, 1, false), true);
    expectEqual(factory.makeNoteOn(60, 100, 1, false), factory.makeNoteOff(60, 100, 1, false), false);
    expectEqual(factory.makeNoteOn(60, 100, 1, false), factory.makeNoteOn(60, 100, 1, true), false);
    expectEqual(factory.makeNoteOn(60, 100, 1, false), factory.makeNoteOn(60, 100, 2, false), false);
    expectEqual(factory.makeCc(7, 100, 1), factory.makeCc(7, 100, 1), true);
    expectEqual(factory.makeCc(7, 100, 1), factory.makeCc(7, 101, 1), false);
    expectEqual(factory.makePitchBend(8192, 3), factory.makePitchBend(8192, 3), true);
    expectEqual(factory.makePitchBend(8192, 3), factory.makePitchBend(8191, 3), false);
    expectEqual(factory.makeProgram(5, 2), factory.makeProgram(5, 3), false);
    expectEqual(factory.makeChannelPressure(5, 2), factory.makeChannelPressure(5, 2), true);
    expectEqual(factory.makePolyPressure(60, 5, 2), factory.makePolyPressure(61, 5, 2), false);
    expectEqual(factory.makeSongPosition(16383), factory.makeSongPosition(16383), true);
    expectEqual(factory.makeStart(), factory.makeStart(), true);
    expectEqual(factory.makeStart(), factory.makeStop(), false);
    expectEqual(factory.makeClock(), factory.makeContinue(), false);

    // Both messages have four bytes and part ways at the third, 0x10 against 0x11, so equal
    // lengths do not suffice.
    const std::uint8_t message[] = {0xF0, 0x41, 0x10, 0xF7};
    const std::uint8_t other[] = {0xF0, 0x41, 0x11, 0xF7};
    expectEqual(factory.makeSysex(4, message), factory.makeSysex(4, message), true);
    expectEqual(factory.makeSysex(4, message), factory.makeSysex(4, other), false);
}

TEST_F(ObjectEquality, EveryKindHasItsTypeName)
{
    // Indexed by tag, so the order here is the order of the tag constants. A new tag needs its
    // name at the same position, because the loop below runs to numTags and not to the end of this
    // array.
    const char* expected[] = {"undefined",    "signal",  "boolean",    "integer",   "float",
                              "string",       "map",     "tuple",      "array",     "noteon",
                              "noteoff",      "program", "controller", "pitchbend", "channelpressure",
                              "polypressure", "start",   "stop",       "continue",  "clock",
                              "songposition", "sysex"};

    for (int tag = 0; tag < numTags; ++tag)
        EXPECT_STREQ(typeName(tag), expected[tag]);

    // numTags is the first value past the last tag. Out of range on either side gives an empty
    // string and not a null pointer, so the result can be printed directly.
    EXPECT_STREQ(typeName(numTags), "");
    EXPECT_STREQ(typeName(-1), "");
}
