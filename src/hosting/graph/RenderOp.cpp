#include "hosting/graph/RenderOp.h"

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace renderops
{
namespace
{
void pause() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Raw channel pointers throughout: the buffer's own clear flag knows nothing of what plug-ins
// write through them. They are taken when the buffers are allocated, which also keeps the flag
// from skipping a needed clear; nothing while rendering sets it again.
float* channelOf(RenderBuffers& buffers, int channel) noexcept
{
    return buffers.channels[static_cast<size_t>(channel)];
}

juce::MidiBuffer* midiOf(RenderBuffers& buffers, int index) noexcept
{
    return juce::isPositiveAndBelow(index, static_cast<int>(buffers.midi.size()))
               ? &buffers.midi[static_cast<size_t>(index)]
               : nullptr;
}
} // namespace

void RenderBuffers::allocate(int numAudio, int numMidi, int numThreads, int blockSize)
{
    audio.setSize(numAudio, std::max(0, blockSize));
    audio.clear();
    channels.resize(static_cast<size_t>(std::max(0, numAudio)));
    for (int channel = 0; channel < numAudio; ++channel)
        channels[static_cast<size_t>(channel)] = audio.getWritePointer(channel);
    midi.resize(static_cast<size_t>(numMidi));
    for (auto& buffer : midi)
    {
        buffer.ensureSize(midiReserveBytes);
        buffer.clear();
    }
    positions = std::make_unique<ThreadPosition[]>(static_cast<size_t>(numThreads));
    numPositions = numThreads;
}

void runOps(const OpList& ops, RenderBuffers& buffers, int numSamples) noexcept
{
    for (const auto& op : ops)
        op->perform(buffers, numSamples);
}

//==============================================================================
void Wait::perform(RenderBuffers& buffers, int) noexcept
{
    jassert(juce::isPositiveAndBelow(thread, buffers.numPositions));
    if (!juce::isPositiveAndBelow(thread, buffers.numPositions))
        return;

    // Pairs with SetPosition's release: the producer's output is complete once this is seen.
    auto& published = buffers.positions[thread].position;
    for (int spins = 0; published.load(std::memory_order_acquire) < position; ++spins)
    {
        pause();
        // A producer that lost its core gets it back sooner; yielding takes no lock.
        if (spins > 4000)
            std::this_thread::yield();
    }
}

juce::String Wait::print() const
{
    return "wait " + juce::String(thread) + " " + juce::String(position);
}

void SetPosition::perform(RenderBuffers& buffers, int) noexcept
{
    jassert(juce::isPositiveAndBelow(thread, buffers.numPositions));
    if (juce::isPositiveAndBelow(thread, buffers.numPositions))
        buffers.positions[thread].position.store(position, std::memory_order_release);
}

juce::String SetPosition::print() const
{
    return "set-position " + juce::String(thread) + " " + juce::String(position);
}

void ClearAudioBuffer::perform(RenderBuffers& buffers, int numSamples) noexcept
{
    juce::FloatVectorOperations::clear(channelOf(buffers, channel), numSamples);
}

juce::String ClearAudioBuffer::print() const
{
    return "clear-audio-buf a" + juce::String(channel);
}

void CopyAudioBuffer::perform(RenderBuffers& buffers, int numSamples) noexcept
{
    if (numSamples >= 1)
        juce::FloatVectorOperations::copy(channelOf(buffers, destination), channelOf(buffers, source),
                                          numSamples);
}

juce::String CopyAudioBuffer::print() const
{
    return "copy-audio-buf a" + juce::String(source) + " a" + juce::String(destination);
}

void AddAudioBuffer::perform(RenderBuffers& buffers, int numSamples) noexcept
{
    if (numSamples >= 1)
        juce::FloatVectorOperations::add(channelOf(buffers, destination), channelOf(buffers, source),
                                         numSamples);
}

juce::String AddAudioBuffer::print() const
{
    return "add-audio-buf a" + juce::String(source) + " a" + juce::String(destination);
}

DelayAudioBuffer::DelayAudioBuffer(int c, int d)
    : channel(c), delay(d), line(static_cast<size_t>(d) + 1, 0.0f), writeIndex(static_cast<size_t>(d))
{
}

void DelayAudioBuffer::perform(RenderBuffers& buffers, int numSamples) noexcept
{
    auto* samples = channelOf(buffers, channel);
    const auto length = line.size();
    for (int i = 0; i < numSamples; ++i)
    {
        line[writeIndex] = samples[i];
        samples[i] = line[readIndex];
        if (++readIndex == length)
            readIndex = 0;
        if (++writeIndex == length)
            writeIndex = 0;
    }
}

juce::String DelayAudioBuffer::print() const
{
    return "delay-audio-buf a" + juce::String(channel) + " " + juce::String(delay);
}

void ClearMidiBuffer::perform(RenderBuffers& buffers, int) noexcept
{
    if (auto* midi = midiOf(buffers, buffer))
        midi->clear();
}

juce::String ClearMidiBuffer::print() const
{
    return "clear-midi-buf m" + juce::String(buffer);
}

void CopyMidiBuffer::perform(RenderBuffers& buffers, int) noexcept
{
    auto* from = midiOf(buffers, source);
    auto* to = midiOf(buffers, destination);
    if (from == nullptr || to == nullptr)
        return;
    // Not operator=, which builds a new array: the destination keeps its reserved storage.
    to->clear();
    MidiAppender(*to).addEvents(*from, 0, -1, 0);
}

juce::String CopyMidiBuffer::print() const
{
    return "copy-midi-buf m" + juce::String(source) + " m" + juce::String(destination);
}

void AddMidiBuffer::perform(RenderBuffers& buffers, int numSamples) noexcept
{
    auto* from = midiOf(buffers, source);
    auto* to = midiOf(buffers, destination);
    // Merged as addEvents() would, but a source whose events all follow the destination's is appended.
    if (from != nullptr && to != nullptr)
        MidiAppender(*to).addEvents(*from, 0, numSamples, 0);
}

juce::String AddMidiBuffer::print() const
{
    return "add-midi-buf m" + juce::String(source) + " m" + juce::String(destination);
}

DelayMidiBuffer::DelayMidiBuffer(int b, int d) : buffer(b), delay(d)
{
    pending.ensureSize(midiReserveBytes);
    scratch.ensureSize(midiReserveBytes);
}

void DelayMidiBuffer::perform(RenderBuffers& buffers, int numSamples) noexcept
{
    auto* midi = midiOf(buffers, buffer);
    if (midi == nullptr)
        return;

    // Only whole-buffer clears, appends and a swap below: clearing a range of a MidiBuffer hands its
    // storage back once it is less than half full, and the next add would allocate it again. A block
    // denser than the reserve grows the buffers it fills, which keep that size for the next such block.

    // The block's events join the held ones delay samples later. Everything held already falls due
    // before the delay, so they go in behind it, in order.
    for (const auto event : *midi)
    {
        if (event.samplePosition >= numSamples)
            break;
        if (event.samplePosition >= 0)
            pendingAppender.add(event.data, event.numBytes, event.samplePosition + delay);
    }

    midi->clear();
    MidiAppender due(*midi);
    scratchAppender.clear();
    due.addDue(pending, numSamples, scratchAppender);
    pendingAppender.swapWith(scratchAppender);
}

juce::String DelayMidiBuffer::print() const
{
    return "delay-midi-buf m" + juce::String(buffer) + " " + juce::String(delay);
}

//==============================================================================
RunPlugin::RunPlugin(MivoAudioProcessorGraph::Node::Ptr n, std::vector<int> slots, int midiSlot)
    : node(std::move(n)), processor(node->getProcessor()), nodeId(node->nodeId),
      audioSlots(std::move(slots)), midiSlots{midiSlot},
      io(dynamic_cast<MivoAudioProcessorGraph::AudioGraphIOProcessor*>(processor)),
      channels(std::max<size_t>(1, audioSlots.size()), nullptr)
{
}

void RunPlugin::bind(RenderBuffers& buffers)
{
    const auto numChannels = static_cast<int>(audioSlots.size());
    for (size_t i = 0; i < audioSlots.size(); ++i)
        channels[i] = buffers.audio.getWritePointer(audioSlots[i]);
    longest = viewLength = buffers.audio.getNumSamples();
    view.setDataToReferTo(channels.data(), numChannels, viewLength);

    if (numChannels >= inlineChannels && io == nullptr)
    {
        fullView.setDataToReferTo(channels.data(), numChannels, longest);
        ownBuffer.setSize(numChannels, longest);
    }
}

void RunPlugin::perform(RenderBuffers& buffers, int numSamples) noexcept
{
    const auto numChannels = static_cast<int>(audioSlots.size());
    auto* midi = midiOf(buffers, midiSlots[0]);
    if (midi == nullptr)
        return;

    if (node->isHeldOut() || processor->isSuspended())
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::clear(channels[static_cast<size_t>(c)], numSamples);
        return;
    }

    if (io != nullptr)
    {
        io->process(channels.data(), numChannels, numSamples, *midi);
        return;
    }

    if (numChannels >= inlineChannels)
    {
        processWide(numChannels, numSamples, *midi);
        return;
    }

    if (numSamples != viewLength)
    {
        // Shrinking a buffer that refers to outside data moves nothing; growing it again refers anew,
        // which keeps the pointers inline below inlineChannels.
        if (numSamples < viewLength)
            view.setSize(numChannels, numSamples, true, false, true);
        else
            view.setDataToReferTo(channels.data(), numChannels, numSamples);
        viewLength = numSamples;
    }
    for (int c = 0; c < numChannels; ++c)
        view.getWritePointer(c); // the processor must not take earlier content for cleared

    processor->processBlock(view, *midi);
}

