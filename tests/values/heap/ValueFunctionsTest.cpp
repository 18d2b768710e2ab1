/*
 * Checks the free functions that work on a heap value of any kind: conversion to integer, double
 * and truth, tag tests, rounding and text. Two ways from a double to an integer have to be kept
 * apart. toInt cuts off the fraction and answers with the lowest integer where none fits, while
 * the rounding functions round half away from zero and refuse such input. The text tests build up
 * from scalars to nested containers and end with MIDI values, which yield an empty text.
 */
#include "ValueHeapFixture.h"

#include "values/heap/ValueFunctions.h"

#include <boost/math/policies/error_handling.hpp>

#include <cmath>
#include <limits>

using namespace vm;

namespace
{
using ValueFunctions = ValueHeapFixture;
// Stands for "no integer fits" in toInt, yet it is also the correct result for -2^63, so a caller
// cannot tell the two apart from the result.
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
} // namespace

TEST_F(ValueFunctions, ConversionsFollowTheTableForEveryKind)
{
    // Strings and containers convert by being empty or not, whatever they hold: "0" and a tuple
    // holding 0 are true. Floats lose their fraction towards zero, so -2.7 gives -2. A null
    // pointer counts as undefined does.
    struct Case
    {
        const Object* value;
        std::int64_t asInt;
        double asDouble;
        bool asBool;
    } cases[] = {
        {factory.makeUndefined(), 0, 0.0, false},
        {factory.makeSignal(), 1, 1.0, true},
        {factory.makeBool(true), 1, 1.0, true},
        {factory.makeBool(false), 0, 0.0, false},
        {num(-42), -42, -42.0, true},
        {num(0), 0, 0.0, false},
        {flt(-2.7), -2, -2.7, true},
        {flt(2.7), 2, 2.7, true},
        {flt(0.0), 0, 0.0, false},
        {str("0"), 1, 1.0, true},
        {str(""), 0, 0.0, false},
        {factory.makeTuple(0), 0, 0.0, false},
        {tuple({num(0)}), 1, 1.0, true},
        {array({num(5), num(6)}), 1, 1.0, true},
        {factory.makeMap(), 0, 0.0, false},
        {factory.makeNoteOff(60, 0, 1, false), 1, 1.0, true},
        {factory.makeClock(), 1, 1.0, true},
        {nullptr, 0, 0.0, false},
    };

    for (auto& c : cases)
    {
        // The table has a null row, so the tag may be read only after this test.
        const char* name = c.value != nullptr ? typeName(c.value->getTag()) : "null";
        EXPECT_EQ(toInt(c.value), c.asInt) << name;
        EXPECT_EQ(toDouble(c.value), c.asDouble) << name;
        EXPECT_EQ(toBool(c.value), c.asBool) << name;
        EXPECT_EQ(isFalsy(c.value), !c.asBool) << name;
    }
}

TEST_F(ValueFunctions, FloatsWithoutAnIntegerRepresentationConvertToTheLowestInteger)
{
    auto* map = factory.makeMap();
    map->set(str("k"), num(1));
    EXPECT_EQ(toInt(map), 1);

    EXPECT_EQ(toInt(flt(std::nan(""))), int64Min);
    EXPECT_EQ(toInt(flt(1e300)), int64Min);
    EXPECT_EQ(toInt(flt(-std::numeric_limits<double>::infinity())), int64Min);
    // 2^63 is the first double above the range. The next double below it is 1024 less,
    // 9223372036854774784, and still converts exactly two lines further down.
    EXPECT_EQ(toInt(flt(9223372036854775808.0)), int64Min);
    EXPECT_EQ(toInt(flt(-9223372036854775808.0)), int64Min);
    EXPECT_EQ(toInt(flt(9223372036854774784.0)), 9223372036854774784LL);
    // A NaN is not equal to zero, so it counts as true.
    EXPECT_TRUE(toBool(flt(std::nan(""))));
}

TEST_F(ValueFunctions, IsZeroAnswersOnlyForNumbersEqualToZero)
{
    EXPECT_TRUE(isZero(num(0)));
    EXPECT_TRUE(isZero(flt(0.0)));
    EXPECT_TRUE(isZero(flt(-0.0)));
    EXPECT_FALSE(isZero(flt(std::nan(""))));
    EXPECT_FALSE(isZero(num(1)));
    // False converts to 0 but is not a number, so the tag has to be looked at before the value.
    EXPECT_FALSE(isZero(factory.makeBool(false)));
}

