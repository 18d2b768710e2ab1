/*
 * Compares two signals sample by sample and writes 1 or 0 for the outcome. handleEvent() only
 * stores the mode or the constant; prepare() turns the mode and the connection of the second input
 * into a pointer to one compare() instantiation, and render() calls through it, so prepare() has
 * to run before the first render(). The inner loops then carry no test of the mode. The cursors
 * move on with each call, so the next one carries on where the last stopped.
 */
#include "ugen/arithmetic/UGCompare.h"

#include "ugen/engine/StrideDispatch.h"

#include <cmath>

UGCompare::UGCompare()
{
    numInputs = 2;
    numOutputs = 1;
    reusesPreparation = true;
}

std::unique_ptr<Module> UGCompare::create()
{
    return std::make_unique<UGCompare>();
}

void UGCompare::declarePorts()
{
    inputs.bind(0, &in0);
    inputs.bind(1, &in1);
    outputs.bind(0, &out);
}

// A new constant is read by the next compare() call, while a new mode waits for the next
// prepare(), which picks the variant.
void UGCompare::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::compareMode)
        mode = event.getInt();
    else if (event.getType() == UgEvent::setConstant)
        c = event.getFloat();
}

namespace
{
/** The relation of one mode, inline so that the block loops over it vectorise. */
template <int Mode>
inline bool relation(float a, float b) noexcept
{
    // Negating the equality test, rather than writing > 1e-6, lets a NaN difference count as not
    // equal. 0.5 and 0.5000005 differ by about 5e-7 and so count as equal; from 16 up,
    // neighbouring floats lie at least 1.9e-6 apart, so only identical values do.
    if constexpr (Mode == UGCompare::notEqual)
        return !(std::abs(a - b) <= 1.0e-6f);
    else if constexpr (Mode == UGCompare::less)
        return a < b;
    else if constexpr (Mode == UGCompare::greater)
        return a > b;
    else if constexpr (Mode == UGCompare::lessOrEqual)
        return a <= b;
    else if constexpr (Mode == UGCompare::greaterOrEqual)
        return a >= b;
    else
        return std::abs(a - b) <= 1.0e-6f;
}
} // namespace

bool UGCompare::holds(int m, float a, float b) noexcept
{
    switch (m)
    {
    case notEqual:
        return relation<notEqual>(a, b);
    case less:
        return relation<less>(a, b);
    case greater:
        return relation<greater>(a, b);
    case lessOrEqual:
        return relation<lessOrEqual>(a, b);
    case greaterOrEqual:
        return relation<greaterOrEqual>(a, b);
    default:
        return relation<equal>(a, b);
    }
}

template <int Mode, bool WithConstant>
void UGCompare::compare(int n) noexcept
{
    // Cursors and the constant in locals, the strides known at compile time: a loop that vectorises.
    const float* a = in0;
    const float* b = in1;
    const float k = c;
    float* y = out;

    ugen::withStrides(stride0, stride1,
                      [&](auto sa, auto sb)
                      {
                          // With the constant in use in1 is never read, so it is left out of this
                          // test.
                          const bool apart = ugen::readsApart(y, n, a, sa) &&
                                             (WithConstant || ugen::readsApart(y, n, b, sb));
                          ugen::writeBlock(y, n, apart,
                                           [&](int i) {
                                               return relation<Mode>(a[i * sa], WithConstant ? k : b[i * sb])
                                                          ? 1.0f
                                                          : 0.0f;
                                           });
                      });

    // A constant input has stride 0 and its cursor stays put, while the output moves by n, which
    // is 1 for a constant chunk.
    in0 = a + n * stride0;
    in1 = b + n * stride1;
    out = y + n;
}

bool UGCompare::prepare()
{
    const auto& a = inputs[0];
    const auto& b = inputs[1];

    if (a.constant && b.constant)
        outputs.markConstant(0);

    if (a.audioRate || b.audioRate)
        outputs.markAudioRate(0);

    stride0 = a.constant ? 0 : 1;
    stride1 = b.constant ? 0 : 1;

    const bool withConstant = !inputs.isConnected(1);
    // A mode such as -1 or 9 becomes equal before it indexes the table, whose rows must follow the
    // enum's values.
    const int m = mode >= equal && mode <= greaterOrEqual ? mode : equal;

    // A constant chunk is one sample: the same loops run with n = 1.
    static constexpr Variant table[greaterOrEqual + 1][2] = {
        {&UGCompare::compare<equal, false>, &UGCompare::compare<equal, true>},
        {&UGCompare::compare<notEqual, false>, &UGCompare::compare<notEqual, true>},
        {&UGCompare::compare<less, false>, &UGCompare::compare<less, true>},
        {&UGCompare::compare<greater, false>, &UGCompare::compare<greater, true>},
        {&UGCompare::compare<lessOrEqual, false>, &UGCompare::compare<lessOrEqual, true>},
        {&UGCompare::compare<greaterOrEqual, false>, &UGCompare::compare<greaterOrEqual, true>},
    };

    variant = table[m][withConstant ? 1 : 0];
    return true;
}

void UGCompare::render(int n)
{
    (this->*variant)(outputs[0].constant ? 1 : n);
}
