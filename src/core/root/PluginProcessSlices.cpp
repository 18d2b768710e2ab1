// The audio-thread side of the concrete core: the hooks of block processing,
// the pre- and post-slice work and the musical-time signature.
#include "arrangement/AutomationItc.h"
#include "core/MidiOutputSinkModule.h"
#include "core/Player.h"
#include "core/WrapperType.h"
#include "core/root/PluginProcess.h"
#include "core/root/TavGraphPlayHead.h"
#include "core/root/TransportInfoSourceImpl.h"
#include "foundation/queues/InnerEventQueue.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "patch/TransportSettings.h"
#include "timing/midi/GenericMidiOutput.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEvent.h"

#include <cstring>

namespace
{
// Addresses an event to the sequencer module (id 3) in the engine's input chain, timed by its
// sample offset. The caller chains on the payload, whose slots differ by type: notes use arg1 and
// arg2, while a host parameter uses the float and the int.
UgEvent makeSequencerEvent(int type, int samplePos)
{
    return UgEvent(type).targetInputChainModule(PluginProcess::sequencerModuleId).setTime(samplePos);
}

void note(PrintBuffer& console, const char* text)
{
    console.print(text, (int)std::strlen(text), 0);
}
} // namespace

// The velocity is dropped here: the posted event carries only the note and the channel.
void PluginProcess::handleNoteOn(int samplePos, int note, juce::uint8, int channel)
{
    controllerMapper->noteMidiNote(channel, note);
    postEngineEvent(makeSequencerEvent(UgEvent::noteOn, samplePos).setArg1(note).setArg2(channel));
}

void PluginProcess::handleNoteOff(int samplePos, int note, int channel)
{
    postEngineEvent(makeSequencerEvent(UgEvent::noteOff, samplePos).setArg1(note).setArg2(channel));
}

void PluginProcess::handleAllNotesOff(int, int) {}

void PluginProcess::handleController(int samplePos, const ControllerAddress& address, float value)
{
    // Pitch wheel and pressures reach the patch through the "Host" MIDI source only.
    if (address.number > 127)
        return;

    controllerMapper->noteMidiCc(address.channel, address.number);
    // The cast truncates, so a value of 0.5 gives 63 and 1.0 gives 127.
    postEngineEvent(makeSequencerEvent(UgEvent::controller, samplePos)
                        .setInt((int)(value * 127.0f))
                        .setArg1(address.number)
                        .setArg2(address.channel));
}

void PluginProcess::handlePolyPressure(int, const ControllerAddress&, int, float) {}

void PluginProcess::handleParameterChange(int samplePos, int parameterIndex, float value)
{
    controllerMapper->notePluginParameter(parameterIndex);
    postEngineEvent(
        makeSequencerEvent(UgEvent::hostParameter, samplePos).setFloat(value).setInt(parameterIndex));
}

void PluginProcess::requestPanic() noexcept
{
    // Only a flag is set, so several requests before the next slice end in a single panic.
    panicRequest.store(true);
}

transport::TransportInfoSource& PluginProcess::getTransportInfoSource() noexcept
{
    return *transportInfo;
}

// Prepares what the rest of the slice reads: transport position, panic state, metre, signature,
// latency and MIDI input. The order matters, since later steps use members set by earlier ones.
void PluginProcess::processBlockSlice(juce::AudioBuffer<float>& slice, juce::MidiBuffer& sliceMidi)
{
    const auto position = graphPlayHead->getPosition();
    // Without a position, the transport info and currentTempo keep their values from the last
    // slice that had one.
    if (position.hasValue())
    {
        transportInfo->set(position->getIsPlaying(), position->getPpqPosition().orFallback(0.0));
        currentTempo = position->getBpm().orFallback(120.0);
    }

    // Reads and clears the request in one step. renderHostedGraph looks at slicePanic rather than
    // the flag, so a request arriving in mid-slice waits whole for the next one.
    slicePanic = panicRequest.exchange(false);
    if (slicePanic && sequencerModule != nullptr)
        sequencerModule->panicReset();

    // Has to come before maintainSignature, because updateSignature reads bars, signatures and
    // tempos through currentMetre.
    auto* newestMetre = metreSnapshots.takeNewest();
    newMetreInSlice = newestMetre != currentMetre;
    currentMetre = newestMetre;
    if (auto* metronome = metronomeNode.load(std::memory_order_acquire))
        metronome->setMetreSnapshot(currentMetre);

    if (position.hasValue())
        maintainSignature(*position);

    const int latency = filterGraph->getLatencySamples();
    // The MIDI output module and the host are told only when the graph's latency differs from the
    // one last reported.
    if (latency != getLatencySamples())
    {
        if (midiOutputModule != nullptr)
            midiOutputModule->setLatency(latency);
        setLatencySamples(latency);
    }

    // Must run before fillAll, which is handed the same buffer, so that the host's own events are
    // what gets copied.
    copyIntoHostSource(sliceMidi);
    midiSources->fillAll(sliceMidi, slice.getNumSamples());

    // Called in every slice, also with false, so that the module's panic state ends after one
    // slice.
    if (midiOutputModule != nullptr)
        midiOutputModule->setPanic(slicePanic);
}

