#include "root/RealTimeRuntime.h"

#include "arrangement/AutomationItc.h"
#include "core/runtime/MidiOutputSinkModule.h"
#include "core/transport/Player.h"
#include "core/WrapperType.h"
#include "root/DocumentParts.h"
#include "root/HostingParts.h"
#include "root/TavGraphPlayHead.h"
#include "root/TeardownStack.h"
#include "root/TransportInfoSourceImpl.h"
#include "foundation/queues/InnerEventQueue.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "mappings/ControllerMapper.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyStates.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/settings/TransportSettings.h"
#include "patterns/RtPlaylist.h"
#include "timing/midi/GenericMidiOutput.h"
#include "timing/midi/MidiAppender.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/midi/SyncListener.h"
#include "timing/midi/SyncSources.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEvent.h"

#include <cstring>
#include <ctime>
#include <type_traits>

namespace
{
// The runtime's plain values have nothing to release, so the teardown needs no place for them.
static_assert(std::is_trivially_destructible_v<HostParameterChanges> &&
              std::is_trivially_destructible_v<metre::Signature> &&
              std::is_trivially_destructible_v<SpinFlag> && std::is_trivially_destructible_v<std::mt19937>);

UgEvent makeSequencerEvent(int type, int samplePos)
{
    return UgEvent(type).targetInputChainModule(SequencerModule::moduleId).setTime(samplePos);
}

void note(PrintBuffer& console, const char* text)
{
    console.print(text, (int)std::strlen(text), 0);
}
} // namespace

/** Hands an external clock's transport commands to the standalone player's queue. */
class RealTimeRuntime::PlayerSync : public midi::SyncPlayer
{
public:
    explicit PlayerSync(Player& player) : player(player) {}

    void setTempo(double bpm) override { player.setTempo(bpm); }
    void setPosition(double quarters) override { player.setPosition(quarters); }
    void setPlaying(bool playing) override { player.setPlaying(playing); }

private:
    Player& player;
};

RealTimeRuntime::RealTimeRuntime(PluginCore& coreToServe)
    : core(coreToServe), random((std::mt19937::result_type)std::time(nullptr))
{
}

RealTimeRuntime::~RealTimeRuntime() = default;

void RealTimeRuntime::build(std::initializer_list<Member> members, TeardownStack& teardown)
{
    for (auto member : members)
        switch (member)
        {
        case Member::messageQueue:
            teardown.make("UI message queue", messageQueue, 8192);
            break;
        case Member::messageQueueTimer:
            teardown.make("message-queue timer", messageQueueTimer, *messageQueue);
            break;
        case Member::graphPlayHead:
            teardown.make("graph play head", graphPlayHead, core.getProxyPlayHead());
            break;
        case Member::realtimePool:
            teardown.make("real-time pool", realtimePool, 16 * 1024 * 1024);
            break;
        case Member::valueHeap:
            teardown.make("value heap", valueHeap, *realtimePool);
            break;
        case Member::objectFactory:
            teardown.make("object factory", objectFactory, *valueHeap);
            break;
        case Member::printBuffer:
            teardown.make("print buffer", printBuffer, 32768);
            break;
        case Member::midiSources:
            teardown.make("MIDI source registry", midiSources, &core);
            break;
        case Member::midiSinks:
            teardown.make("MIDI sink registry", midiSinks, &core);
            break;
        case Member::hostMidiSource:
            teardown.hold("host MIDI source", hostMidiSource);
            hostMidiSource = makeRawMidiSource();
            break;
        case Member::hostMidiOutput:
            teardown.hold("host MIDI output", hostMidiOutput);
            hostMidiOutput = std::make_shared<GenericMidiOutput>("Host", &core);
            break;
        case Member::graphOrders:
            teardown.make("reset order", resetOrder);
            teardown.make("tick order", tickOrder);
            teardown.make("processing order", processingOrder);
            break;
        case Member::snapshotQueue:
            teardown.make("snapshot queue", snapshotQueue);
            break;
        case Member::commandQueue:
            teardown.make("command queue", commandQueue);
            break;
        case Member::keyPressEvents:
            teardown.make("key-press events", keyPressEvents);
            break;
        case Member::keyStates:
            teardown.make("key states", keyStates);
            break;
        case Member::innerEventQueue:
            teardown.make("inner event queue", innerEventQueue);
            break;
        case Member::rtPlaylist:
            teardown.make("real-time playlist", rtPlaylist, *innerEventQueue);
            break;
        case Member::metreSnapshots:
            teardown.make("metre snapshot queue", metreSnapshots);
            break;
        case Member::sliceMidi:
            teardown.make("host MIDI buffer", graphMidi).ensureSize(2048);
            teardown.make("panic MIDI buffer", panicMidi).ensureSize(16384);
            break;
        case Member::transportInfo:
            teardown.make("transport information", transportInfo);
            break;
        case Member::connectionChanges:
            teardown.make("connection-change queue", connectionChanges);
            break;
        case Member::clockSync:
            teardown.hold("sync sources", syncSources);
            teardown.hold("player sync", playerSync);
            teardown.hold("sync listener", syncListener);
            if (auto* player = Player::getStandalonePlayer())
            {
                syncSources = std::make_unique<midi::SyncSources>();
                playerSync = std::make_unique<PlayerSync>(*player);
                syncListener = std::make_unique<midi::SyncListener>(*syncSources, playerSync.get());
            }
            break;
        }
}

