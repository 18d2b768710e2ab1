/*
 * Builds, wires and lets go of the objects that the audio and message threads share, and does the
 * work ahead of each slice. build() makes the members and puts them on the teardown stack; fill()
 * and connectEngine() then hand out raw pointers to them, so those members must exist first. In a
 * slice, prepareSlice() takes position, tempo and newest metre, and from them the signature is
 * worked out and passed to the play head and the standalone player. disconnect() and
 * disconnectEngine() undo the wiring before the members are released.
 */
#include "root/RealTimeRuntime.h"

#include "arrangement/AutomationItc.h"
#include "core/PluginCore.h"
#include "core/WrapperType.h"
#include "core/runtime/MidiOutputSinkModule.h"
#include "core/transport/Player.h"
#include "foundation/queues/InnerEventQueue.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyStates.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/TransportSettings.h"
#include "patterns/RtPlaylist.h"
#include "root/DocumentParts.h"
#include "root/HostingParts.h"
#include "root/TavGraphPlayHead.h"
#include "root/TeardownStack.h"
#include "root/TransportInfoSourceImpl.h"
#include "timing/midi/GenericMidiOutput.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/midi/SyncListener.h"
#include "timing/midi/SyncSources.h"
#include "ugen/engine/UgEngine.h"

#include <ctime>
#include <type_traits>

namespace
{
// The runtime's plain values have nothing to release, so the teardown needs no place for them.
static_assert(std::is_trivially_destructible_v<HostParameterChanges> &&
              std::is_trivially_destructible_v<metre::Signature> &&
              std::is_trivially_destructible_v<SpinFlag> && std::is_trivially_destructible_v<std::mt19937>);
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
    // Not owned. build() makes this object only when a standalone player exists.
    Player& player;
};

// The block processor gets a reference to this runtime while the members declared after it are not
// yet constructed, so its constructor may keep the reference but not use them.
RealTimeRuntime::RealTimeRuntime(PluginCore& coreToServe)
    : core(coreToServe), blocks(coreToServe, *this), random((std::mt19937::result_type)std::time(nullptr))
{
}

// Defaulted here because the header only forward-declares many of the types held by unique_ptr,
// and deleting them needs the full definitions.
RealTimeRuntime::~RealTimeRuntime() = default;

