#include "root/BlockProcessor.h"

#include "core/PluginCore.h"
#include "core/runtime/SequencerModule.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/RenderOp.h"
#include "mappings/ControllerMapper.h"
#include "root/HostingParts.h"
#include "root/RealTimeRuntime.h"
#include "root/TeardownStack.h"
#include "timing/midi/GenericMidiOutput.h"
#include "timing/midi/MidiAppender.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEvent.h"

#include <algorithm>
#include <cstring>

namespace
{
/** Pushes forward in time and wraps once at a host's loop end. */
void advancePosition(juce::AudioPlayHead::PositionInfo& position, double bpm, int samples, double sampleRate,
                     double reportedPpq)
{
    const double seconds = (double)samples / sampleRate;
    position.setTimeInSamples(position.getTimeInSamples().orFallback(0) + samples);
    position.setTimeInSeconds(position.getTimeInSeconds().orFallback(0.0) + seconds);
    auto ppq = position.getPpqPosition().orFallback(0.0) + seconds * bpm / 60.0;

    if (position.getIsLooping())
        if (auto loop = position.getLoopPoints())
            if (loop->ppqEnd > reportedPpq && ppq >= loop->ppqEnd)
                ppq -= loop->ppqEnd - loop->ppqStart;

    position.setPpqPosition(ppq);
}

UgEvent makeSequencerEvent(int type, int samplePos)
{
    return UgEvent(type).targetInputChainModule(SequencerModule::moduleId).setTime(samplePos);
}

void note(PrintBuffer& console, const char* text)
{
    console.print(text, (int)std::strlen(text), 0);
}

bool isAllNotesOff(const juce::uint8* data, int numBytes) noexcept
{
    return numBytes == 3 && (data[0] & 0xF0) == 0xB0 && data[1] == 123;
}

void addAllNotesOff(juce::MidiBuffer& midi)
{
    for (int channel = 1; channel <= 16; ++channel)
        midi.addEvent(juce::MidiMessage::allNotesOff(channel), 0);
}
} // namespace

BlockProcessor::BlockProcessor(PluginCore& coreToDrive, RealTimeRuntime& runtimeToUse)
    : core(coreToDrive), runtime(runtimeToUse)
{
    pendingEvents.reserve((size_t)PluginCore::eventQueueCapacity +
                          core.getEventQueue().getOverflowCapacity());
    outputMidi.ensureSize(8192);
    sliceMidi.ensureSize(4096);
    heldNoteOffs.reserve((size_t)maxHeldNoteOffs);
}

BlockProcessor::~BlockProcessor() = default;

void BlockProcessor::makeHostMidiSource(TeardownStack& teardown)
{
    teardown.hold("host MIDI source", hostMidiSource);
    hostMidiSource = makeRawMidiSource();
}

void BlockProcessor::makeHostMidiOutput(TeardownStack& teardown)
{
    teardown.hold("host MIDI output", hostMidiOutput);
    hostMidiOutput = std::make_shared<GenericMidiOutput>("Host", &core);
}

void BlockProcessor::makeSliceBuffers(TeardownStack& teardown)
{
    // The graph's MIDI in and out: reserved as much as the graph's own MIDI buffers, which it may fill.
    teardown.make("host MIDI buffer", graphMidi).ensureSize(renderops::midiReserveBytes);
    teardown.make("panic MIDI buffer", panicMidi).ensureSize(16384);
}

void BlockProcessor::connect(HostingParts& hostingParts, ControllerMapper& learn)
{
    hosting = &hostingParts;
    learnMode = &learn;
}

void BlockProcessor::disconnect()
{
    hosting = nullptr;
    learnMode = nullptr;
}

void BlockProcessor::prepare(double newSampleRate, int blockSize)
{
    preparedBlockSize = std::max(1, blockSize);
    sampleRate = (float)newSampleRate;
    // Where the slices of a block longer than prepared are processed; sized here, never on the audio thread.
    cutSlice.setSize(maxChannels, preparedBlockSize, false, false, true);
}