void RealTimeRuntime::fill(OperatorServices& services)
{
    auto& mine = services.realTime;
    mine.pool = realtimePool.get();
    mine.values = objectFactory.get();
    mine.console = &*printBuffer;
    mine.argumentsPending = &resetRequest;
    mine.midiSinks = midiSinks.get();
    mine.midiSources = midiSources.get();
    mine.signature = this;
    mine.messageQueue = &*messageQueue;
    mine.random = &random;
    mine.keyPressEvents = keyPressEvents.get();
    mine.keyStates = keyStates.get();
    mine.hostParameterChanges = &hostParameterChanges;
}

void RealTimeRuntime::connectEngine(UgEngine& engine, DocumentParts& document)
{
    SequencerModule::registerWith(engine);
    MidiOutputSinkModule::registerWith(engine);
    engine.createModule(SequencerModule::typeId, SequencerModule::chain, SequencerModule::moduleId);
    engine.createModule(MidiOutputSinkModule::typeId, MidiOutputSinkModule::chain,
                        MidiOutputSinkModule::moduleId);

    midiOutputModule = MidiOutputSinkModule::find(engine);
    if (midiOutputModule != nullptr)
        midiOutputModule->setSinkRegistry(midiSinks.get());

    sequencerModule = SequencerModule::find(engine);
    if (sequencerModule != nullptr)
    {
        SequencerModule::Services services;
        services.connectionChanges = &*connectionChanges;
        services.signatures = this;
        services.heap = valueHeap.get();
        services.snapshots = &*snapshotQueue;
        services.commands = &*commandQueue;
        services.resetRequest = &resetRequest;
        services.core = this;
        services.console = &*printBuffer;
        services.innerEvents = innerEventQueue.get();
        services.hostParameters = &hostParameterChanges;
        services.poolSnapshots = &document.getPoolSnapshots();
        services.scales = &document.getScalesConduit();
        services.playlist = rtPlaylist.get();
        services.keyPresses = keyPressEvents.get();
        services.mappings = &document.getEngineMappings();
        services.automation = &document.getAutomationItc();
        sequencerModule->setServices(services);
        innerEventQueue->setHandler(SequencerModule::innerEventKind, sequencerModule);
    }

    document.rebuildRuntimeSnapshot();

    engine.setNumOutputs(0);
    engine.enable();
}

void RealTimeRuntime::start()
{
    printBuffer->setEnabled(true);
    slicePanic = false;

    midiSources->add("Host", hostMidiSource);
    midiSinks->add("Host", hostMidiOutput);
}

void RealTimeRuntime::connect(DocumentParts& document, HostingParts& hostingParts, ControllerMapper& learn)
{
    transportSettings = &document.getTransportSettings();
    arrangerSettings = &document.getArrangerSettings();
    arrangerSettings->addListener(this);
    transportSettings->addListener(this);
    hosting = &hostingParts;
    learnMode = &learn;
}

void RealTimeRuntime::loadClockSources(juce::PropertiesFile* settings)
{
    if (syncSources != nullptr && settings != nullptr)
        syncSources->load(*settings);
}

void RealTimeRuntime::stopMessageTimer()
{
    if (messageQueueTimer.has_value())
        messageQueueTimer->stopTimer();
}

void RealTimeRuntime::disconnect()
{
    // A constructor that threw may have built only some members.
    if (printBuffer.has_value())
        printBuffer->setEnabled(false);
    if (arrangerSettings != nullptr)
        arrangerSettings->removeListener(this);
    if (transportSettings != nullptr)
        transportSettings->removeListener(this);
    if (midiSinks != nullptr)
        midiSinks->remove(hostMidiOutput.get());
    if (midiSources != nullptr)
        midiSources->remove(hostMidiSource.get());

    // No clock message may reach the player once teardown has begun.
    syncListener.reset();
}