TEST_F(ValueFunctions, TagTestsKnowNumbersMidiCompatibleTypesAndMapKeys)
{
    EXPECT_TRUE(isNumber(num(1)));
    EXPECT_TRUE(isNumber(flt(1)));
    EXPECT_FALSE(isNumber(str("1")));
    EXPECT_FALSE(isMidi(array({num(1)})));
    EXPECT_TRUE(isMidi(factory.makeNoteOn(1, 1, 1, false)));
    EXPECT_TRUE(isMidi(factory.makeSysex(2, reinterpret_cast<const std::uint8_t*>("\xF0\xF7"))));

    // Integer and float are compatible in both directions. Otherwise the tags must be the same, so
    // an integer and a boolean are not.
    EXPECT_TRUE(typesCompatible(tagInt, tagFloat));
    EXPECT_TRUE(typesCompatible(tagFloat, tagInt));
    EXPECT_TRUE(typesCompatible(tagString, tagString));
    EXPECT_FALSE(typesCompatible(tagInt, tagBool));
    EXPECT_FALSE(typesCompatible(tagUndefined, tagSignal));

    // The comparison with tagString relies on the order of the tags: undefined, signal, boolean,
    // integer, float and string come first. Maps and the MIDI kinds are thereby no keys, while
    // tuples and arrays are named separately because they lie behind the map tag.
    for (int tag = 0; tag < numTags; ++tag)
        EXPECT_EQ(isValidMapKeyType(tag), tag <= tagString || tag == tagTuple || tag == tagArray)
            << typeName(tag);
}

TEST_F(ValueFunctions, RoundingGoesHalfAwayFromZero)
{
    // The last row still has a real half: at 1e15, below 2^52, doubles are spaced finely enough to
    // hold .5, so the result moves away from zero to -1000000000000001.
    struct Case
    {
        double in;
        std::int64_t out;
    } cases[] = {{2.5, 3},   {-2.5, -3}, {0.49999, 0}, {-0.49999, 0},
                 {-0.5, -1}, {0.5, 1},   {1.4, 1},     {-1e15 - 0.5, -1000000000000001}};

    for (auto& c : cases)
    {
        EXPECT_EQ(roundToInt64(c.in), c.out) << c.in;
        std::int64_t rounded = 0;
        EXPECT_TRUE(tryRoundToInt64(c.in, rounded));
        EXPECT_EQ(rounded, c.out) << c.in;
    }
}

TEST_F(ValueFunctions, RoundingRefusesNanInfinityAndResultsBeyondTheIntegerRange)
{
    // 2^63 is included as the first value past the largest integer. Its negative counterpart,
    // -2^63, is representable and is accepted below.
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, -1e300, 9223372036854775808.0})
    {
        EXPECT_THROW(roundToInt64(bad), boost::math::rounding_error) << bad;
        // The output must keep its old value on refusal, so a caller can preset a default and
        // ignore the result.
        std::int64_t untouched = 7;
        EXPECT_FALSE(tryRoundToInt64(bad, untouched)) << bad;
        EXPECT_EQ(untouched, 7);
    }

    EXPECT_EQ(roundToInt64(-9223372036854775808.0), int64Min);

    try
    {
        roundToInt64(std::nan(""));
    }
    catch (const boost::math::rounding_error& e)
    {
        EXPECT_NE(std::string(e.what()).find("can not be represented in the target integer type"),
                  std::string::npos);
    }
}

TEST_F(ValueFunctions, TextFormsOfScalars)
{
    EXPECT_EQ(text(factory.makeUndefined()), "undefined");
    EXPECT_EQ(text(factory.makeSignal()), "signal");
    EXPECT_EQ(text(factory.makeBool(true)), "true");
    EXPECT_EQ(text(factory.makeBool(false)), "false");
    // Written as a subtraction because 9223372036854775808 does not fit a long long literal before
    // the minus sign is applied.
    EXPECT_EQ(text(num(-9223372036854775807LL - 1)), "-9223372036854775808");
    // A whole float prints without a decimal point, so the text does not show whether a number was
    // an integer or a float.
    EXPECT_EQ(text(flt(3.0)), "3");
    EXPECT_EQ(text(flt(0.1)), "0.1");
    EXPECT_EQ(text(flt(1e20)), "1e+20");
    // Strings appear raw, without quotes or escapes. Inside containers too, so the text cannot in
    // general be parsed back.
    EXPECT_EQ(text(str("raw \"text\"")), "raw \"text\"");
}

TEST_F(ValueFunctions, TextFormsOfNestedContainers)
{
    auto* map = factory.makeMap();
    map->set(str("k"), tuple({num(1), flt(2.5)}));
    EXPECT_EQ(text(map), "{k: (1, 2.5)}");

    // The entries come out in the order in which they were set. The empty tuple and the empty
    // array are two different keys.
    auto* outer = factory.makeMap();
    outer->set(num(1), array({str("a"), str("b")}));
    outer->set(tuple({}), map);
    outer->set(array({}), factory.makeMap());
    EXPECT_EQ(text(outer), "{1: [a, b], (): {k: (1, 2.5)}, []: {}}");

    EXPECT_EQ(text(array({tuple({num(1), array({factory.makeBool(true)})}), tuple({num(2), array({})})})),
              "[(1, [true]), (2, [])]");
}

TEST_F(ValueFunctions, MidiValuesHaveNoTextForm)
{
    EXPECT_EQ(text(factory.makeNoteOn(60, 100, 1, false)), "");
    // The element without a text still gets its separator, which leaves "(1, )".
    EXPECT_EQ(text(tuple({num(1), factory.makeCc(1, 2, 3)})), "(1, )");
}