void BlockProcessor::process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto startTicks = juce::Time::getHighResolutionTicks();
    auto& state = core.getAudioState();
    state.audioThread.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    state.processedBlocks.fetch_add(1, std::memory_order_relaxed);

    if (!midi.isEmpty())
        core.signalMidiIn();

    if (core.isSuspended())
    {
        // They reach the engine with the first slice after processing resumes.
        core.getEventQueue().drainInto(pendingEvents);
        cpuLoad = 0.0f;
        state.cpuLoad.store(0.0f);
        return;
    }

    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min(buffer.getNumChannels(), maxChannels);
    const bool cut = numSamples > preparedBlockSize;

    // A block of the prepared size is processed in the host's own buffer. A juce::AudioBuffer made
    // over channel pointers keeps only 31 of them inside itself and allocates for more, and the
    // plug-in has 32 outputs: a view of the block would cost an allocation every block.
    if (!cut && buffer.getNumChannels() <= maxChannels)
    {
        buffer.setNotClear();
        takeSliceTransport(0, numSamples);
        processSlice(buffer.getArrayOfWritePointers(), buffer, midi);
        finishBlock(startTicks, numSamples, midi);
        return;
    }

    // A cut block's events are read once from front to back and its output is appended slice
    // after slice: the slices follow each other in time, so neither side searches. Only a cut
    // block fills outputMidi.
    outputMidi.clear();
    MidiAppender output(outputMidi);
    auto hostEvent = midi.cbegin();

    for (int offset = 0; offset < numSamples;)
    {
        const int sliceLength = std::min(preparedBlockSize, numSamples - offset);
        buffer.setNotClear();

        // The slice is copied into a buffer sized at prepare time, for the same reason.
        auto& slice = cutSlice;
        slice.setSize(numChannels, sliceLength, false, false, true);
        for (int c = 0; c < numChannels; ++c)
            slice.copyFrom(c, 0, buffer, c, offset, sliceLength);
        auto* const* channels = slice.getArrayOfWritePointers();

        auto& thisSliceMidi = cut ? sliceMidi : midi;
        if (cut)
        {
            sliceMidi.clear();
            MidiAppender slicePart(sliceMidi);
            for (; hostEvent != midi.cend(); ++hostEvent)
            {
                const auto event = *hostEvent;
                if (event.samplePosition >= offset + sliceLength)
                    break;
                if (event.samplePosition >= offset)
                    slicePart.add(event.data, event.numBytes, event.samplePosition - offset);
            }
        }

        takeSliceTransport(offset, sliceLength);
        processSlice(channels, slice, thisSliceMidi);

        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom(c, offset, slice, c, 0, sliceLength);

        if (cut)
            output.addEvents(sliceMidi, 0, -1, offset);

        offset += sliceLength;
    }

    if (cut)
    {
        // Copied rather than swapped, so the buffer reserved here stays here.
        midi.clear();
        MidiAppender(midi).addEvents(outputMidi, 0, -1, 0);
    }

    finishBlock(startTicks, numSamples, midi);
}

void BlockProcessor::finishBlock(juce::int64 startTicks, int numSamples, const juce::MidiBuffer& midi)
{
    measureLoad(startTicks, numSamples);
    core.getAudioState().activeVoices.store(core.getEngine().getNumActiveVoices(), std::memory_order_relaxed);

    if (!midi.isEmpty())
        core.signalMidiOut();
}

void BlockProcessor::processSlice(float* const* channels, juce::AudioBuffer<float>& slice,
                                  juce::MidiBuffer& midi)
{
    const int numSamples = slice.getNumSamples();
    const bool panic = runtime.prepareSlice();

    copyIntoHostSource(midi);
    runtime.getMidiSourceRegistry().fillAll(midi, numSamples);

    if (auto* sequencer = runtime.getSequencerModule())
        sequencer->setBlockLength(numSamples);
    translateMidi(midi);

    auto& engine = core.getEngine();
    core.getEventQueue().drainInto(pendingEvents);
    engine.process(channels, channels, numSamples, pendingEvents, core.addsToOutputs());
    pendingEvents.clear();

    renderHostedGraph(slice, midi, panic);
}