// The list decides the order and nothing checks it: a case that dereferences another member needs
// that member earlier in the list. Because release runs backwards, a member built on another is
// also gone before the one it uses.
void RealTimeRuntime::build(std::initializer_list<Member> members, TeardownStack& teardown)
{
    for (auto member : members)
        switch (member)
        {
        case Member::messageQueue:
            teardown.make("UI message queue", messageQueue, 8192);
            break;
        case Member::messageQueueTimer:
            // The timer keeps a reference to the queue, so the queue must be built first and
            // released last.
            teardown.make("message-queue timer", messageQueueTimer, *messageQueue);
            break;
        case Member::graphPlayHead:
            teardown.make("graph play head", graphPlayHead, core.getProxyPlayHead());
            break;
        case Member::realtimePool:
            teardown.make("real-time pool", realtimePool, 16 * 1024 * 1024);
            break;
        case Member::valueHeap:
            // Start of a chain: the heap takes the pool, and the object factory takes the heap.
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
            blocks.makeHostMidiSource(teardown);
            break;
        case Member::hostMidiOutput:
            blocks.makeHostMidiOutput(teardown);
            break;
        case Member::graphOrders:
            // One list entry makes three objects, which are released as processing, tick, then
            // reset order.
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
            blocks.makeSliceBuffers(teardown);
            break;
        case Member::transportInfo:
            teardown.make("transport information", transportInfo);
            break;
        case Member::connectionChanges:
            teardown.make("connection-change queue", connectionChanges);
            break;
        case Member::clockSync:
            // The three places are put on the teardown stack even when no standalone player exists
            // and the pointers stay null. The listener uses the other two objects, so its place
            // comes last and it is released first.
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

// Ownership stays here. The members reached with &* are optionals and must already hold a value;
// those reached with get() would pass on null if they were not built.
void RealTimeRuntime::fill(OperatorServices& services)
{
    auto& mine = services.realTime;
    mine.pool = realtimePool.get();
    mine.values = objectFactory.get();
    mine.console = &*printBuffer;
    // The same atomic goes to the sequencer module as its resetRequest, so operators and module
    // share one flag.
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

// Needs the queues, heap, registries and playlist built. A module type is registered before an
// instance is created, and the instance is then looked up; a failed lookup leaves null, which the
// slice work tests for.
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
        // disconnectEngine() takes this handler out again before the module loses its services.
        innerEventQueue->setHandler(SequencerModule::innerEventKind, sequencerModule);
    }

    document.rebuildRuntimeSnapshot();

    engine.setNumOutputs(0);
    // Enabled last, when the modules already hold their services and the runtime snapshot has been
    // rebuilt.
    engine.enable();
}

// The registries and the "Host" source and output must be built by now. disconnect() removes the
// same two objects by their address.
void RealTimeRuntime::start()
{
    printBuffer->setEnabled(true);

    midiSources->add("Host", blocks.getHostMidiSource());
    midiSinks->add("Host", blocks.getHostMidiOutput());
}

void RealTimeRuntime::connect(DocumentParts& document, HostingParts& hostingParts, ControllerMapper& learn)
{
    transportSettings = &document.getTransportSettings();
    arrangerSettings = &document.getArrangerSettings();
    arrangerSettings->addListener(this);
    transportSettings->addListener(this);
    // Must be set before the first slice, because prepareSlice() dereferences it without a test.
    hosting = &hostingParts;
    blocks.connect(hostingParts, learn);
}

// In a plug-in there are no sync sources, so nothing is loaded.
void RealTimeRuntime::loadClockSources(juce::PropertiesFile* settings)
{
    if (syncSources != nullptr && settings != nullptr)
        syncSources->load(*settings);
}

void RealTimeRuntime::stopMessageTimer()
{
    // The timer may never have been built if construction stopped early.
    if (messageQueueTimer.has_value())
        messageQueueTimer->stopTimer();
}

void RealTimeRuntime::disconnect()
{
    // A constructor that threw may have built only some members.
    if (printBuffer.has_value())
        printBuffer->setEnabled(false);
    // Only the listening ends here; both settings pointers stay set until disconnectEngine()
    // clears them.
    if (arrangerSettings != nullptr)
        arrangerSettings->removeListener(this);
    if (transportSettings != nullptr)
        transportSettings->removeListener(this);
    if (midiSinks != nullptr)
        midiSinks->remove(blocks.getHostMidiOutput().get());
    if (midiSources != nullptr)
        midiSources->remove(blocks.getHostMidiSource().get());

    // No clock message may reach the player once teardown has begun.
    syncListener.reset();
}

// Still works after disconnect(), which drops the listener but keeps the sources.
void RealTimeRuntime::saveClockSources(juce::PropertiesFile* settings)
{
    if (syncSources != nullptr && settings != nullptr)
        syncSources->save(*settings);
}

void RealTimeRuntime::disconnectEngine()
{
    // The queue lets go of the module first, then the module gets empty services so that it keeps
    // no pointers to the runtime's objects.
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
    blocks.disconnect();
}

void RealTimeRuntime::broadcasterChanged(Broadcaster& source)
{
    // The sender is recognised by address. Once disconnectEngine() has cleared both pointers,
    // neither branch can match.
    if (&source == transportSettings)
        applyTransportSyncSettings();
    else if (&source == arrangerSettings)
        applyArrangerLoop();
}

void RealTimeRuntime::applyArrangerLoop()
{
    auto* player = Player::getStandalonePlayer();
    // The loop settings drive only the program's own player; inside a plug-in host they are not
    // applied here.
    if (player == nullptr || !isStandaloneWrapper())
        return;

    player->setLooping(arrangerSettings->isLoopEnabled());
    const auto range = arrangerSettings->getLoopRange();
    player->setLoopRange(range.first, range.second);
}

// Call only after connect(), as the settings are read without a null test.
void RealTimeRuntime::applyTransportSyncSettings()
{
    if (isStandaloneWrapper())
    {
        // Besides switching the listener, this stops updateSignature() from sending the metre's
        // tempo to the player.
        externalSync = transportSettings->isExternalSync();
        if (syncListener != nullptr)
            syncListener->setEnabled(externalSync);
        // Makes the next maintainSignature() recompute even if the position has not left its bar.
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

// Defined here because converting to the base class needs the full type, which the header only
// forward-declares.
transport::TransportInfoSource& RealTimeRuntime::getTransportInfoSource() noexcept
{
    return *transportInfo;
}

//==============================================================================
bool RealTimeRuntime::prepareSlice()
{
    // When there is no position, transport information and tempo keep their last values and the
    // signature is left alone.
    const auto position = graphPlayHead->getPosition();
    if (position.hasValue())
    {
        transportInfo->set(position->getIsPlaying(), position->getPpqPosition().orFallback(0.0));
        currentTempo = position->getBpm().orFallback(120.0);
    }

    // The exchange reads and clears in one step, so several requests made before a slice give a
    // single panic.
    const bool slicePanic = panicRequest.exchange(false);
    if (slicePanic && sequencerModule != nullptr)
        sequencerModule->panicReset();

    auto* newestMetre = metreSnapshots->takeNewest();
    // Compared by address: a newly published snapshot counts as new even if its content is the
    // same. Both fields must be set before maintainSignature(), which relies on them.
    newMetreInSlice = newestMetre != currentMetre;
    currentMetre = newestMetre;
    if (auto* metronome = hosting->getMetronomeNode())
        metronome->setMetreSnapshot(currentMetre);

    if (position.hasValue())
        maintainSignature(*position);

    const int latency = hosting->getFilterGraph().getLatencySamples();
    // The core is told only when the graph's latency differs from the value it already has.
    if (latency != core.getLatencySamples())
    {
        if (midiOutputModule != nullptr)
            midiOutputModule->setLatency(latency);
        core.setLatencySamples(latency);
    }

    // Set on every slice, so the false of the next slice ends the panic.
    if (midiOutputModule != nullptr)
        midiOutputModule->setPanic(slicePanic);
    return slicePanic;
}

//==============================================================================
metre::Signature RealTimeRuntime::getSignature() const
{
    // The whole struct is copied under the flag, so a reader never mixes the numerator of one
    // update with the bar length of another.
    const SpinFlag::Holder holder(signatureLock);
    return signature;
}

// Changes only the shared copy; updateSignature() also informs the play head and the player.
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
        // With barStart 8 and barLength 4, positions from 8 up to but not including 12 need no
        // update. The resync request is tested first, so it is consumed whichever condition holds.
        const auto current = getSignature();
        // An edited metre is read again at once: while the transport stands still the position never
        // leaves its bar, and the tempo shown in the header would otherwise keep its old value.
        if (signatureResyncRequest.exchange(false) || newMetreInSlice || ppq < current.barStart ||
            ppq >= current.barStart + current.barLength)
            updateSignature(ppq, 0);
        return;
    }

    if (internalSync)
    {
        // The program's own metre applies here, so it is looked up again on every slice.
        updateSignature(ppq, 0);
        return;
    }

    // The host leads from here on. What it does not report falls back to 4/4, 120 bpm and a bar
    // start of 0.
    const auto timeSignature = position.getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{});
    metre::Signature followed;
    followed.bpm = position.getBpm().orFallback(120.0);
    followed.barStart = position.getPpqPositionOfLastBarStart().orFallback(0.0);
    followed.numerator = timeSignature.numerator;
    followed.denominator = timeSignature.denominator;
    // In quarter notes: 6/8 gives 6 * 4 / 8 = 3.
    followed.barLength = (double)followed.numerator * 4.0 / (double)followed.denominator;
    followed.sigStartTick = 0;
    setSignature(followed);
}