void PluginProcess::beginSlice(float, int numSamples)
{
    if (sequencerModule != nullptr)
        sequencerModule->setBlockLength(numSamples);
}

void PluginProcess::copyIntoHostSource(const juce::MidiBuffer& sliceMidi)
{
    if (hostMidiSource == nullptr)
        return;

    auto& events = hostMidiSource->events;
    events.clear();

    // The source's buffer was reserved when it was made (8192 bytes); what
    // would not fit is left out rather than grown on the audio thread.
    constexpr int room = 8192;
    for (const auto metadata : sliceMidi)
    {
        // Only the oversized message is skipped and the loop goes on; one of exactly 4096 bytes
        // still passes.
        if (metadata.numBytes > 0 && metadata.data[0] == 0xF0 && metadata.numBytes > maxHostSysexBytes)
        {
            note(printBuffer, "Host MIDI: a system exclusive message longer than 4096 bytes was dropped");
            continue;
        }

        // juce::MidiBuffer stores a 4-byte sample position and a 2-byte size ahead of each event's
        // bytes. A three-byte note thus takes 9 bytes, and 910 of them (8190 bytes) fit in the
        // room.
        constexpr int eventHeader = (int)(sizeof(std::int32_t) + sizeof(std::uint16_t));
        if (events.data.size() + eventHeader + metadata.numBytes > room)
        {
            note(printBuffer,
                 "Host MIDI: more MIDI in one slice than the host source holds; the rest was dropped");
            // Stopping here also leaves out later events that are short enough to fit, and keeps
            // the console to one such line per slice.
            break;
        }

        events.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
    }
}

void PluginProcess::renderHostedGraph(juce::AudioBuffer<float>& slice, juce::MidiBuffer& sliceMidi)
{
    // From here on the buffer carries output: the slice's input was already copied in
    // processBlockSlice.
    sliceMidi.clear();
    hostMidiOutput->takeBlock(sliceMidi, slice.getNumSamples());

    if (slicePanic)
    {
        // The "Host" output ends its notes too when the MIDI output module
        // passes the panic on: the host gets each channel's all-notes-off once,
        // at the start of the slice, ahead of what else the slice sends.
        panicMidi.clear();
        addAllNotesOff(panicMidi);
        // The panic messages are already in panicMidi at sample 0, and juce::MidiBuffer puts a new
        // event after those with the same time, so they stay in front of anything else at sample
        // 0.
        for (const auto metadata : sliceMidi)
            if (!isAllNotesOff(metadata.data, metadata.numBytes))
                panicMidi.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
        sliceMidi.clear();
        sliceMidi.addEvents(panicMidi, 0, -1, 0);
    }

    // The graph has its own MIDI buffer, so what the "Host" output sends is not fed to the hosted
    // plug-ins. The two streams meet only after rendering.
    graphMidi.clear();
    if (slicePanic)
        addAllNotesOff(graphMidi);

    renderGraph(slice, graphMidi);
    sliceMidi.addEvents(graphMidi, 0, slice.getNumSamples(), 0);
}

void PluginProcess::renderGraph(juce::AudioBuffer<float>& slice, juce::MidiBuffer& midi)
{
    filterGraph->processBlock(slice, midi);
}

bool PluginProcess::isAllNotesOff(const juce::uint8* data, int numBytes) noexcept
{
    // The mask removes the channel, so 0xB0 to 0xBF match; 123 is the all-notes-off controller,
    // and its value byte is ignored.
    return numBytes == 3 && (data[0] & 0xF0) == 0xB0 && data[1] == 123;
}

void PluginProcess::addAllNotesOff(juce::MidiBuffer& midi)
{
    for (int channel = 1; channel <= 16; ++channel)
        midi.addEvent(juce::MidiMessage::allNotesOff(channel), 0);
}

metre::Signature PluginProcess::getSignature() const
{
    const SpinFlag::Holder holder(signatureLock);
    return signature;
}

void PluginProcess::setSignature(const metre::Signature& newSignature)
{
    const SpinFlag::Holder holder(signatureLock);
    signature = newSignature;
}

