/*
 * Turns one host slice into rendered chunks. process appends the new events to those left from
 * earlier slices and sorts them, then cuts the slice wherever an event falls due, so that a change
 * takes effect on its exact sample. For each chunk it dispatches the due events, refreshes
 * reachability if the graph is marked dirty, copies host input into the input chain, renders the
 * active chains and writes the mapped ports to the host. Undelivered events are shifted to the
 * next slice's time base.
 */
#include "ugen/engine/UgEngineImpl.h"

#include "foundation/memory/SampleBuffers.h"
#include "ugen/engine/Module.h"
#include "ugen/engine/VoiceManager.h"

#include <algorithm>

// The audio-thread side of the engine: sorting and delivering events, and
// rendering a slice chunk by chunk. Nothing here allocates or locks.

//==============================================================================
void UgEngine::Impl::sortPending() noexcept
{
    const auto count = pending.size();

    if (count < 2)
        return;

    // Equal times must keep their posting order, since an allocation and a following event for the
    // same key may share a sample. A list already in order costs just this one pass.
    bool sorted = true;

    for (std::size_t i = 1; i < count && sorted; ++i)
        sorted = !UgEvent::earlier(pending[i], pending[i - 1]);

    if (sorted)
        return;

    // Stable merge sort: runs sorted by insertion, then merged through a scratch vector
    // reserved with the pending list, so that sorting allocates nothing.
    constexpr std::size_t run = 32;

    for (std::size_t lo = 0; lo < count; lo += run)
    {
        const auto hi = std::min(lo + run, count);

        for (auto i = lo + 1; i < hi; ++i)
        {
            const auto e = pending[i];
            auto j = i;

            for (; j > lo && UgEvent::earlier(e, pending[j - 1]); --j)
                pending[j] = pending[j - 1];

            pending[j] = e;
        }
    }

    if (count <= run)
        return;

    sortScratch.resize(count);
    UgEvent* from = pending.data();
    UgEvent* to = sortScratch.data();

    // Each pass merges neighbouring runs and swaps the two buffers. With 100 events the runs are
    // 0-32, 32-64, 64-96 and 96-100; width 32 gives 0-64 and 64-100, and width 64 gives 0-100.
    for (std::size_t width = run; width < count; width *= 2)
    {
        for (std::size_t lo = 0; lo < count; lo += 2 * width)
        {
            const auto mid = std::min(lo + width, count);
            const auto hi = std::min(lo + 2 * width, count);
            auto a = lo, b = mid, out = lo;

            // On equal times the left run wins, which keeps the merge stable.
            while (a < mid && b < hi)
                to[out++] = UgEvent::earlier(from[b], from[a]) ? from[b++] : from[a++];

            while (a < mid)
                to[out++] = from[a++];

            while (b < hi)
                to[out++] = from[b++];
        }

        std::swap(from, to);
    }

    // After an odd number of passes the result lies in the scratch vector: 50 events take one pass
    // and are copied back, 100 take two and are already in place.
    if (from != pending.data())
        std::copy(from, from + count, pending.data());
}

void UgEngine::Impl::dispatchEvent(const UgEvent& event) noexcept
{
    switch (event.getType())
    {
    case UgEvent::rewire:
        rewire(event);
        return;

    case UgEvent::markAll:
        forEachChain([](Chain& c) { c.markOrderDirty(); });
        return;

    case UgEvent::voicesPerNote:
        // Kept within the size of the fixed arrays that allocations and voice lookups fill.
        voicesPerNote = std::clamp(event.getInt(), 1, VoiceManager::maxVoicesPerKey);

        if (voiceManager != nullptr)
            voiceManager->trimVoices(voicesPerNote);

        return;

    case UgEvent::allocateVoices:
    {
        if (voiceManager == nullptr)
            return;

        VoiceManager::Allocation allocations[VoiceManager::maxVoicesPerKey];
        // The smaller limit wins: a voice limit of 2 with 4 voices per note asks for 2. The
        // returned count is clamped as well, so the loop reads no entry beyond those asked for.
        const auto wanted = std::clamp(std::min(voiceManager->getVoiceLimit(), voicesPerNote), 0,
                                       VoiceManager::maxVoicesPerKey);
        const auto count = std::clamp(
            voiceManager->allocate(event.getInt(), event.getKey(), wanted, allocations), 0, wanted);

        for (int i = 0; i < count; ++i)
        {
            // Negative indices stand for the input and output chains, which a voice allocation
            // must not switch on or tag.
            if (auto* c = getChain(allocations[i].chain); c != nullptr && allocations[i].chain >= 0)
            {
                c->setActive(true);
                c->setVoiceTag(allocations[i].tag);
            }
        }

        return;
    }

    case UgEvent::voiceLimit:
        if (voiceManager != nullptr)
            voiceManager->setVoiceLimit(event.getInt());

        return;

    default:
        break;
    }

    const auto target = event.getTargetChain();

    if (target == UgEvent::nobody)
        return;

    if (target == UgEvent::rangeOfChains)
    {
        // Chain -2 is the lowest there is; starting lower would only spin.
        for (int i = std::max(event.getFirstChain(), -2); i < event.getEndChain(); ++i)
        {
            if (i >= getNumVoiceChains())
                break;

            routeToChain(i, event);
        }

        return;
    }

    if (target == UgEvent::keyVoices)
    {
        if (voiceManager == nullptr)
            return;

        int voices[VoiceManager::maxVoicesPerKey] = {};
        const auto count =
            std::clamp(voiceManager->findVoices(event.getKey(), voices), 0, VoiceManager::maxVoicesPerKey);

        // The range words narrow the key's voices further; their defaults let indices 0 to 9998
        // through.
        for (int i = 0; i < count; ++i)
            if (voices[i] >= 0 && voices[i] >= event.getFirstChain() && voices[i] < event.getEndChain())
                routeToChain(voices[i], event);

        return;
    }

    routeToChain(target, event);
}

