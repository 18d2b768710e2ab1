/*
 * Owns the input, output and voice chains, the factories that fill them, the pool of output
 * buffers, the host mappings and the transport. A module comes from its type's factory, is
 * attached, handed to its chain and noted in the call lists it asks for; chains linked to a voice
 * chain receive the same modules, connections and parameters. Edits to the structure do not sort
 * anything here: they set graphDirty or mark a chain's order dirty. The call lists hold plain
 * pointers, so their entries must go before the modules do.
 */
#include "ugen/engine/UgEngineImpl.h"

#include "foundation/memory/SampleBuffers.h"
#include "ugen/engine/Module.h"
#include "ugen/engine/UnitGeneratorLibrary.h"
#include "ugen/engine/VoiceManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace
{
// Returns null when the allocation fails: the constructor turns that into bad_alloc,
// acquireOutputBuffer passes it on to OutputPortTable::init, which then returns false.
float* allocateZeroedBuffer(int samples)
{
    auto* buffer = audio::allocateAligned(samples * static_cast<int>(sizeof(float)));

    if (buffer != nullptr)
        std::memset(buffer, 0, sizeof(float) * static_cast<std::size_t>(samples));

    return buffer;
}
} // namespace

UgEngine::Impl::Impl()
{
    inputChain = std::make_unique<Chain>(-2, this);
    outputChain = std::make_unique<Chain>(-1, this);
    pending.reserve(pendingCapacity);
    sortScratch.reserve(pendingCapacity);
    blockCalls.reserve(Chain::maxModules);
    sampleRateCalls.reserve(Chain::maxModules);
    alwaysRendered.reserve(Chain::maxModules);

    inputChain->setActive(true);
    outputChain->setActive(true);

    silence = allocateZeroedBuffer(chunkSize);

    if (silence == nullptr)
        throw std::bad_alloc();

    graphDirty = true;
    registerUnitGeneratorLibrary(*this);
}

UgEngine::Impl::~Impl()
{
    // The order matters. The lists point at modules, so they are emptied first; the chains go
    // before the buffers because a destroyed OutputPortTable calls releaseOutputBuffer, which
    // needs sharedBuffers intact. Left to the implicit member destruction, the chains would go
    // only after the loop below had freed the buffers.
    blockCalls.clear();
    sampleRateCalls.clear();
    alwaysRendered.clear();
    factories.clear();
    voiceChains.clear();
    outputChain.reset();
    inputChain.reset();

    for (auto& entry : sharedBuffers)
        audio::freeAligned(entry.buffer);

    audio::freeAligned(silence);
}

//==============================================================================
void UgEngine::Impl::registerModuleType(int typeId, ModuleFactory factory)
{
    // An empty factory is dropped, so addModuleToChain can call whatever it finds in the map.
    if (factory)
        factories.emplace(typeId, std::move(factory));
}

std::vector<int> UgEngine::Impl::getRegisteredTypes() const
{
    std::vector<int> types;
    types.reserve(factories.size());

    for (const auto& [type, factory] : factories)
        types.push_back(type);

    return types;
}

Chain* UgEngine::Impl::getChain(int index) const noexcept
{
    if (index == -2)
        return inputChain.get();

    if (index == -1)
        return outputChain.get();

    if (index >= 0 && index < getNumVoiceChains())
        return voiceChains[static_cast<std::size_t>(index)].get();

    return nullptr;
}

bool UgEngine::Impl::canCreateIn(int chain, int moduleId) const noexcept
{
    auto* c = getChain(chain);

    if (c == nullptr || !c->canAdd(moduleId))
        return false;

    // The linked chains are checked up front so that a taken id in one of them stops the creation
    // before any chain has changed. A link to a chain that does not exist also refuses it.
    if (chain >= 0)
        for (auto linked : c->getLinkedChains())
            if (auto* l = getChain(linked); l == nullptr || !l->canAdd(moduleId))
                return false;

    return true;
}

int UgEngine::Impl::findFreeId(int chain) const noexcept
{
    // Taken from the top so that automatic ids stay clear of the low, fixed ids callers
    // choose; id 0 is never handed out because it cannot be reached through a connection.
    for (int id = Chain::maxModules - 1; id > 0; --id)
        if (canCreateIn(chain, id))
            return id;

    return -1;
}

int UgEngine::Impl::createModule(int typeId, int chain, int moduleId)
{
    if (factories.find(typeId) == factories.end())
        return -1;

    // findFreeId returns -1 when no id is free in the chain and its linked chains; the test below
    // catches that together with negative ids from the caller.
    const int id = moduleId == -1 ? findFreeId(chain) : moduleId;

    if (id < 0 || !canCreateIn(chain, id))
        return -1;

    // The linked chains get their own module under the same id, which connect and
    // setModuleParameter rely on to find the counterparts. Only the result for the named chain is
    // returned.
    if (chain >= 0)
        for (auto linked : getChain(chain)->getLinkedChains())
            addModuleToChain(typeId, linked, id);

    return addModuleToChain(typeId, chain, id) ? id : -1;
}

