#include "ugen/utility/UGBuffer.h"

#include "ugen/arithmetic/LaneSelect.h"
#include "ugen/engine/UgEngineImpl.h"

UGBuffer::UGBuffer()
{
    numInputs = 0;
    numOutputs = 1;
}

std::unique_ptr<Module> UGBuffer::create()
{
    return std::make_unique<UGBuffer>();
}

void UGBuffer::declarePorts()
{
    outputs.bind(0, &out);
}

void UGBuffer::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::checkSilence)
        checkSilence = event.getBool();
}

bool UGBuffer::prepare()
{
    if (!checkSilence)
        return true;

    const auto* buffer = getOutputBuffer(0);
    const int n = engine->getChunkLength();

    // Whole groups of 16 tested at once through their bits (a loop the compiler vectorises), the scan
    // left after the first group holding a sample other than 0 (a NaN counts as one).
    constexpr int group = 16;
    int i = 0;

    for (; i + group <= n; i += group)
    {
        std::uint32_t sound = 0;

        for (int k = 0; k < group; ++k)
            sound |= ugen::nonZeroBits(buffer[i + k]);

        if (sound != 0)
            return true;
    }

    for (; i < n; ++i)
        if (!(buffer[i] == 0.0f))
            return true;

    outputs.markSilent(0);
    return true;
}