void UgEngine::Impl::routeToChain(int chain, const UgEvent& event) noexcept
{
    // An event for a chain that cannot be found is dropped.
    if (auto* c = getChain(chain))
        c->handleEvent(event);
}

void UgEngine::Impl::rewire(const UgEvent& event) noexcept
{
    const int sourceChain = event.getArg1();
    const int targetChain = event.getTargetChain();

    // Chain 0 as source or target stands for the chain the loop below is visiting. Source -2 with
    // target 0 connects the input chain to each voice in the range; 0 on both sides connects
    // modules within each chain.
    if (sourceChain != 0 && targetChain != 0)
    {
        setConnection(sourceChain, event.getArg2(), event.getArg3(), targetChain, event.getTargetModule(),
                      event.getArg4());
        return;
    }

    for (int i = std::max(event.getFirstChain(), -2); i < event.getEndChain() && i < getNumVoiceChains(); ++i)
    {
        setConnection(sourceChain != 0 ? sourceChain : i, event.getArg2(), event.getArg3(),
                      targetChain != 0 ? targetChain : i, event.getTargetModule(), event.getArg4());
    }
}

//==============================================================================
void UgEngine::Impl::updateReachability() noexcept
{
    graphDirty = false;
    forEachChain([](Chain& c) { c.clearReachable(); });

    // Disabled mappings count as well, so switching an output off does not make its module
    // unreachable.
    for (auto& mapping : outputMappings)
        outputChain->markReachable(mapping.moduleId);

    for (auto& r : alwaysRendered)
        if (!r.module->isActive())
            r.module->markReachable();

    forEachChain([](Chain& c) { c.applyReachability(); });
}

void UgEngine::Impl::copyHostInputs(const float* const* inputs, int start, int length) noexcept
{
    for (std::size_t i = 0; i < inputMappings.size(); ++i)
    {
        const auto& mapping = inputMappings[i];
        auto* module = inputChain->findModule(mapping.moduleId);

        if (module == nullptr || mapping.port < 0 || mapping.port >= module->getNumOutputs())
            continue;

        auto* buffer = module->getOutputBuffer(mapping.port);

        // The offset applies to the host side only, as module buffers start afresh with each
        // chunk. copyBlock is given bytes, fillBlock a number of samples.
        if (mapping.enabled && inputs != nullptr && inputs[i] != nullptr)
            audio::copyBlock(buffer, inputs[i] + start, length * static_cast<int>(sizeof(float)));
        else
            audio::fillBlock(buffer, 0.0f, length);
    }
}

void UgEngine::Impl::writeHostOutputs(float* const* outputs, int start, int length, bool add) noexcept
{
    if (outputs == nullptr)
        return;

    for (std::size_t i = 0; i < outputMappings.size(); ++i)
    {
        const auto& mapping = outputMappings[i];

        if (!mapping.enabled || outputs[i] == nullptr)
            continue;

        auto* module = outputChain->findModule(mapping.moduleId);

        if (module == nullptr || mapping.port < 0 || mapping.port >= module->getNumOutputs())
            continue;

        const auto& port = module->getOutputPort(mapping.port);
        auto* destination = outputs[i] + start;

        // The flags decide how much is read: nothing from a silent port's buffer, and only the
        // first sample from a constant one.
        if (port.silent)
        {
            if (!add)
                audio::fillBlock(destination, 0.0f, length);
        }
        else if (port.constant)
        {
            const auto value = port.buffer[0];

            if (add)
                for (int s = 0; s < length; ++s)
                    destination[s] += value;
            else
                audio::fillBlock(destination, value, length);
        }
        else if (add)
        {
            for (int s = 0; s < length; ++s)
                destination[s] += port.buffer[s];
        }
        else
        {
            audio::copyBlock(destination, port.buffer, length * static_cast<int>(sizeof(float)));
        }
    }
}