// Does nothing in a plug-in that follows its host, so the signature copied from the host is not
// overwritten. The sequencer module reaches it through the private override, with a sample offset
// of 0.
void RealTimeRuntime::updateSignature(double ppq, int sampleOffset)
{
    const bool internalSync = transportSettings != nullptr && transportSettings->isInternalSync();
    const bool standalone = isStandaloneWrapper();
    if (!standalone && !internalSync)
        return;

    // Without a usable metre the bar start moves by whole bars: from barStart 0 and barLength 4,
    // position 9.5 gives floor(2.375) = 2 bars, so 8. The floor also handles jumps back: from
    // barStart 8, position 3 gives -2 bars, so 0. The length test prevents a division by zero.
    auto sig = getSignature();
    if (currentMetre != nullptr && !currentMetre->signaturesByTick.empty() &&
        !currentMetre->temposByTick.empty())
        metre::signatureAt(ppq, currentMetre->bars, currentMetre->signaturesByTick,
                           currentMetre->temposByTick, sig);
    else if (sig.barLength > 0.0)
        sig.barStart += std::floor((ppq - sig.barStart) / sig.barLength) * sig.barLength;
    // Under internal sync the tempo read from the play head wins over the metre's.
    if (internalSync)
        sig.bpm = currentTempo;

    setSignature(sig);
    // The play head keeps its own copy, which getPosition() gives to hosted plug-ins in place of
    // the host's.
    graphPlayHead->setSignature(sig);

    if (standalone)
        if (auto* player = Player::getStandalonePlayer())
        {
            // Under external sync the tempo comes from the clock through PlayerSync, and sending
            // the metre's would overwrite it.
            if (!externalSync)
                player->setTempoAt(sig.bpm, sampleOffset);
            player->setTimeSignatureNow(sig.numerator, sig.denominator);
            player->setBarStart(sig.barStart);
        }
}
