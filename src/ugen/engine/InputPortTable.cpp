/*
 * Resolves the inputs of a module to the outputs they read. connect only stores an address;
 * chooseBinders later turns it into a binder and a pointer to the source's port record, which
 * resolve uses each chunk to place the unit's cursor. A changed address, order or activation
 * therefore takes effect only after markDirty.
 */
#include "ugen/engine/InputPortTable.h"

#include "ugen/engine/Chain.h"
#include "ugen/engine/Module.h"
#include "ugen/engine/UgEngineImpl.h"

#include <new>

bool InputPortTable::init(UgEngine::Impl* e, int numInputs)
{
    engine = e;
    silence = engine->getSilence();

    if (numInputs <= 0)
        return true;

    ports.reset(new (std::nothrow) InputPort[static_cast<std::size_t>(numInputs)]);
    byBinder.reset(new (std::nothrow) int[static_cast<std::size_t>(numInputs)]);

    if (ports == nullptr || byBinder == nullptr)
        return false;

    // count stays 0 until both arrays exist, so after a failed allocation connect and getSource
    // reject every index.
    count = numInputs;

    for (int i = 0; i < count; ++i)
        byBinder[i] = i;

    return true;
}

void InputPortTable::connect(int input, int sourceChain, int sourceModule, int sourcePort) noexcept
{
    if (input < 0 || input >= count)
        return;

    auto& p = ports[input];
    p.sourceChain = sourceChain;
    p.sourceModule = sourceModule;
    p.sourcePort = sourcePort;
}

bool InputPortTable::getSource(int input, int& chain, int& module, int& port) const noexcept
{
    if (input < 0 || input >= count)
        return false;

    chain = ports[input].sourceChain;
    module = ports[input].sourceModule;
    port = ports[input].sourcePort;
    return true;
}

void InputPortTable::bind(int input, const float** cursorSlot) noexcept
{
    ports[input].cursorSlot = cursorSlot;
    *cursorSlot = engine->getSilence();
}

void InputPortTable::chooseBinders(bool feedbackAllowed, int orderIndex, int chainIndex) noexcept
{
    numBound = 0;

    for (int i = 0; i < count; ++i)
    {
        auto& p = ports[i];
        chooseBinder(p, feedbackAllowed, orderIndex, chainIndex);

        if (p.binder != InputPort::Binder::unconnected)
        {
            byBinder[numBound++] = i;
        }
        else
        {
            // Set here once: nothing but a new choice of binder changes them.
            p.silent = p.constant = true;
            p.audioRate = false;
        }
    }

    // Completes the partition: with inputs 0 and 2 bound and 1 unconnected, byBinder becomes 0, 2,
    // 1 and numBound is 2. resolve then only has to put the tail back on silence.
    for (int i = 0, k = numBound; i < count; ++i)
        if (ports[i].binder == InputPort::Binder::unconnected)
            byBinder[k++] = i;

    dirty = false;
}

void InputPortTable::chooseBinder(InputPort& p, bool feedbackAllowed, int orderIndex, int chainIndex) noexcept
{
    p.binder = InputPort::Binder::unconnected;
    p.resolvedModule = nullptr;
    p.resolvedPort = nullptr;

    if (p.sourceChain == -999)
        return;

    auto* chain = engine->getChain(p.sourceChain);

    if (chain == nullptr)
        return;

    if (!chain->isActive())
    {
        p.resolvedChain = nullptr;
        return;
    }

    p.resolvedChain = chain;
    auto* source = chain->findModule(p.sourceModule);

    if (source == nullptr || p.sourcePort < 0 || p.sourcePort >= source->getNumOutputs())
        return;

    p.resolvedModule = source;
    p.resolvedPort = &source->getOutputPortForBinding(p.sourcePort);

    // Within a chain, a source at or after the reader's position has not rendered when the reader
    // runs. A reader at position 3 gets the feedback binder for a source at 3 (itself) or 5, and
    // the source binder for one at 1.
    if (feedbackAllowed && source->getOrderIndex() >= orderIndex && source->getChainIndex() == chainIndex)
        p.binder = InputPort::Binder::feedback;
    else
        p.binder = InputPort::Binder::source;
}

void InputPortTable::refreshFeedback(int orderIndex, int chainIndex) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& p = ports[i];
        // Null for an input that has no usable source, whose cursor then stays on silence.
        auto* source = p.resolvedModule;

        if (source != nullptr && source->getOrderIndex() >= orderIndex &&
            source->getChainIndex() == chainIndex)
            *p.cursorSlot = source->getOutputBuffer(p.sourcePort);
    }
}