void UgEngine::Impl::process(const float* const* inputs, float* const* outputs, int numSamples,
                             const std::vector<UgEvent>& events, bool add)
{
    if (enabled)
    {
        pending.insert(pending.end(), events.begin(), events.end());
    }
    else
    {
        // Nobody drains the list while the engine is off: keep it within its reserve.
        const auto room =
            pendingCapacity - std::min(pending.size(), static_cast<std::size_t>(pendingCapacity));
        // With 8190 events waiting and 5 arriving, room is 2 and the last 3 are dropped. Capping
        // the size before subtracting keeps the unsigned difference from wrapping.
        const auto taken = std::min(room, events.size());
        pending.insert(pending.end(), events.begin(), events.begin() + static_cast<std::ptrdiff_t>(taken));
    }

    sortPending();

    // A reset or release requested while the engine is off stays set until it runs again.
    if (!enabled)
        return;

    if (resetRequested)
    {
        forEachChain([](Chain& c) { c.reset(); });
        resetRequested = false;
    }

    for (auto& r : blockCalls)
    {
        r.module->invalidatePreparation();
        r.module->beginBlock();
    }

    // Comes before any event is dispatched, so voices allocated in this slice are not released
    // with the old ones.
    if (releaseAllRequested)
    {
        for (int i = 0; i < getNumVoiceChains(); ++i)
        {
            auto& voice = *voiceChains[static_cast<std::size_t>(i)];

            if (voice.isActive())
            {
                if (voiceManager != nullptr)
                    voiceManager->freeVoice(i);

                voice.setActive(false);
            }
        }

        releaseAllRequested = false;
    }

    const auto numPending = pending.size();
    std::size_t next = 0;
    int start = 0;

    while (start < numSamples)
    {
        int end = std::min(start + chunkSize, numSamples);

        // Ends the chunk at the next event. With 600 samples and events at 100 and 300, the chunks
        // are 0-100, 100-300, 300-556 and 556-600.
        if (next < numPending && pending[next].time > start && pending[next].time < end)
            end = pending[next].time;

        // Events with negative times are delivered here too, at the start of the slice. After each
        // delivery the following event may shorten the chunk, which the test above could not yet
        // see.
        while (next < numPending && pending[next].time <= start)
        {
            dispatchEvent(pending[next]);
            ++next;

            if (next < numPending && pending[next].time > start && pending[next].time < end)
                end = pending[next].time;
        }

        const int length = end - start;
        chunkLength = length;

        if (graphDirty)
            updateReachability();

        copyHostInputs(inputs, start, length);

        bool anyFeedback = false;
        // The order of every chain is updated before any of them renders, because a single chain
        // with feedback modules makes all rendered chains take prepare instead of recheck.
        forEachChain(
            [&anyFeedback](Chain& c)
            {
                c.updateOrder();
                anyFeedback = anyFeedback || c.hasFeedbackModules();
            });

        // The listener is called before the chains render this chunk, but after its events and
        // host input are in place.
        if (chunkListener != nullptr)
            chunkListener->chunkRendered(start, length);

        auto renderChain = [anyFeedback, length](Chain& c)
        {
            if (anyFeedback)
                c.prepare();
            else
                c.recheck();

            // Tested after the preparation, so a chain that is inactive by then is not rendered.
            if (c.isActive())
                c.render(length);
        };

        // This order lets voices use the input chain's current chunk, and the output chain that of
        // the voices.
        if (inputChain->isActive())
            renderChain(*inputChain);

        for (auto& voice : voiceChains)
            if (voice->isActive())
                renderChain(*voice);

        if (outputChain->isActive())
            renderChain(*outputChain);

        writeHostOutputs(outputs, start, length, add);

        beforeFirstChunk = false;
        start = end;
    }

    // A slice of no samples delivers nothing, so nothing is dropped or shifted either.
    if (numSamples > 0)
    {
        // An event at time 700 in a slice of 512 stays and becomes 188 for the next call; one at
        // exactly 512 becomes 0.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(next));

        for (auto& e : pending)
            e.time -= numSamples;
    }

    // Runs for an empty slice as well, so that beginBlock and endBlock stay paired.
    for (auto& r : blockCalls)
        r.module->endBlock();
}
