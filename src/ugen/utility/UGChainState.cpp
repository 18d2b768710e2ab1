#include "ugen/utility/UGChainState.h"

#include "ugen/engine/Chain.h"

UGChainState::UGChainState()
{
    numInputs = 0;
    numOutputs = 2;
    reusesPreparation = true;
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
    outputs.markConstant(0);
    outputs.markConstant(1);
    return true;
}

void UGChainState::render(int)
{
    *indexOut++ = chainIndexValue;
    // Read here rather than in prepare, which the engine skips while nothing about the unit changed:
    // a voice's tag is set by the events dispatched before the chunk, never between prepare and render.
    *tagOut++ = static_cast<float>(chain->getVoiceTag());
}