void RealTimeRuntime::saveClockSources(juce::PropertiesFile* settings)
{
    if (syncSources != nullptr && settings != nullptr)
        syncSources->save(*settings);
}

void RealTimeRuntime::disconnectEngine()
{
    if (innerEventQueue != nullptr)
        innerEventQueue->removeHandler(sequencerModule);
    if (sequencerModule != nullptr)
        sequencerModule->setServices({});
    if (midiOutputModule != nullptr)
        midiOutputModule->setSinkRegistry(nullptr);

    // The parts built after the runtime go first.
    transportSettings = nullptr;
    arrangerSettings = nullptr;
    hosting = nullptr;
    learnMode = nullptr;
}

void RealTimeRuntime::broadcasterChanged(Broadcaster& source)
{
    if (&source == transportSettings)
        applyTransportSyncSettings();
    else if (&source == arrangerSettings)
        applyArrangerLoop();
}

void RealTimeRuntime::applyArrangerLoop()
{
    auto* player = Player::getStandalonePlayer();
    if (player == nullptr || !isStandaloneWrapper())
        return;

    player->setLooping(arrangerSettings->isLoopEnabled());
    const auto range = arrangerSettings->getLoopRange();
    player->setLoopRange(range.first, range.second);
}

void RealTimeRuntime::applyTransportSyncSettings()
{
    if (isStandaloneWrapper())
    {
        externalSync = transportSettings->isExternalSync();
        if (syncListener != nullptr)
            syncListener->setEnabled(externalSync);
        signatureResyncRequest.store(true);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        graphPlayHead->setUseHostSignature(false);
    }
    else
    {
        // With internal sync, hosted plug-ins see the program's own time signature instead of the host's.
        graphPlayHead->setUseHostSignature(!transportSettings->isInternalSync());
    }
}

transport::TransportInfoSource& RealTimeRuntime::getTransportInfoSource() noexcept
{
    return *transportInfo;
}

//==============================================================================
void RealTimeRuntime::handleNoteOn(int samplePos, int note, int channel)
{
    learnMode->noteMidiNote(channel, note);
    core.postEngineEvent(makeSequencerEvent(UgEvent::noteOn, samplePos).setArg1(note).setArg2(channel));
}

void RealTimeRuntime::handleNoteOff(int samplePos, int note, int channel)
{
    core.postEngineEvent(makeSequencerEvent(UgEvent::noteOff, samplePos).setArg1(note).setArg2(channel));
}

void RealTimeRuntime::handleController(int samplePos, const PluginCore::ControllerAddress& address,
                                       float value)
{
    // Pitch wheel and pressures reach the patch through the "Host" MIDI source only.
    if (address.number > 127)
        return;

    learnMode->noteMidiCc(address.channel, address.number);
    core.postEngineEvent(makeSequencerEvent(UgEvent::controller, samplePos)
                             .setInt((int)(value * 127.0f))
                             .setArg1(address.number)
                             .setArg2(address.channel));
}

void RealTimeRuntime::handleParameterChange(int samplePos, int parameterIndex, float value)
{
    learnMode->notePluginParameter(parameterIndex);
    core.postEngineEvent(
        makeSequencerEvent(UgEvent::hostParameter, samplePos).setFloat(value).setInt(parameterIndex));
}

void RealTimeRuntime::beginSlice(int numSamples)
{
    if (sequencerModule != nullptr)
        sequencerModule->setBlockLength(numSamples);
}

void RealTimeRuntime::processBlockSlice(juce::AudioBuffer<float>& slice, juce::MidiBuffer& sliceMidi)
{
    const auto position = graphPlayHead->getPosition();
    if (position.hasValue())
    {
        transportInfo->set(position->getIsPlaying(), position->getPpqPosition().orFallback(0.0));
        currentTempo = position->getBpm().orFallback(120.0);
    }

    slicePanic = panicRequest.exchange(false);
    if (slicePanic && sequencerModule != nullptr)
        sequencerModule->panicReset();

    auto* newestMetre = metreSnapshots->takeNewest();
    newMetreInSlice = newestMetre != currentMetre;
    currentMetre = newestMetre;
    if (auto* metronome = hosting->getMetronomeNode())
        metronome->setMetreSnapshot(currentMetre);

    if (position.hasValue())
        maintainSignature(*position);

    const int latency = hosting->getFilterGraph().getLatencySamples();
    if (latency != core.getLatencySamples())
    {
        if (midiOutputModule != nullptr)
            midiOutputModule->setLatency(latency);
        core.setLatencySamples(latency);
    }

    copyIntoHostSource(sliceMidi);
    midiSources->fillAll(sliceMidi, slice.getNumSamples());

    if (midiOutputModule != nullptr)
        midiOutputModule->setPanic(slicePanic);
}