bool UgEngine::Impl::addModuleToChain(int typeId, int chain, int moduleId)
{
    auto factory = factories.find(typeId);
    auto* c = getChain(chain);

    if (factory == factories.end() || c == nullptr || !c->canAdd(moduleId))
        return false;

    auto module = factory->second();

    // Until addModule takes it, the module belongs to the local pointer, so a failed attach
    // destroys it on return.
    if (module == nullptr || !module->attach(this, c, chain, moduleId))
        return false;

    // Taken before the move, which empties the local pointer; the object itself stays where it is,
    // so the reference can still be registered.
    auto& m = *module;

    if (!c->addModule(std::move(module), moduleId))
        return false;

    registerModule(chain, moduleId, m);
    graphDirty = true;
    return true;
}

void UgEngine::Impl::registerModule(int chain, int moduleId, Module& module)
{
    if (module.wantsBlockCalls())
        blockCalls.push_back({chain, moduleId, &module});

    if (module.wantsSampleRateCalls())
    {
        sampleRateCalls.push_back({chain, moduleId, &module});

        // A module created after the rate was set gets it here, because setSampleRate returns
        // early for an unchanged rate and would not reach it later.
        if (sampleRate > 0.0f)
            module.setSampleRate(sampleRate);
    }

    if (module.isAlwaysRendered())
        alwaysRendered.push_back({chain, moduleId, &module});
}

void UgEngine::Impl::unregisterModule(std::vector<Registration>& list, int chain, int moduleId) noexcept
{
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->chain == chain && it->moduleId == moduleId)
        {
            list.erase(it);
            // The erase has invalidated the iterator, so the loop must not go on; a chain and id
            // pair has at most one entry per list.
            return;
        }
    }
}

bool UgEngine::Impl::removeModule(int chain, int moduleId)
{
    auto* c = getChain(chain);
    auto* module = c != nullptr ? c->findModule(moduleId) : nullptr;

    if (module == nullptr)
        return false;

    // These queries must answer as they did in registerModule, otherwise an entry pointing at the
    // destroyed module would remain in a list.
    if (module->wantsBlockCalls())
        unregisterModule(blockCalls, chain, moduleId);

    if (module->wantsSampleRateCalls())
        unregisterModule(sampleRateCalls, chain, moduleId);

    if (module->isAlwaysRendered())
        unregisterModule(alwaysRendered, chain, moduleId);

    inputChain->disconnectReaders(chain, moduleId);
    outputChain->disconnectReaders(chain, moduleId);

    for (int i = 0; i < getNumVoiceChains(); ++i)
        voiceChains[static_cast<std::size_t>(i)]->disconnectReaders(i, moduleId);

    // Readers elsewhere may still hold the module as their resolved source.
    forEachChain([](Chain& each) { each.invalidateInputs(); });

    graphDirty = true;
    // Last, because the steps above still use the module or clear what refers to it.
    return c->removeModule(moduleId);
}

Module* UgEngine::Impl::findModule(int chain, int moduleId) const noexcept
{
    auto* c = getChain(chain);
    return c != nullptr ? c->findModule(moduleId) : nullptr;
}

void* UgEngine::Impl::getModuleValue(int chain, int moduleId) const noexcept
{
    auto* m = findModule(chain, moduleId);
    return m != nullptr ? m->getValue() : nullptr;
}

//==============================================================================
void UgEngine::Impl::connect(int s, int sourceId, int port, int t, int targetId, int input)
{
    setConnection(s, sourceId, port, t, targetId, input);

    if (t < 0)
        return;

    // A source in a voice chain is replaced by the linked chain itself, so each voice reads its
    // own modules, while the input and output chains stay as they are. With chain 1 linked to
    // chain 0, joining module 5 to module 9 in chain 0 also joins 5 to 9 in chain 1; from chain
    // -2, both targets read the same module 5.
    if (auto* target = getChain(t))
        for (auto linked : target->getLinkedChains())
            setConnection(s < 0 ? s : linked, sourceId, port, linked, targetId, input);
}