void BlockProcessor::measureLoad(juce::int64 startTicks, int numSamples)
{
    const auto elapsed =
        (float)juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - startTicks);
    const float budget = (float)numSamples / std::max(1.0f, sampleRate);
    const float percent = budget > 0.0f ? elapsed * 100.0f / budget : 0.0f;
    cpuLoad = juce::jlimit(0.0f, 100.0f, cpuLoad + (percent - cpuLoad) * 0.01f);
    core.getAudioState().cpuLoad.store(cpuLoad);
}

void BlockProcessor::takeSliceTransport(int offset, int sliceLength)
{
    auto* head = core.getPlayHead();
    if (head == nullptr)
        return;

    juce::AudioPlayHead::PositionInfo position;
    const auto answer = head->getPosition();
    const bool ok = answer.hasValue();
    if (ok)
        position = *answer;

    double bpm = position.getBpm().orFallback(0.0);
    if (bpm <= 0.0)
        bpm = 120.0;
    auto signature = position.getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{0, 0});
    if (signature.numerator == 0)
        signature.numerator = 4;
    if (signature.denominator == 0)
        signature.denominator = 4;

    const double reportedPpq = position.getPpqPosition().orFallback(0.0);
    const bool playing = position.getIsPlaying();
    if (ok && playing)
        advancePosition(position, bpm, offset, sampleRate, reportedPpq);

    auto& proxyPlayHead = core.getProxyPlayHead();
    const double ppq = position.getPpqPosition().orFallback(0.0);
    const auto previous = proxyPlayHead.getPosition();
    const bool previousPlaying = previous.hasValue() && previous->getIsPlaying();
    const bool stale = ok && playing && previousPlaying && ppq == lastPpq;
    lastPpq = ppq;

    auto& engine = core.getEngine();
    const auto loop = position.getLoopPoints().orFallback(juce::AudioPlayHead::LoopPoints{});
    engine.setTempo((float)bpm);
    engine.setTransportState(playing, position.getIsRecording());
    engine.setTimeSignature(signature.numerator, signature.denominator);
    if (playing && position.getIsLooping())
        engine.setLoop(true, loop.ppqStart, loop.ppqEnd);
    else
        engine.setLoop(false, 0.0, 0.0);

    // A host that repeats one position for consecutive slices: move on as if it had.
    if (stale)
    {
        advancePosition(position, bpm, staleSamples, sampleRate, reportedPpq);
        staleSamples += sliceLength;
    }
    else
    {
        staleSamples = sliceLength;
    }

    engine.setPpqPosition(position.getPpqPosition().orFallback(0.0));

    if (ok)
    {
        position.setBpm(bpm);
        position.setTimeSignature(signature);
        proxyPlayHead.setPosition(position);
    }
}

void BlockProcessor::copyIntoHostSource(const juce::MidiBuffer& midi)
{
    if (hostMidiSource == nullptr)
        return;

    auto& events = hostMidiSource->events;
    events.clear();
    MidiAppender appender(events);
    auto& console = runtime.getPrintBuffer();

    // Every event the host sent reaches the patch: the source's buffer, reserved when it was
    // made (8192 bytes), grows like the host's own to the largest slice it is given and then
    // stays. (A buffer handed over in exchange would carry the patch's MIDI back out every other
    // block, so that neither could be sized by what it alone holds.)
    for (const auto metadata : midi)
    {
        if (metadata.numBytes > 0 && metadata.data[0] == 0xF0 && metadata.numBytes > maxHostSysexBytes)
        {
            note(console, "Host MIDI: a system exclusive message longer than 4096 bytes was dropped");
            continue;
        }

        appender.add(metadata.data, metadata.numBytes, metadata.samplePosition);
    }
}