void RealTimeRuntime::copyIntoHostSource(const juce::MidiBuffer& sliceMidi)
{
    if (hostMidiSource == nullptr)
        return;

    auto& events = hostMidiSource->events;
    events.clear();
    MidiAppender appender(events);

    // The source's buffer was reserved when it was made (8192 bytes); what
    // would not fit is left out rather than grown on the audio thread.
    constexpr int room = 8192;
    for (const auto metadata : sliceMidi)
    {
        if (metadata.numBytes > 0 && metadata.data[0] == 0xF0 && metadata.numBytes > maxHostSysexBytes)
        {
            note(*printBuffer, "Host MIDI: a system exclusive message longer than 4096 bytes was dropped");
            continue;
        }

        constexpr int eventHeader = (int)(sizeof(std::int32_t) + sizeof(std::uint16_t));
        if (events.data.size() + eventHeader + metadata.numBytes > room)
        {
            note(*printBuffer,
                 "Host MIDI: more MIDI in one slice than the host source holds; the rest was dropped");
            break;
        }

        appender.add(metadata.data, metadata.numBytes, metadata.samplePosition);
    }
}

void RealTimeRuntime::renderHostedGraph(juce::AudioBuffer<float>& slice, juce::MidiBuffer& sliceMidi)
{
    sliceMidi.clear();
    hostMidiOutput->takeBlock(sliceMidi, slice.getNumSamples());

    if (slicePanic)
    {
        // The "Host" output ends its notes too when the MIDI output module
        // passes the panic on: the host gets each channel's all-notes-off once,
        // at the start of the slice, ahead of what else the slice sends.
        panicMidi->clear();
        addAllNotesOff(*panicMidi);
        for (const auto metadata : sliceMidi)
            if (!isAllNotesOff(metadata.data, metadata.numBytes))
                panicMidi->addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
        sliceMidi.clear();
        sliceMidi.addEvents(*panicMidi, 0, -1, 0);
    }

    graphMidi->clear();
    if (slicePanic)
        addAllNotesOff(*graphMidi);

    hosting->getFilterGraph().processBlock(slice, *graphMidi);
    MidiAppender(sliceMidi).addEvents(*graphMidi, 0, slice.getNumSamples(), 0);
}

bool RealTimeRuntime::isAllNotesOff(const juce::uint8* data, int numBytes) noexcept
{
    return numBytes == 3 && (data[0] & 0xF0) == 0xB0 && data[1] == 123;
}

void RealTimeRuntime::addAllNotesOff(juce::MidiBuffer& midi)
{
    for (int channel = 1; channel <= 16; ++channel)
        midi.addEvent(juce::MidiMessage::allNotesOff(channel), 0);
}

//==============================================================================
metre::Signature RealTimeRuntime::getSignature() const
{
    const SpinFlag::Holder holder(signatureLock);
    return signature;
}

void RealTimeRuntime::setSignature(const metre::Signature& newSignature)
{
    const SpinFlag::Holder holder(signatureLock);
    signature = newSignature;
}

void RealTimeRuntime::maintainSignature(const juce::AudioPlayHead::PositionInfo& position)
{
    const double ppq = position.getPpqPosition().orFallback(0.0);
    const bool internalSync = transportSettings != nullptr && transportSettings->isInternalSync();

    if (isStandaloneWrapper())
    {
        const auto current = getSignature();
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
    followed.barLength = (double)followed.numerator * 4.0 / (double)followed.denominator;
    followed.sigStartTick = 0;
    setSignature(followed);
}

void RealTimeRuntime::updateSignature(double ppq, int sampleOffset)
{
    const bool internalSync = transportSettings != nullptr && transportSettings->isInternalSync();
    const bool standalone = isStandaloneWrapper();
    if (!standalone && !internalSync)
        return;

    auto sig = getSignature();
    if (currentMetre != nullptr && !currentMetre->signaturesByTick.empty() &&
        !currentMetre->temposByTick.empty())
        metre::signatureAt(ppq, currentMetre->bars, currentMetre->signaturesByTick,
                           currentMetre->temposByTick, sig);
    else if (sig.barLength > 0.0)
        sig.barStart += std::floor((ppq - sig.barStart) / sig.barLength) * sig.barLength;
    if (internalSync)
        sig.bpm = currentTempo;

    setSignature(sig);
    graphPlayHead->setSignature(sig);

    if (standalone)
        if (auto* player = Player::getStandalonePlayer())
        {
            if (!externalSync)
                player->setTempoAt(sig.bpm, sampleOffset);
            player->setTimeSignatureNow(sig.numerator, sig.denominator);
            player->setBarStart(sig.barStart);
        }
}