void UgEngine::Impl::setConnection(int s, int sourceId, int port, int t, int targetId, int input) noexcept
{
    auto* targetChain = getChain(t);
    auto* target = targetChain != nullptr ? targetChain->findModule(targetId) : nullptr;

    if (target == nullptr)
        return;

    int oldChain = 0, oldId = 0, oldPort = 0;

    if (!target->getInputSource(input, oldChain, oldId, oldPort))
        return;

    // Repeating an existing connection must not dirty the graph or the order.
    if (oldChain == s && oldId == sourceId && oldPort == port)
        return;

    target->connectInput(input, s, sourceId, port);

    // A dirty graph already covers the change, and a target that is not active has no place in the
    // current order to correct.
    if (graphDirty || !target->isActive())
        return;

    // Looked up for the choice below. An old source that is active may have lost the reader it was
    // rendered for, so that case sets graphDirty as well. Marking the order alone is enough when
    // the old source is absent or inactive and the new one is absent or already active.
    auto* oldSource = findModule(oldChain, oldId);
    auto* newSourceChain = getChain(s);
    auto* newSource = newSourceChain != nullptr ? newSourceChain->findModule(sourceId) : nullptr;

    // A source that is not yet rendered must be made reachable: the order alone cannot do it.
    if ((oldSource != nullptr && oldSource->isActive()) || (newSource != nullptr && !newSource->isActive()))
    {
        graphDirty = true;
        return;
    }

    if (newSourceChain != nullptr)
        newSourceChain->markOrderDirty();

    targetChain->markOrderDirty();
}

void UgEngine::Impl::setModuleParameter(int chain, int moduleId, const ModuleParameter& parameter)
{
    auto* c = getChain(chain);

    if (c == nullptr)
        return;

    // Linked voices take the same parameter so that they stay alike; a linked chain without this
    // id is skipped.
    if (chain >= 0)
        for (auto linked : c->getLinkedChains())
            if (auto* m = findModule(linked, moduleId))
            {
                m->invalidatePreparation();
                m->setParameter(parameter);
            }

    if (auto* m = c->findModule(moduleId))
    {
        m->invalidatePreparation();
        m->setParameter(parameter);
    }
}

void UgEngine::Impl::linkChains(int chain, int linkedChain)
{
    if (auto* c = getChain(chain))
        c->linkChain(linkedChain);
}

void UgEngine::Impl::addPrivateBuffer(int moduleId, int port)
{
    // Read only when a buffer is acquired, so the key has to be added before the module is
    // created. It carries no chain and therefore applies to this id in all chains.
    privateBufferKeys.emplace_back(moduleId, port);
}

//==============================================================================
void UgEngine::Impl::setVoiceManager(VoiceManager* manager)
{
    // The registration lists must not outlive the modules of the old voice chains.
    auto dropVoiceEntries = [](std::vector<Registration>& list)
    {
        list.erase(
            std::remove_if(list.begin(), list.end(), [](const Registration& r) { return r.chain >= 0; }),
            list.end());
    };

    dropVoiceEntries(blockCalls);
    dropVoiceEntries(sampleRateCalls);
    dropVoiceEntries(alwaysRendered);

    // Destroys the modules of the old voices. The new chains start empty, so voice modules, links
    // and connections have to be set up again after this call.
    voiceChains.clear();
    voiceManager = manager;

    if (manager != nullptr)
        for (int i = 0; i < manager->getNumVoices(); ++i)
            voiceChains.push_back(std::make_unique<Chain>(i, this));

    // Inputs of the two fixed chains may still hold sources resolved in the voice chains just
    // destroyed.
    inputChain->invalidateInputs();
    outputChain->invalidateInputs();
    graphDirty = true;
}

int UgEngine::Impl::getNumActiveVoices() const noexcept
{
    return voiceManager != nullptr ? voiceManager->countActiveVoices() : 0;
}

void UgEngine::Impl::markVoiceReleasing(int voice) noexcept
{
    if (voiceManager != nullptr)
        voiceManager->markReleasing(voice);
}

void UgEngine::Impl::releaseVoiceIfFinished(int chain) noexcept
{
    if (voiceManager == nullptr || chain < 0)
        return;

    auto* c = getChain(chain);

    if (c != nullptr && c->isFinished())
    {
        voiceManager->freeVoice(chain);
        c->setActive(false);
    }
}

//==============================================================================
bool UgEngine::Impl::setNumInputs(int n)
{
    // Cleared first because resize alone would keep the old entries; every mapping starts again
    // from its defaults. A negative n counts as 0.
    inputMappings.clear();
    inputMappings.resize(static_cast<std::size_t>(std::max(0, n)));
    return true;
}

bool UgEngine::Impl::setNumOutputs(int n)
{
    outputMappings.clear();
    outputMappings.resize(static_cast<std::size_t>(std::max(0, n)));
    graphDirty = true;
    return true;
}

void UgEngine::Impl::setInputMapping(int index, int moduleId, int port) noexcept
{
    if (index >= 0 && index < getNumInputs())
    {
        inputMappings[static_cast<std::size_t>(index)].moduleId = moduleId;
        inputMappings[static_cast<std::size_t>(index)].port = port;
    }
}