// Chooses who owns the signature. The standalone program and a plug-in on internal sync compute it
// in updateSignature; otherwise it is rebuilt from the host's position in every slice.
void PluginProcess::maintainSignature(const juce::AudioPlayHead::PositionInfo& position)
{
    const double ppq = position.getPpqPosition().orFallback(0.0);
    const bool internalSync = transportSettings != nullptr && transportSettings->isInternalSync();

    if (isStandaloneWrapper())
    {
        const auto current = getSignature();
        // Recomputes only on request or once the position leaves the current bar: with barStart 8
        // and barLength 4, positions from 8 up to but not including 12 change nothing. The
        // exchange stands first so that a pending request is cleared whichever condition holds.
        if (signatureResyncRequest.exchange(false) || ppq < current.barStart ||
            ppq >= current.barStart + current.barLength)
            updateSignature(ppq, 0);
        return;
    }

    if (internalSync)
    {
        updateSignature(ppq, 0);
        return;
    }

    const auto timeSignature = position.getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{});
    metre::Signature followed;
    followed.bpm = position.getBpm().orFallback(120.0);
    followed.barStart = position.getPpqPositionOfLastBarStart().orFallback(0.0);
    followed.numerator = timeSignature.numerator;
    followed.denominator = timeSignature.denominator;
    // The bar length is in quarter notes: 4/4 gives 4.0 and 6/8 gives 3.0.
    followed.barLength = (double)followed.numerator * 4.0 / (double)followed.denominator;
    followed.sigStartTick = 0;
    setSignature(followed);
}

void PluginProcess::updateSignature(double ppq, int sampleOffset)
{
    const bool internalSync = transportSettings != nullptr && transportSettings->isInternalSync();
    const bool standalone = isStandaloneWrapper();
    // A plug-in that follows the host leaves here, so the signature maintainSignature took from
    // the host is not overwritten.
    if (!standalone && !internalSync)
        return;

    auto sig = getSignature();
    // Without a usable metre snapshot, barStart moves by whole bars of the current length. From
    // barStart 4 and barLength 4, position 13 gives floor(2.25) = 2 bars, so 12; position 1 gives
    // floor(-0.75) = -1, so 0. A barLength of zero leaves barStart alone and avoids the division.
    if (currentMetre != nullptr && !currentMetre->signaturesByTick.empty() &&
        !currentMetre->temposByTick.empty())
        metre::signatureAt(ppq, currentMetre->bars, currentMetre->signaturesByTick,
                           currentMetre->temposByTick, sig);
    else if (sig.barLength > 0.0)
        sig.barStart += std::floor((ppq - sig.barStart) / sig.barLength) * sig.barLength;
    // On internal sync the tempo read from the play head replaces the one found in the metre.
    if (internalSync)
        sig.bpm = currentTempo;

    setSignature(sig);
    graphPlayHead->setSignature(sig);

    if (standalone)
        if (auto* player = Player::getStandalonePlayer())
        {
            // Under external sync the player's tempo is left alone, while its time signature and
            // bar start are still updated.
            if (!externalSync)
                player->setTempoAt(sig.bpm, sampleOffset);
            player->setTimeSignatureNow(sig.numerator, sig.denominator);
            player->setBarStart(sig.barStart);
        }
}

void PluginProcess::prepareForNewDocument()
{
    // Curve edits still waiting for their update must not reach the next document.
    automationItc->handleUpdateNowIfNeeded();
    {
        // The lock keeps the audio callback out while the engine is reset, and is released before
        // the queue is cleared.
        const juce::ScopedLock lock(getCallbackLock());
        getEngine().resetAll();
    }
    innerEventQueue->clear();

    if (isStandaloneWrapper())
        if (auto* player = Player::getStandalonePlayer())
        {
            player->setPlaying(false);
            player->setPosition(0.0);
        }

    PluginCore::prepareForNewDocument();
}

void PluginProcess::numChannelsChanged(int, int)
{
    const juce::ScopedLock lock(getCallbackLock());
    resetEngine();
}

// Enables the event queue and the mappings, which releaseProcessing turns off again.
void PluginProcess::prepareProcessing(double sampleRate, int blockSize)
{
    innerEventQueue->setEnabled(true);
    controllerMappings->setActive(true);
    filterGraph->prepareToPlay(sampleRate, blockSize);
    midiSources->setSampleRate(sampleRate);
}

void PluginProcess::releaseProcessing()
{
    innerEventQueue->setEnabled(false);
    controllerMappings->setActive(false);
    filterGraph->releaseResources();
}

// Takes no lock itself; numChannelsChanged holds the callback lock around its call.
void PluginProcess::resetEngine()
{
    getEngine().resetAll();
}
