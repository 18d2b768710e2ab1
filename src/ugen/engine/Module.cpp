/*
 * Attaches a module to its chain and keeps track of whether anything reads it. markReachable walks
 * up the inputs, across chains where needed, and sets active; updateActivation then compares
 * active with the state after the previous pass and acts only on a difference.
 */
#include "ugen/engine/Module.h"

#include "ugen/engine/Chain.h"
#include "ugen/engine/UgEngineImpl.h"

bool Module::attach(UgEngine::Impl* e, Chain* c, int index, int moduleId)
{
    engine = e;
    chainIndex = index;
    id = moduleId;

    // A module without its buffers would write through null cursors: refuse it.
    const bool outputsReady = outputs.init(id, numOutputs, engine);
    const bool inputsReady = inputs.init(engine, numInputs);

    chain = c;
    outputChain = engine->getChain(-1);
    inputChain = engine->getChain(-2);

    if (!outputsReady || !inputsReady)
        return false;

    // Comes last because binding writes into the port records that both init calls have just set
    // up.
    declarePorts();
    return true;
}

void Module::connectInput(int input, int sourceChain, int sourceModule, int sourcePort) noexcept
{
    // prepare may depend on which inputs are connected, so the kept result is dropped even if the
    // buffers read stay the same.
    preparationValid = false;
    inputs.connect(input, sourceChain, sourceModule, sourcePort);
}

bool Module::getInputSource(int input, int& c, int& module, int& port) const noexcept
{
    return inputs.getSource(input, c, module, port);
}

float* Module::getHeldValueBuffer(int port) noexcept
{
    auto& p = outputs[port];
    // This slot is also the last sample of a full chunk, so whatever was rendered there is
    // overwritten.
    p.buffer[OutputPortTable::bufferSize - 1] = p.lastValue;
    return p.buffer + OutputPortTable::bufferSize - 1;
}

void Module::skipOutputs() noexcept
{
    for (int i = 0; i < numOutputs; ++i)
        if (outputs[i].cursorSlot != nullptr)
            outputs.skip(i);
}

void Module::clearReachable() noexcept
{
    if (active)
    {
        active = false;
        chain->markOrderDirty();
    }
}

void Module::markReachable() noexcept
{
    // Set before the recursion: the source->active test below then stops the walk when a loop
    // leads back here.
    active = true;
    chain->markOrderDirty();

    for (int i = 0; i < inputs.size(); ++i)
    {
        const auto& in = inputs[i];

        if (in.sourceChain == -999 || in.sourceModule == 0)
            continue;

        Chain* sourceChain = nullptr;

        if (in.sourceChain == chainIndex)
            sourceChain = chain;
        else if (in.sourceChain == -2)
            sourceChain = inputChain;
        else if (in.sourceChain == -1)
            sourceChain = outputChain;
        else
            sourceChain = engine->getChain(in.sourceChain);

        if (sourceChain == nullptr)
            continue;

        auto* source = sourceChain->findModule(in.sourceModule);

        if (source == nullptr || source->active)
            continue;

        sourceChain->markOrderDirty();
        source->markReachable();
    }
}

void Module::updateActivation() noexcept
{
    if (active != wasActive)
    {
        if (active)
        {
            // The binders may date from before the module was switched off, so they are chosen
            // again.
            invalidateInputs();
        }
        else
        {
            preparationValid = false;
            reset();
            release();
        }
    }

    wasActive = active;
}