void UgEngine::Impl::setOutputMapping(int index, int moduleId, int port) noexcept
{
    if (index >= 0 && index < getNumOutputs())
    {
        outputMappings[static_cast<std::size_t>(index)].moduleId = moduleId;
        outputMappings[static_cast<std::size_t>(index)].port = port;
        // Changing which module feeds an output dirties the graph, whereas setOutputEnabled and
        // the input mappings leave it alone.
        graphDirty = true;
    }
}

void UgEngine::Impl::setInputEnabled(int index, bool shouldBeEnabled) noexcept
{
    if (index >= 0 && index < getNumInputs())
        inputMappings[static_cast<std::size_t>(index)].enabled = shouldBeEnabled;
}

void UgEngine::Impl::setOutputEnabled(int index, bool shouldBeEnabled) noexcept
{
    if (index >= 0 && index < getNumOutputs())
        outputMappings[static_cast<std::size_t>(index)].enabled = shouldBeEnabled;
}

// An index out of range gives 0, the id findFreeId never hands out.
int UgEngine::Impl::getOutputMappingModule(int index) const noexcept
{
    return index >= 0 && index < getNumOutputs() ? outputMappings[static_cast<std::size_t>(index)].moduleId
                                                 : 0;
}

void UgEngine::Impl::setSampleRate(float hz)
{
    // Written as a negated comparison so that NaN is rejected too. At usual rates the tolerance
    // amounts to equality, since floats near 44100 are about 0.004 apart.
    if (!(hz > 0.0f) || std::abs(hz - sampleRate) <= 0.00004f)
        return;

    sampleRate = hz;
    // In samples, cut to a whole number: 44100 Hz gives 17 and 48000 Hz gives 19.
    controlInterval = static_cast<int>(hz / 2500.0f);

    for (auto& r : sampleRateCalls)
    {
        r.module->invalidatePreparation();
        r.module->setSampleRate(hz);
    }
}

void UgEngine::Impl::setTimeSignature(int numerator, int denominator) noexcept
{
    transport.numerator = numerator;
    transport.denominator = denominator;
}

void UgEngine::Impl::setTransportState(bool playing, bool recording) noexcept
{
    transport.playing = playing;
    transport.recording = recording;
}

void UgEngine::Impl::setLoop(bool looping, double start, double end) noexcept
{
    transport.looping = looping;
    transport.loopStart = start;
    transport.loopEnd = end;
}

//==============================================================================
float* UgEngine::Impl::acquireOutputBuffer(int moduleId, int port)
{
    // Outputs with the same id and port share one buffer across chains: module 12 in eight voices
    // uses a single buffer for port 0 with eight references. What one chain wrote there lasts only
    // until the next one writes. A private key skips the search and gets an entry of its own each
    // time.
    const bool isPrivate = std::find(privateBufferKeys.begin(), privateBufferKeys.end(),
                                     std::make_pair(moduleId, port)) != privateBufferKeys.end();

    if (!isPrivate)
    {
        for (auto& entry : sharedBuffers)
        {
            if (entry.moduleId == moduleId && entry.port == port)
            {
                ++entry.references;
                return entry.buffer;
            }
        }
    }

    auto* buffer = allocateZeroedBuffer(chunkSize);

    // The vector may move its entries as it grows, but not the sample memory they point to, so
    // pointers already handed out stay valid.
    if (buffer != nullptr)
        sharedBuffers.push_back({moduleId, port, buffer, 1});

    return buffer;
}

void UgEngine::Impl::releaseOutputBuffer(int moduleId, int port, const float* buffer)
{
    // Matched by the buffer itself too: private buffers of one id in several chains are
    // separate entries, and freeing another module's buffer would leave it writing to freed memory.
    for (auto i = sharedBuffers.size(); i > 0; --i)
    {
        // i runs one above the index so that the unsigned counter can stop at 0. Going backwards,
        // a null buffer matches the newest entry for the id and port.
        auto& entry = sharedBuffers[i - 1];

        if (entry.moduleId == moduleId && entry.port == port && (buffer == nullptr || entry.buffer == buffer))
        {
            if (--entry.references <= 0)
            {
                audio::freeAligned(entry.buffer);
                sharedBuffers.erase(sharedBuffers.begin() + static_cast<std::ptrdiff_t>(i - 1));
            }

            return;
        }
    }
}

void UgEngine::Impl::invalidateOutputChainInputs() noexcept
{
    // The pointer is null before the constructor has built the output chain and after the
    // destructor has reset it, while the input chain may still exist.
    if (outputChain != nullptr)
        outputChain->invalidateInputs();
}