void BlockProcessor::translateMidi(const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        // Raw bytes: building a juce::MidiMessage of a long message would allocate.
        const auto* data = metadata.data;
        if (metadata.numBytes < 1 || data[0] < 0x80 || data[0] >= 0xF0)
            continue;

        const int pos = metadata.samplePosition;
        const int kind = data[0] & 0xF0;
        const int channel = (data[0] & 0x0F) + 1;
        const int first = metadata.numBytes > 1 ? data[1] & 0x7F : 0;
        const int second = metadata.numBytes > 2 ? data[2] & 0x7F : 0;

        // Pitch wheel, pressures and all-notes-off reach the patch through the "Host" MIDI source only.
        if (kind == 0x90 && second > 0)
        {
            handleNoteOn(pos, first, channel);
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            if (!sustainHeld)
            {
                handleNoteOff(pos, first, channel);
            }
            else
            {
                // A note already waiting for the pedal needs no second note-off,
                // and so the list never grows past its reserved room.
                const HeldNoteOff held{(juce::uint8)first, (juce::uint8)channel};
                const bool known = std::any_of(heldNoteOffs.begin(), heldNoteOffs.end(),
                                               [&](const HeldNoteOff& h)
                                               { return h.note == held.note && h.channel == held.channel; });
                if (!known)
                    heldNoteOffs.push_back(held);
            }
        }
        else if (kind == 0xB0 && first != 123)
        {
            const float value01 = (float)second / 127.0f;
            if (first == 64)
            {
                const bool wasHeld = sustainHeld;
                sustainHeld = value01 >= 0.5f;
                if (wasHeld && !sustainHeld)
                    releaseHeldNotes(pos);
            }
            core.followController(pos, first, value01);
            handleController(pos, first, channel, value01);
        }
    }
}

void BlockProcessor::releaseHeldNotes(int samplePos)
{
    for (const auto& held : heldNoteOffs)
        handleNoteOff(samplePos, held.note, held.channel);
    heldNoteOffs.clear();
}

void BlockProcessor::handleNoteOn(int samplePos, int note, int channel)
{
    learnMode->noteMidiNote(channel, note);
    core.postEngineEvent(makeSequencerEvent(UgEvent::noteOn, samplePos).setArg1(note).setArg2(channel));
}

void BlockProcessor::handleNoteOff(int samplePos, int note, int channel)
{
    core.postEngineEvent(makeSequencerEvent(UgEvent::noteOff, samplePos).setArg1(note).setArg2(channel));
}

void BlockProcessor::handleController(int samplePos, int number, int channel, float value)
{
    learnMode->noteMidiCc(channel, number);
    core.postEngineEvent(makeSequencerEvent(UgEvent::controller, samplePos)
                             .setInt((int)(value * 127.0f))
                             .setArg1(number)
                             .setArg2(channel));
}

void BlockProcessor::handleParameterChange(int samplePos, int parameterIndex, float value)
{
    learnMode->notePluginParameter(parameterIndex);
    core.postEngineEvent(
        makeSequencerEvent(UgEvent::hostParameter, samplePos).setFloat(value).setInt(parameterIndex));
}

void BlockProcessor::renderHostedGraph(juce::AudioBuffer<float>& slice, juce::MidiBuffer& midi, bool panic)
{
    midi.clear();
    hostMidiOutput->takeBlock(midi, slice.getNumSamples());

    if (panic)
    {
        // The "Host" output ends its notes too when the MIDI output module
        // passes the panic on: the host gets each channel's all-notes-off once,
        // at the start of the slice, ahead of what else the slice sends.
        panicMidi->clear();
        addAllNotesOff(*panicMidi);
        for (const auto metadata : midi)
            if (!isAllNotesOff(metadata.data, metadata.numBytes))
                panicMidi->addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
        midi.clear();
        midi.addEvents(*panicMidi, 0, -1, 0);
    }

    graphMidi->clear();
    if (panic)
        addAllNotesOff(*graphMidi);

    hosting->getFilterGraph().processBlock(slice, *graphMidi);
    MidiAppender(midi).addEvents(*graphMidi, 0, slice.getNumSamples(), 0);
}
