#include "ugen/arithmetic/UGCompare.h"

#include <cmath>

UGCompare::UGCompare()
{
    numInputs = 2;
    numOutputs = 1;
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

void UGCompare::handleEvent(const UgEvent& event)
{
    if (event.getType() == 21)
        mode = event.getInt();
    else if (event.getType() == UgEvent::setConstant)
        c = event.getFloat();
}

bool UGCompare::holds(int m, float a, float b) noexcept
{
    switch (m)
    {
    case 1:
        return !(std::abs(a - b) <= 1.0e-6f);
    case 2:
        return a < b;
    case 3:
        return a > b;
    case 4:
        return a <= b;
    case 5:
        return a >= b;
    default:
        return std::abs(a - b) <= 1.0e-6f;
    }
}

template <int Mode, bool WithConstant>
void UGCompare::compare(int n) noexcept
{
    for (int i = 0; i < n; ++i, in0 += stride0, in1 += stride1)
        *out++ = holds(Mode, *in0, WithConstant ? c : *in1) ? 1.0f : 0.0f;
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
    const int m = mode >= 0 && mode <= 5 ? mode : 0;

    // A constant chunk is one sample: the same loops run with n = 1.
    static constexpr Variant table[6][2] = {
        {&UGCompare::compare<0, false>, &UGCompare::compare<0, true>},
        {&UGCompare::compare<1, false>, &UGCompare::compare<1, true>},
        {&UGCompare::compare<2, false>, &UGCompare::compare<2, true>},
        {&UGCompare::compare<3, false>, &UGCompare::compare<3, true>},
        {&UGCompare::compare<4, false>, &UGCompare::compare<4, true>},
        {&UGCompare::compare<5, false>, &UGCompare::compare<5, true>},
    };

    variant = table[m][withConstant ? 1 : 0];
    return true;
}

void UGCompare::render(int n)
{
    (this->*variant)(outputs[0].constant ? 1 : n);
}
