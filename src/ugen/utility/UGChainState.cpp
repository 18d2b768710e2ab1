#include "ugen/utility/UGChainState.h"

#include "ugen/engine/Chain.h"

UGChainState::UGChainState()
{
    numInputs = 0;
    numOutputs = 2;
}

std::unique_ptr<Module> UGChainState::create()
{
    return std::make_unique<UGChainState>();
}

void UGChainState::declarePorts()
{
    outputs.bind(0, &indexOut);
    outputs.bind(1, &tagOut);
    chainIndexValue = static_cast<float>(chainIndex);
}

bool UGChainState::prepare()
{
    voiceTagValue = static_cast<float>(chain->getVoiceTag());
    outputs.markConstant(0);
    outputs.markConstant(1);
    return true;
}

void UGChainState::render(int)
{
    *indexOut++ = chainIndexValue;
    *tagOut++ = voiceTagValue;
}
