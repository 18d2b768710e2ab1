/*
 * Holds the computations behind the generic operators and the constant tables that bind a numeric
 * type id to a computation, its inlet matchers and its names. A lookup searches the table for one
 * operand count and hands out a pointer into it; the function found there takes its operands, a
 * factory that makes the result and a raiser for errors. A computation that fails raises its error
 * and returns null, so callers must test for null before they send. Integer operands mostly stay
 * integers and wrap, while other numbers are computed as doubles. Nothing here keeps state between
 * calls; the random generator belongs to the caller.
 */
#include "patch/generic/GenericOpDescriptors.h"

#include "foundation/memory/ErrorRaiser.h"
#include "foundation/memory/PoolString.h"
#include "foundation/text/NumericHelpers.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/descriptors/TypeId.h"
#include "patch/generic/ArithmeticKernels.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace module
{

// The position in this list is the template argument of noteLength, so inserting or reordering
// entries changes what the constant operators send. The values share the scale of beatTicks: one
// over one gives 3840 there, the entry at index 7 here.
const int noteLengthTicks[numNoteLengths] = {30720, 26880, 23040, 19200, 15360, 11520, 7680, 3840,
                                             1920,  1280,  960,   640,   480,   320,   240,  160,
                                             120,   80,    60,    40,    30,    0};

namespace
{

using console::ErrorRaiser;
using vm::Object;
using vm::ObjectFactory;
using Int = std::int64_t;
using UInt = std::uint64_t;

// Doubles as the result of truncateToInt for values that do not fit, so a caller can't tell such a
// value from a genuine lowest integer.
constexpr Int lowestInt = std::numeric_limits<Int>::min();

// Null counts as not an integer, so a true answer also proves that the pointer may be
// dereferenced.
bool isInt(const Object* v) noexcept
{
    return v != nullptr && v->getTag() == vm::tagInt;
}

bool bothInt(const Object* a, const Object* b) noexcept
{
    return isInt(a) && isInt(b);
}

// Casts without a check: call it only after isInt or bothInt has accepted the operand.
Int intOf(const Object* v) noexcept
{
    return static_cast<const vm::IntObj*>(v)->getValue();
}

// Wrapping two's-complement arithmetic without signed overflow.
Int wrapAdd(Int a, Int b) noexcept
{
    return kernels::Add::ints(a, b);
}

Int wrapSub(Int a, Int b) noexcept
{
    return kernels::Subtract::ints(a, b);
}

// Truncation toward zero; what has no 64-bit integer gives the lowest one.
Int truncateToInt(long double d) noexcept
{
    // The range test is written as a negation so that NaN, which fails both comparisons, ends up
    // here too. Converting a value outside the range would be undefined behaviour.
    if (!(d > -9223372036854775809.0L && d < 9223372036854775808.0L))
        return lowestInt;

    return static_cast<Int>(d);
}

// Raises the error and supplies the null that tells the caller to stop, so a computation can fail
// in one return statement. callElementwise abandons the whole array on that null.
const Object* fail(ErrorRaiser& raiser, dataflow::Error error)
{
    raiser.raiseError(dataflow::errorText(error), 0);
    return nullptr;
}

// ---- binary: arithmetic

// Both integers give an integer, any other two numbers a float.
template <typename Kernel>
const Object* arithmetic(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    // Integers never pass through double here, which would lose exactness above 2^53. One float
    // operand is enough to leave this path: 2 and 0.5 added give the float 2.5.
    if (bothInt(a, b))
        return f.makeInt(Kernel::ints(intOf(a), intOf(b)));

    return f.makeFloat(Kernel::floats(vm::toDouble(a), vm::toDouble(b)));
}

// Divides as doubles even for two integers, so 7 and 2 give 3.5. A zero divisor raises no error
// here and follows floating-point rules, giving an infinity or NaN.
const Object* divide(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeFloat(vm::toDouble(a) / vm::toDouble(b));
}

const Object* remainder(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser& e)
{
    if (bothInt(a, b))
    {
        const Int x = intOf(a), y = intOf(b);
        // Zero has to be caught before the % below, because integer division by zero is undefined
        // behaviour.
        if (y == 0)
            return fail(e, dataflow::Error::divisionByZero);
        // Any integer leaves 0 when divided by -1, and answering that directly avoids lowestInt %
        // -1, whose quotient does not fit and is undefined behaviour.
        return f.makeInt(y == -1 ? 0 : x % y);
    }

    const double x = vm::toDouble(a), y = vm::toDouble(b);
    return f.makeFloat(x - std::floor(x / y) * y);
}

// The result takes the sign of the divisor, for integers and floats alike. With integers,
// floorDivision(a, b) * b + modulo(a, b) gives a back.
const Object* modulo(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser& e)
{
    if (bothInt(a, b))
    {
        const Int x = intOf(a), y = intOf(b);
        if (y == 0)
            return fail(e, dataflow::Error::divisionByZero);
        Int r = y == -1 ? 0 : x % y;
        // % truncates toward zero, so its remainder follows the dividend and needs one divisor
        // added when the signs differ. For -7 and 3, r is -1 and becomes 2; for 7 and -3, r is 1
        // and becomes -2. A remainder of 0 must stay 0.
        if (r != 0 && ((r < 0) != (y < 0)))
            r += y;
        return f.makeInt(r);
    }

    // There is no zero test for floats: a divisor of 0.0 makes the result NaN.
    const double x = vm::toDouble(a), y = vm::toDouble(b);
    return f.makeFloat(x - y * std::floor(x / y));
}

const Object* floorDivision(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser& e)
{
    if (bothInt(a, b))
    {
        const Int x = intOf(a), y = intOf(b);
        if (y == 0)
            return fail(e, dataflow::Error::divisionByZero);
        // Dividing lowestInt by -1 overflows, so this case is a wrapping negation instead, which
        // gives lowestInt back.
        if (y == -1)
            return f.makeInt(wrapSub(0, x));
        Int q = x / y;
        // Integer division truncates toward zero, so an inexact quotient of operands with
        // different signs is one too high. For -7 and 2, q is -3 and drops to -4; -8 and 2 divide
        // exactly and stay at -4.
        if (x % y != 0 && ((x < 0) != (y < 0)))
            --q;
        return f.makeInt(q);
    }

    return f.makeFloat(std::floor(vm::toDouble(a) / vm::toDouble(b)));
}

// Two integers give a float as well: 2 and 3 send 8.0.
const Object* power(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeFloat(std::pow(vm::toDouble(a), vm::toDouble(b)));
}

const Object* logarithm(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser& e)
{
    const double x = vm::toDouble(a), base = vm::toDouble(b);
    // A base of 1 is refused because its logarithm is 0 and would become the divisor below. NaN
    // fails all three comparisons, so it passes through and comes out as NaN.
    if (x <= 0.0 || base <= 0.0 || base == 1.0)
        return fail(e, dataflow::Error::outsideDomain);
    return f.makeFloat(std::log(x) / std::log(base));
}

const Object* arcTangent2(const Object* x, const Object* y, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeFloat(std::atan2(vm::toDouble(x), vm::toDouble(y)));
}

// Turns the fraction a / b into ticks, with one quarter worth 960. For 3 and 8: 3 * 4 = 12, 12 / 8
// = 1.5, 1.5 * 960 = 1440.
const Object* beatTicks(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser& e)
{
    const Int x = vm::toInt(a), y = vm::toInt(b);
    if (y == 0)
        return fail(e, dataflow::Error::divisionByZero);
    // Working in long double keeps the fraction until the end, where it is cut off: 1 and 7 give
    // about 548.57 and send 548. Multiplying first in integers could overflow for large operands.
    return f.makeInt(
        truncateToInt(static_cast<long double>(x) * 4.0L / static_cast<long double>(y) * 960.0L));
}

// ---- binary: comparison

template <typename Compare>
const Object* order(const Object* a, const Object* b, ObjectFactory& f, Compare compare)
{
    // Two integers are compared as integers because doubles can't tell 2^53 from 2^53 + 1. The
    // comparison passed in is instantiated for both types, so it must accept integers and doubles.
    if (bothInt(a, b))
        return f.makeBool(compare(intOf(a), intOf(b)));
    // With a NaN operand all four orderings give false, so greaterOrEqual is not simply the
    // negation of less.
    return f.makeBool(compare(vm::toDouble(a), vm::toDouble(b)));
}

const Object* less(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return order(a, b, f, [](auto x, auto y) { return x < y; });
}

const Object* lessOrEqual(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return order(a, b, f, [](auto x, auto y) { return x <= y; });
}

const Object* greater(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return order(a, b, f, [](auto x, auto y) { return x > y; });
}

const Object* greaterOrEqual(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return order(a, b, f, [](auto x, auto y) { return x >= y; });
}

// Null equals only null. Testing for it first keeps equals from being called on a null pointer and
// makes the answer independent of operand order.
bool valuesEqual(const Object* a, const Object* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->equals(b);
}

const Object* vectorEqual(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeBool(valuesEqual(a, b));
}

const Object* vectorNotEqual(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeBool(!valuesEqual(a, b));
}

// ---- binary: logic

const Object* logicAnd(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeBool(vm::toBool(a) && vm::toBool(b));
}

const Object* logicNand(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeBool(!(vm::toBool(a) && vm::toBool(b)));
}

const Object* logicOr(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeBool(vm::toBool(a) || vm::toBool(b));
}

const Object* logicNor(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeBool(!(vm::toBool(a) || vm::toBool(b)));
}

const Object* logicXor(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    // Both sides are converted to bool before they are compared. Comparing the raw values would
    // tell apart two different values that both count as true.
    return f.makeBool(vm::toBool(a) != vm::toBool(b));
}

const Object* logicXnor(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeBool(vm::toBool(a) == vm::toBool(b));
}

// ---- binary: bits

UInt bitsOf(const Object* v) noexcept
{
    return static_cast<UInt>(vm::toInt(v));
}

// Shifting a 64-bit value by 64 or more is undefined behaviour, so only the low six bits of the
// count are used: 65 shifts by 1, 64 by 0 and -1 by 63.
unsigned countOf(const Object* v) noexcept
{
    return static_cast<unsigned>(vm::toInt(v) & 63);
}

const Object* makeBits(ObjectFactory& f, UInt bits)
{
    return f.makeInt(static_cast<Int>(bits));
}

const Object* bitAnd(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return makeBits(f, bitsOf(a) & bitsOf(b));
}

const Object* bitOr(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return makeBits(f, bitsOf(a) | bitsOf(b));
}

const Object* bitXor(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return makeBits(f, bitsOf(a) ^ bitsOf(b));
}

// The complement of the OR, which is what this module has always sent.
const Object* bitXnor(const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    return makeBits(f, ~(bitsOf(a) | bitsOf(b)));
}

const Object* shiftLeft(const Object* x, const Object* n, ObjectFactory& f, ErrorRaiser&)
{
    return makeBits(f, bitsOf(x) << countOf(n));
}

const Object* shiftRightArithmetic(const Object* x, const Object* n, ObjectFactory& f, ErrorRaiser&)
{
    const Int v = vm::toInt(x);
    const unsigned s = countOf(n);
    // Copies the sign bit in without relying on the implementation's signed shift.
    const UInt shifted = static_cast<UInt>(v) >> s;
    // Sets the s highest bits when the value is negative. For -8 shifted by 1, the logical shift
    // clears the top bit, the fill sets it again and the result is -4.
    const UInt fill = (v < 0 && s != 0) ? ~(~UInt{0} >> s) : 0;
    return makeBits(f, shifted | fill);
}

const Object* shiftRightLogical(const Object* x, const Object* n, ObjectFactory& f, ErrorRaiser&)
{
    return makeBits(f, bitsOf(x) >> countOf(n));
}

const Object* rotateLeft(const Object* x, const Object* n, ObjectFactory& f, ErrorRaiser&)
{
    const UInt v = bitsOf(x);
    const unsigned s = countOf(n);
    // A count of 0 needs its own case, since 64 - s would then be a shift by 64, which is
    // undefined. Otherwise the bits pushed out at the top come back in at the bottom.
    return makeBits(f, s == 0 ? v : (v << s) | (v >> (64 - s)));
}

const Object* rotateRight(const Object* x, const Object* n, ObjectFactory& f, ErrorRaiser&)
{
    const UInt v = bitsOf(x);
    const unsigned s = countOf(n);
    // Mirrors rotateLeft, including the separate case for 0: rotating 1 right by 1 moves its only
    // bit to the top and gives lowestInt.
    return makeBits(f, s == 0 ? v : (v >> s) | (v << (64 - s)));
}

const Object* testBit(const Object* x, const Object* n, ObjectFactory& f, ErrorRaiser&)
{
    // Bit 0 is the lowest. For 5, binary 101, bit 2 gives true and bit 1 gives false.
    return f.makeBool(((bitsOf(x) >> countOf(n)) & 1) != 0);
}

// ---- unary

const Object* fraction(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    double whole = 0.0;
    // The fractional part keeps the sign of the operand, so -2.25 gives -0.25. The whole part is
    // stored only because modf demands a place for it.
    return f.makeFloat(std::modf(vm::toDouble(x), &whole));
}

const Object* absolute(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    if (isInt(x))
    {
        const Int v = intOf(x);
        // The lowest integer has no positive counterpart in 64 bits, so the wrapping negation
        // returns it unchanged and the result is still negative.
        return f.makeInt(v < 0 ? wrapSub(0, v) : v);
    }
    return f.makeFloat(std::fabs(vm::toDouble(x)));
}

const Object* unaryMinus(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    if (isInt(x))
        return f.makeInt(wrapSub(0, intOf(x)));
    return f.makeFloat(-vm::toDouble(x));
}

const Object* naturalLog(const Object* x, ObjectFactory& f, ErrorRaiser& e)
{
    const double v = vm::toDouble(x);
    // Zero and negative numbers are refused, while NaN fails the comparison and passes through to
    // a NaN result.
    if (v <= 0.0)
        return fail(e, dataflow::Error::outsideDomain);
    return f.makeFloat(std::log(v));
}

// Sends an integer for float operands as well. NaN and negative zero satisfy neither comparison
// and therefore give 0.
const Object* sign(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    if (isInt(x))
    {
        const Int v = intOf(x);
        return f.makeInt(v < 0 ? -1 : (v > 0 ? 1 : 0));
    }
    const double v = vm::toDouble(x);
    return f.makeInt(v < 0.0 ? -1 : (v > 0.0 ? 1 : 0));
}

// A float without a 64-bit integer (NaN, infinities, beyond the range) is an
// error on the operator rather than a throw, which would allocate on the audio thread.
const Object* roundHalfAway(const Object* x, ObjectFactory& f, ErrorRaiser& e)
{
    if (isInt(x))
        return x;

    std::int64_t rounded = 0;
    if (!vm::tryRoundToInt64(vm::toDouble(x), rounded))
        return fail(e, dataflow::Error::noExactInteger);
    return f.makeInt(rounded);
}

// Unlike roundHalfAway, this raises no error for a float beyond the integer range: truncateToInt
// turns NaN, infinities and oversized values into lowestInt. floorOf does the same. For -2.5 this
// sends -2 and floorOf sends -3.
const Object* ceiling(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    if (isInt(x))
        return x;
    return f.makeInt(truncateToInt(std::ceil(vm::toDouble(x))));
}

const Object* floorOf(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    if (isInt(x))
        return x;
    return f.makeInt(truncateToInt(std::floor(vm::toDouble(x))));
}

const Object* arcCosine(const Object* x, ObjectFactory& f, ErrorRaiser& e)
{
    const double v = vm::toDouble(x);
    // Written as two outside tests, so NaN is not rejected here and gives a NaN result. arcSine
    // has the same domain and the same behaviour.
    if (v < -1.0 || v > 1.0)
        return fail(e, dataflow::Error::outsideDomain);
    return f.makeFloat(std::acos(v));
}

const Object* arcSine(const Object* x, ObjectFactory& f, ErrorRaiser& e)
{
    const double v = vm::toDouble(x);
    if (v < -1.0 || v > 1.0)
        return fail(e, dataflow::Error::outsideDomain);
    return f.makeFloat(std::asin(v));
}

const Object* arcTangent(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeFloat(std::atan(vm::toDouble(x)));
}

const Object* sine(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeFloat(std::sin(vm::toDouble(x)));
}

const Object* cosine(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeFloat(std::cos(vm::toDouble(x)));
}

const Object* tangent(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeFloat(std::tan(vm::toDouble(x)));
}

const Object* exponential(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeFloat(std::exp(vm::toDouble(x)));
}

const Object* reciprocal(const Object* x, ObjectFactory& f, ErrorRaiser& e)
{
    // Raises an error for zero, where divide would send an infinity. Every other number gives a
    // float, integers included: 4 sends 0.25.
    if (vm::isZero(x))
        return fail(e, dataflow::Error::divisionByZero);
    return f.makeFloat(1.0 / vm::toDouble(x));
}

const Object* increment(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    // Stays an integer and wraps, so the highest integer goes to the lowest. decrement wraps the
    // other way.
    if (isInt(x))
        return f.makeInt(wrapAdd(intOf(x), 1));
    return f.makeFloat(vm::toDouble(x) + 1.0);
}

const Object* decrement(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    if (isInt(x))
        return f.makeInt(wrapSub(intOf(x), 1));
    return f.makeFloat(vm::toDouble(x) - 1.0);
}

const Object* toFloat(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    // A value that is already a float is passed on as the same object, which spares the factory an
    // allocation; toInteger does likewise for integers.
    if (x != nullptr && x->getTag() == vm::tagFloat)
        return x;
    return f.makeFloat(vm::toDouble(x));
}

const Object* bitNot(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    return makeBits(f, ~bitsOf(x));
}

const Object* logicNot(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeBool(!vm::toBool(x));
}

const Object* toInteger(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    if (isInt(x))
        return x;
    return f.makeInt(vm::toInt(x));
}

const Object* toString(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    // The text is built in the factory's pool and lives only until the end of this function, so
    // the string has to be made from it before returning.
    PoolString text(f.getPool());
    vm::toText(x, text);
    return f.makeString(text.c_str(), text.length());
}

const Object* toBoolean(const Object* x, ObjectFactory& f, ErrorRaiser&)
{
    return f.makeBool(vm::toBool(x));
}

// ---- ternary and quaternary

const Object* clamp(const Object* lo, const Object* hi, const Object* x, ObjectFactory& f, ErrorRaiser& e)
{
    static const char* const badBounds = "Lower value must be below the upper value.";

    if (isInt(lo) && isInt(hi) && isInt(x))
    {
        const Int low = intOf(lo), high = intOf(hi), v = intOf(x);
        // Equal bounds are refused as well as reversed ones, so 5 and 5 raise the error rather
        // than always sending 5.
        if (!(low < high))
        {
            e.raiseError(badBounds, 0);
            return nullptr;
        }
        return f.makeInt(v < low ? low : (v < high ? v : high));
    }

    const double low = vm::toDouble(lo), high = vm::toDouble(hi), v = vm::toDouble(x);
    // NaN bounds are let through although they can't be ordered. Every comparison with NaN is
    // false, so such a bound limits nothing: with a NaN lower bound and an upper bound of 10, 12
    // gives 10 and -3 stays -3. A NaN value is sent unchanged.
    if (high > low || std::isnan(low) || std::isnan(high))
        return f.makeFloat(low > v ? low : (v > high ? high : v));

    e.raiseError(badBounds, 0);
    return nullptr;
}

// An amount of 0 gives a and 1 gives b. The amount is not limited to that range, so 1.5 between 10
// and 20 runs past b to 25.
const Object* crossfade(const Object* x, const Object* a, const Object* b, ObjectFactory& f, ErrorRaiser&)
{
    const double amount = vm::toDouble(x);
    if (bothInt(a, b))
    {
        const long double difference = static_cast<long double>(wrapSub(intOf(b), intOf(a)));
        // Between two integers the result is an integer too, cut off toward zero: 10 and 20 at
        // 0.25 make 12.5 and send 12.
        return f.makeInt(truncateToInt(static_cast<long double>(intOf(a)) + amount * difference));
    }

    const double from = vm::toDouble(a), to = vm::toDouble(b);
    return f.makeFloat(from + amount * (to - from));
}

const Object* setBit(const Object* x, const Object* n, const Object* val, ObjectFactory& f, ErrorRaiser&)
{
    const UInt mask = UInt{1} << countOf(n);
    const UInt bits = bitsOf(x);
    // Changes the one bit under the mask and keeps the rest. For 5, setting bit 1 gives 7 and
    // clearing bit 0 gives 4.
    return makeBits(f, vm::toBool(val) ? (bits | mask) : (bits & ~mask));
}

const Object* quantize(const Object* lo, const Object* hi, const Object* step, const Object* x,
                       ObjectFactory& f, ErrorRaiser& e)
{
    const double interval = vm::toDouble(step);
    // An interval of 0 is accepted and passed on to snapToInterval; only negative ones are
    // refused.
    if (interval < 0.0)
    {
        e.raiseError("increment must be >= 0.", 0);
        return nullptr;
    }

    const double snapped = snapToInterval(vm::toDouble(x), vm::toDouble(lo), vm::toDouble(hi), interval);
    // The bounds alone decide the result type, so a float value or a float interval between
    // integer bounds still sends an integer.
    if (isInt(lo) && isInt(hi))
        return f.makeInt(truncateToInt(snapped));
    return f.makeFloat(snapped);
}

// ---- nullary

template <int value>
const Object* integerConstant(ObjectFactory& f)
{
    return f.makeInt(value);
}

// The index is a template argument so that each length is a plain function without parameters, the
// form nullaryRows stores.
template <int index>
const Object* noteLength(ObjectFactory& f)
{
    return f.makeInt(noteLengthTicks[index]);
}

const Object* pi(ObjectFactory& f)
{
    return f.makeFloat(3.141592653589793);
}

const Object* eulersNumber(ObjectFactory& f)
{
    return f.makeFloat(2.718281828459045);
}

const Object* goldenRatio(ObjectFactory& f)
{
    return f.makeFloat(1.618033988749895);
}

const Object* emptyArray(ObjectFactory& f)
{
    return f.makeArray(0);
}

const Object* emptyMap(ObjectFactory& f)
{
    return f.makeMap();
}

const Object* signal(ObjectFactory& f)
{
    return f.makeSignal();
}

const Object* undefinedValue(ObjectFactory& f)
{
    return f.makeUndefined();
}

const Object* trueValue(ObjectFactory& f)
{
    return f.makeBool(true);
}

const Object* falseValue(ObjectFactory& f)
{
    return f.makeBool(false);
}

// ---- array processors

const Object* emptyArrayError(ErrorRaiser& e)
{
    return fail(e, dataflow::Error::emptyArray);
}

const Object* reverse(const vm::ArrayObj& array, ObjectFactory& f, ErrorRaiser&, std::mt19937&)
{
    const int n = array.getCount();
    auto* result = f.makeArray(n);
    // Writes into a new array and leaves the incoming one untouched. With three elements, result 0
    // takes element 2 and result 2 takes element 0.
    for (int i = 0; i < n; ++i)
        result->set(i, array.get(n - 1 - i));
    return result;
}

// Unbiased draws in 0 .. bound - 1 from 32-bit outputs, rejecting the tail.
std::uint32_t drawBelow(std::mt19937& generator, std::uint32_t bound)
{
    // Splits the generator's range into bound equal blocks of this size. bound must be at least 1,
    // since 0 would divide by zero.
    const std::uint32_t scale = 0xffffffffu / bound;
    for (;;)
    {
        const std::uint32_t u = static_cast<std::uint32_t>(generator());
        // Accepts only outputs within the whole blocks, so every result has equally many outputs
        // behind it. For a bound of 3 the block size is 1431655765, three blocks end at
        // 4294967295, and only that single output is drawn again.
        if (static_cast<std::uint64_t>(u) < static_cast<std::uint64_t>(bound) * scale)
            return u / scale;
    }
}

const Object* shuffle(const vm::ArrayObj& array, ObjectFactory& f, ErrorRaiser&, std::mt19937& generator)
{
    const int n = array.getCount();
    auto* result = f.makeArray(n);
    // The elements are copied first and the swaps happen in the copy, so the incoming array is not
    // changed.
    for (int i = 0; i < n; ++i)
        result->set(i, array.get(i));

    // Works from the end: position i - 1 receives one of the first i elements and is not touched
    // again, which makes all orders equally likely given uniform draws. The last pass, with i at
    // 1, swaps an element with itself but still takes a draw, so dropping it would alter the
    // numbers the generator gives later.
    for (int i = n; i >= 1; --i)
    {
        const int j = static_cast<int>(drawBelow(generator, static_cast<std::uint32_t>(i)));
        const Object* held = result->get(j);
        result->set(j, result->get(i - 1));
        result->set(i - 1, held);
    }
    return result;
}

// Sends the element itself rather than an array of one, while tail sends an array. An empty array
// has neither and raises an error.
const Object* head(const vm::ArrayObj& array, ObjectFactory&, ErrorRaiser& e, std::mt19937&)
{
    if (array.getCount() == 0)
        return emptyArrayError(e);
    return array.get(0);
}

// Does no range check of its own: first + count must not exceed the array's length. tail and
// reverseTail ensure this by refusing empty arrays first, and with a single element they ask for a
// count of 0.
const Object* slice(const vm::ArrayObj& array, ObjectFactory& f, int first, int count)
{
    auto* result = f.makeArray(count);
    for (int i = 0; i < count; ++i)
        result->set(i, array.get(first + i));
    return result;
}

const Object* tail(const vm::ArrayObj& array, ObjectFactory& f, ErrorRaiser& e, std::mt19937&)
{
    if (array.getCount() == 0)
        return emptyArrayError(e);
    return slice(array, f, 1, array.getCount() - 1);
}

const Object* reverseHead(const vm::ArrayObj& array, ObjectFactory&, ErrorRaiser& e, std::mt19937&)
{
    if (array.getCount() == 0)
        return emptyArrayError(e);
    return array.get(array.getCount() - 1);
}

const Object* reverseTail(const vm::ArrayObj& array, ObjectFactory& f, ErrorRaiser& e, std::mt19937&)
{
    if (array.getCount() == 0)
        return emptyArrayError(e);
    return slice(array, f, 0, array.getCount() - 1);
}

const Object* which(const vm::ArrayObj& array, ObjectFactory& f, ErrorRaiser&, std::mt19937&)
{
    // Counts before it allocates, because the result array gets its exact length when it is made.
    // Both passes must apply the same test, or the second would write too many or too few entries.
    int count = 0;
    for (int i = 0; i < array.getCount(); ++i)
        if (vm::toBool(array.get(i)))
            ++count;

    auto* result = f.makeArray(count);
    // Stores the positions of the true elements, not the elements: if those at 1 and 3 count as
    // true, the result is [1, 3]. With no true element the result is empty and no error is raised.
    for (int i = 0, n = 0; i < array.getCount(); ++i)
        if (vm::toBool(array.get(i)))
            result->set(n++, f.makeInt(i));
    return result;
}

// ---- inlet types and names

template <std::unique_ptr<vm::TypeMatcher> (*element)()>
std::unique_ptr<vm::TypeMatcher> scalarOrArray()
{
    return vm::makeOrMatcher(vm::makeArrayMatcher(false, element()), element());
}

// Short names for the inlet matchers, to keep the tables readable. The first four accept either
// one value of their kind or an array of such values; the last accepts anything and so needs no
// array form. Each is a plain function pointer, and a matcher is made only when the function is
// called.
constexpr MatcherMaker N = scalarOrArray<vm::makeNumberMatcher>;
constexpr MatcherMaker I = scalarOrArray<vm::makeIntegerMatcher>;
constexpr MatcherMaker F = scalarOrArray<vm::makeFloatMatcher>;
constexpr MatcherMaker B = scalarOrArray<vm::makeAutoBooleanMatcher>;
constexpr MatcherMaker A = vm::makeAnyMatcher;

// Names are functions rather than strings so that the tables hold only pointers and no
// juce::String has to be built at program start.
juce::String nameA()
{
    return "a";
}
juce::String nameB()
{
    return "b";
}
juce::String nameX()
{
    return "x";
}
juce::String nameY()
{
    return "y";
}
juce::String nameAmount()
{
    return "amount";
}
juce::String nameNth()
{
    return "nth";
}
juce::String nameMinimum()
{
    return "minimum";
}
juce::String nameMaximum()
{
    return "maximum";
}
juce::String nameVal()
{
    return "val";
}
juce::String nameInterval()
{
    return "interval";
}
juce::String unnamed()
{
    return {};
}

// ---- binding tables

template <typename Descriptor>
struct Row
{
    int type;
    Descriptor descriptor;
};

// A linear search in which the first matching row wins, so a type id listed twice would hide its
// later row. The pointer returned refers to a constant with static lifetime and stays valid after
// the call.
template <typename Descriptor, std::size_t size>
const Descriptor* find(const Row<Descriptor> (&rows)[size], int type) noexcept
{
    for (auto& row : rows)
        if (row.type == type)
            return &row.descriptor;
    return nullptr;
}

// The kernel defaults to none, so a row must name one explicitly to have its numbers computed
// inline instead of through its function.
constexpr BinaryDescriptor binary(decltype(BinaryDescriptor::operation) op, MatcherMaker ta, MatcherMaker tb,
                                  NameFunction na, NameFunction nb, Arithmetic kernel = Arithmetic::none)
{
    return {op, {ta, tb}, {na, nb}, unnamed, kernel};
}

const Row<NullaryDescriptor> nullaryRows[] = {
    {45, {integerConstant<-1>, unnamed}},
    {141, {integerConstant<0>, unnamed}},
    {142, {integerConstant<1>, unnamed}},
    {106, {pi, unnamed}},
    {143, {eulersNumber, unnamed}},
    {144, {goldenRatio, unnamed}},
    {171, {emptyArray, unnamed}},
    {241, {emptyMap, unnamed}},
    {177, {signal, unnamed}},
    {213, {undefinedValue, unnamed}},
    {224, {trueValue, unnamed}},
    {225, {falseValue, unnamed}},
    {266, {noteLength<0>, unnamed}},
    {267, {noteLength<1>, unnamed}},
    {268, {noteLength<2>, unnamed}},
    {269, {noteLength<3>, unnamed}},
    {270, {noteLength<4>, unnamed}},
    {271, {noteLength<5>, unnamed}},
    {272, {noteLength<6>, unnamed}},
    {273, {noteLength<7>, unnamed}},
    {274, {noteLength<8>, unnamed}},
    {275, {noteLength<9>, unnamed}},
    {276, {noteLength<10>, unnamed}},
    {277, {noteLength<11>, unnamed}},
    {278, {noteLength<12>, unnamed}},
    {279, {noteLength<13>, unnamed}},
    {280, {noteLength<14>, unnamed}},
    {281, {noteLength<15>, unnamed}},
    {282, {noteLength<16>, unnamed}},
    {283, {noteLength<17>, unnamed}},
    {284, {noteLength<18>, unnamed}},
    {285, {noteLength<19>, unnamed}},
};

// The matcher limits what an inlet takes: numbers for the mathematics, integers for bitNot,
// booleans for logicNot and anything for the three conversions that follow it. Row order does not
// matter to the search.
const Row<UnaryDescriptor> unaryRows[] = {
    {20, {fraction, N, nameX, unnamed}},     {31, {absolute, N, nameX, unnamed}},
    {37, {unaryMinus, N, nameX, unnamed}},   {39, {naturalLog, N, nameX, unnamed}},
    {44, {sign, N, nameX, unnamed}},         {98, {roundHalfAway, N, nameX, unnamed}},
    {100, {ceiling, N, nameX, unnamed}},     {101, {floorOf, N, nameX, unnamed}},
    {108, {arcCosine, N, nameX, unnamed}},   {109, {arcSine, N, nameX, unnamed}},
    {110, {arcTangent, N, nameX, unnamed}},  {111, {sine, N, nameX, unnamed}},
    {112, {cosine, N, nameX, unnamed}},      {113, {tangent, N, nameX, unnamed}},
    {127, {exponential, N, nameX, unnamed}}, {128, {reciprocal, N, nameX, unnamed}},
    {139, {increment, N, nameX, unnamed}},   {140, {decrement, N, nameX, unnamed}},
    {174, {toFloat, N, nameX, unnamed}},     {190, {bitNot, I, nameX, unnamed}},
    {47, {logicNot, B, nameX, unnamed}},     {32, {toInteger, A, nameX, unnamed}},
    {209, {toString, A, nameX, unnamed}},    {210, {toBoolean, A, nameX, unnamed}},
};

// In a row that names a kernel, the function and the kernel must be the same operation. Operators
// compute numbers with the kernel and hand everything else to the function, so a mismatch would
// make results depend on the operand types.
const Row<BinaryDescriptor> binaryRows[] = {
    {21, binary(arithmetic<kernels::Add>, N, N, nameA, nameB, Arithmetic::add)},
    {23, binary(arithmetic<kernels::Subtract>, N, N, nameA, nameB, Arithmetic::subtract)},
    {24, binary(arithmetic<kernels::Multiply>, N, N, nameA, nameB, Arithmetic::multiply)},
    {25, binary(divide, N, N, nameA, nameB)},
    {26, binary(arithmetic<kernels::Minimum>, N, N, nameA, nameB, Arithmetic::minimum)},
    {27, binary(arithmetic<kernels::Maximum>, N, N, nameA, nameB, Arithmetic::maximum)},
    {28, binary(remainder, N, N, nameA, nameB)},
    {36, binary(logarithm, N, N, nameA, nameB)},
    {94, binary(power, N, N, nameA, nameB)},
    {121, binary(less, N, N, nameA, nameB)},
    {122, binary(lessOrEqual, N, N, nameA, nameB)},
    {125, binary(greater, N, N, nameA, nameB)},
    {126, binary(greaterOrEqual, N, N, nameA, nameB)},
    {222, binary(modulo, N, N, nameA, nameB)},
    {48, binary(beatTicks, I, I, nameA, nameB)},
    {107, binary(floorDivision, I, I, nameA, nameB)},
    {187, binary(bitAnd, I, I, nameA, nameB)},
    {188, binary(bitOr, I, I, nameA, nameB)},
    {189, binary(bitXor, I, I, nameA, nameB)},
    {223, binary(bitXnor, I, I, nameA, nameB)},
    {115, binary(logicAnd, B, B, nameA, nameB)},
    {116, binary(logicNand, B, B, nameA, nameB)},
    {117, binary(logicOr, B, B, nameA, nameB)},
    {118, binary(logicNor, B, B, nameA, nameB)},
    {119, binary(logicXor, B, B, nameA, nameB)},
    {120, binary(logicXnor, B, B, nameA, nameB)},
    {123, binary(vectorEqual, A, A, nameA, nameB)},
    {124, binary(vectorNotEqual, A, A, nameA, nameB)},
    {148, binary(arcTangent2, N, N, nameX, nameY)},
    {191, binary(shiftLeft, I, I, nameX, nameAmount)},
    {192, binary(shiftRightArithmetic, I, I, nameX, nameAmount)},
    {195, binary(rotateLeft, I, I, nameX, nameAmount)},
    {196, binary(rotateRight, I, I, nameX, nameAmount)},
    {211, binary(shiftRightLogical, I, I, nameX, nameAmount)},
    {194, binary(testBit, I, I, nameX, nameNth)},
};

// Matchers and names stand in the order of the function's parameters, which is also the inlet
// order. Swapping two parameters requires swapping both lists here.
const Row<TernaryDescriptor> ternaryRows[] = {
    {33, {clamp, {N, N, N}, {nameMinimum, nameMaximum, nameX}, unnamed}},
    {34, {crossfade, {F, N, N}, {nameX, nameA, nameB}, unnamed}},
    {193, {setBit, {I, I, I}, {nameX, nameNth, nameVal}, unnamed}},
};

const Row<QuaternaryDescriptor> quaternaryRows[] = {
    {159, {quantize, {N, N, N, N}, {nameMinimum, nameMaximum, nameInterval, nameX}, unnamed}},
};

const Row<ArrayFunction> arrayRows[] = {
    {172, reverse},     {173, shuffle},     {258, head},  {259, tail},
    {289, reverseHead}, {290, reverseTail}, {314, which},
};

// These counts stop the build when a row is lost or added by accident; a deliberate change to a
// table has to update its number as well.
static_assert(sizeof(nullaryRows) / sizeof(nullaryRows[0]) == 32, "32 constants");
static_assert(sizeof(unaryRows) / sizeof(unaryRows[0]) == 24, "24 unary types");
static_assert(sizeof(binaryRows) / sizeof(binaryRows[0]) == 35, "35 binary types");

} // namespace

// Like the four descriptor lookups after it, this returns null for an id its own table lacks,
// which getGenericClass uses as its membership test.
const NullaryDescriptor* findNullaryDescriptor(int type) noexcept
{
    return find(nullaryRows, type);
}

const UnaryDescriptor* findUnaryDescriptor(int type) noexcept
{
    return find(unaryRows, type);
}

const BinaryDescriptor* findBinaryDescriptor(int type) noexcept
{
    return find(binaryRows, type);
}

const TernaryDescriptor* findTernaryDescriptor(int type) noexcept
{
    return find(ternaryRows, type);
}

const QuaternaryDescriptor* findQuaternaryDescriptor(int type) noexcept
{
    return find(quaternaryRows, type);
}

ArrayFunction findArrayFunction(int type) noexcept
{
    auto* function = find(arrayRows, type);
    // The search yields a pointer to the table's entry, itself a function pointer, so it is
    // dereferenced only after the null check.
    return function != nullptr ? *function : nullptr;
}

// Three outcomes share one int: 1 for equality, 0 for inequality and -1 for any other type. Test
// for >= 0, because 0 is a valid flag. The first two are the values that ComparisonOp takes as its
// equality flag.
int findComparisonFlag(int type) noexcept
{
    return type == operators::types::scalarEqual ? 1 : (type == operators::types::scalarNotEqual ? 0 : -1);
}

// Asks each lookup in turn and stops at the first that knows the id, so an id must appear in one
// table only; otherwise the earlier class would win. An id unknown to all of them gives none.
GenericClass getGenericClass(int type) noexcept
{
    if (findNullaryDescriptor(type) != nullptr)
        return GenericClass::nullary;
    if (findUnaryDescriptor(type) != nullptr)
        return GenericClass::unary;
    if (findBinaryDescriptor(type) != nullptr)
        return GenericClass::binary;
    if (findTernaryDescriptor(type) != nullptr)
        return GenericClass::ternary;
    if (findQuaternaryDescriptor(type) != nullptr)
        return GenericClass::quaternary;
    if (findArrayFunction(type) != nullptr)
        return GenericClass::arrayProcessor;
    if (findComparisonFlag(type) >= 0)
        return GenericClass::comparison;
    return GenericClass::none;
}

} // namespace module