void RunPlugin::processWide(int numChannels, int numSamples, juce::MidiBuffer& midi) noexcept
{
    juce::AudioBuffer<float>* target = nullptr;

    if (numSamples == longest)
    {
        target = &fullView;
    }
    else if (numSamples <= viewLength)
    {
        if (numSamples < viewLength)
            view.setSize(numChannels, numSamples, true, false, true);
        viewLength = numSamples;
        target = &view;
    }

    if (target != nullptr)
    {
        for (int c = 0; c < numChannels; ++c)
            target->getWritePointer(c); // the processor must not take earlier content for cleared
        processor->processBlock(*target, midi);
        return;
    }

    // Longer than the shrunk view and shorter than a full block: through the node's own buffer, sized at
    // bind for the longest block, so that setting its length moves no memory.
    ownBuffer.setSize(numChannels, numSamples, false, false, true);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::copy(ownBuffer.getWritePointer(c), channels[static_cast<size_t>(c)],
                                          numSamples);
    processor->processBlock(ownBuffer, midi);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::copy(channels[static_cast<size_t>(c)], ownBuffer.getReadPointer(c),
                                          numSamples);
}

juce::String RunPlugin::print() const
{
    juce::String text = "run-node " + processor->getName() + "(" + juce::String(nodeId) + ") ";
    for (auto slot : audioSlots)
        text << "a" << slot << " ";
    text << "  ";
    for (auto slot : midiSlots)
        text << "m" << slot << " ";
    return text;
}

} // namespace renderops
