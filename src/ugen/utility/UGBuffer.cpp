#include "ugen/utility/UGBuffer.h"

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

    for (int i = 0; i < n; ++i)
        if (!(buffer[i] == 0.0f))
            return true;

    outputs.markSilent(0);
    return true;
}
