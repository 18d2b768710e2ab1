#pragma once

#include "core/parameters/HostParameterChanges.h"
#include "core/runtime/GraphOrder.h"
#include "core/runtime/RuntimeSnapshot.h"
#include "core/runtime/SequencerModule.h"
#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/queues/CommandQueue.h"
#include "foundation/queues/MessageQueue.h"
#include "foundation/queues/SnapshotQueue.h"
#include "foundation/queues/SpinFlag.h"
#include "root/BlockProcessor.h"
#include "timing/time/MetreSnapshot.h"
#include "timing/time/Signature.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>

class ArrangerSettings;
class ControllerMapper;
class DocumentParts;
class HostingParts;
class KeyPressEvents;
class KeyStates;
class MidiOutputSinkModule;
class MidiSinkRegistry;
class MidiSourceRegistry;
class PluginCore;
class TavGraphPlayHead;
class TeardownStack;
class TransportInfoSourceImpl;
class TransportSettings;
struct OperatorServices;
namespace events
{
class InnerEventQueue;
}
namespace midi
{
class SyncListener;
class SyncSources;
} // namespace midi
namespace pattern
{
class RtPlaylist;
}
namespace transport
{
class TransportInfoSource;
}

/**
    The processor core's real-time runtime: the pool and value heap that the
    operators allocate from, the console's print buffer, the queues that carry
    snapshots, commands, inner events and key presses to the audio thread, the
    MIDI source and sink registries, the block processor with the core's
    "Host" source and output, the clock sync of the standalone program, and
    the work done ahead of every slice (transport, panic, musical-time signature).

    The core's construction script builds its members among the other parts'
    ones, and the core's teardown releases them in the reverse order; the
    operators use them all. Its wiring (connect, connectEngine, disconnect,
    disconnectEngine) joins it to the other parts and lets go of them before
    any member goes.

    Message thread, except the slice work and what the members say.
*/
class RealTimeRuntime : public metre::SignatureSource,
                        private SequencerModule::SignatureUpdater,
                        private Broadcaster::Listener
{
public:
    /** The members, in the order the core builds them. */
    enum class Member
    {
        messageQueue,
        messageQueueTimer,
        graphPlayHead,
        realtimePool,
        valueHeap,
        objectFactory,
        printBuffer,
        midiSources,
        midiSinks,
        hostMidiSource,
        hostMidiOutput,
        graphOrders,
        snapshotQueue,
        commandQueue,
        keyPressEvents,
        keyStates,
        innerEventQueue,
        rtPlaylist,
        metreSnapshots,
        sliceMidi,
        transportInfo,
        connectionChanges,
        clockSync
    };

    /** Builds nothing yet: the core's construction script calls build(). */
    explicit RealTimeRuntime(PluginCore& core);
    ~RealTimeRuntime() override;

    /** Builds the members in the order given; the teardown releases each at its place. */
    void build(std::initializer_list<Member> members, TeardownStack& teardown);

    //==============================================================================
    // Wiring, in the order the core's construction and teardown call it.

    /** Hands the runtime's services to the operators. */
    void fill(OperatorServices& services);
    /** Registers the engine's modules and hands them the runtime's and the document's objects. */
    void connectEngine(UgEngine& engine, DocumentParts& document);
    /** The console starts printing; the "Host" MIDI source and output join the registries. */
    void start();
    /** Follows the transport and arranger settings, reaches the hosted graph and the learn mode. */
    void connect(DocumentParts& document, HostingParts& hosting, ControllerMapper& learnMode);
    /** The saved clock sources of the standalone program. */
    void loadClockSources(juce::PropertiesFile* settings);
    /** The audio thread's UI messages reach their listeners every 40 ms from now on. */
    void startMessageTimer() { messageQueueTimer->startTimer(40); }
    void stopMessageTimer();
    /** Teardown: the console stops, the settings are no longer followed, the "Host" MIDI
        leaves the registries, and no clock message may reach the player once teardown has begun.
    */
    void disconnect();
    /** Teardown: the clock sources of the standalone program go back to the settings. */
    void saveClockSources(juce::PropertiesFile* settings);
    /** Teardown: the engine, and the modules in it, outlive the runtime's objects. */
    void disconnectEngine();

    //==============================================================================
    /** The road of every host block through the core. */
    BlockProcessor& getBlockProcessor() noexcept { return blocks; }

    /** Audio thread, ahead of each slice: the transport information, a requested
        panic, the newest metre, the signature and the hosted graph's latency.
        True when this slice sends the panic.
    */
    bool prepareSlice();

    /** Message thread: the next slice sends all-notes-off on channels 1 to 16,
        to the host and to the plug-in graph, once.
    */
    void requestPanic() noexcept { panicRequest.store(true); }
    /** Whether a panic is asked for and not yet sent. */
    bool isPanicRequested() const noexcept { return panicRequest.load(); }
    /** Message thread: hands the transport sync settings to the player and the graph's play head. */
    void applyTransportSyncSettings();

    // metre::SignatureSource: any thread, a copy under the spin flag.
    metre::Signature getSignature() const override;
    void setSignature(const metre::Signature& signature) override;
    /** Audio thread: recomputes the signature at a position. */
    void updateSignature(double ppq, int sampleOffset);

    //==============================================================================
    rt::MemoryPool& getRealtimePool() noexcept { return *realtimePool; }
    vm::Heap& getValueHeap() noexcept { return *valueHeap; }
    PrintBuffer& getPrintBuffer() noexcept { return *printBuffer; }
    ui::MessageQueue& getMessageQueue() noexcept { return *messageQueue; }
    MidiSourceRegistry& getMidiSourceRegistry() noexcept { return *midiSources; }
    MidiSinkRegistry& getMidiSinkRegistry() noexcept { return *midiSinks; }
    events::InnerEventQueue& getInnerEventQueue() noexcept { return *innerEventQueue; }
    const HostParameterChanges& getHostParameterChanges() const noexcept { return hostParameterChanges; }
    /** Held computer-keyboard keys and key presses, from the editor to the key operators. */
    KeyStates& getKeyStates() noexcept { return *keyStates; }
    KeyPressEvents& getKeyPressEvents() noexcept { return *keyPressEvents; }
    pattern::RtPlaylist& getRtPlaylist() noexcept { return *rtPlaylist; }
    graph::Order& getResetOrder() noexcept { return *resetOrder; }
    graph::Order& getTickOrder() noexcept { return *tickOrder; }
    graph::Order& getProcessingOrder() noexcept { return *processingOrder; }
    RuntimeSnapshotQueue& getSnapshotQueue() noexcept { return *snapshotQueue; }
    ConnectionChangeQueue& getConnectionChanges() noexcept { return *connectionChanges; }
    rt::CommandQueue& getCommandQueue() noexcept { return *commandQueue; }
    SnapshotQueue<metre::MetreSnapshot>& getMetreSnapshots() noexcept { return *metreSnapshots; }
    TavGraphPlayHead& getGraphPlayHead() noexcept { return *graphPlayHead; }
    transport::TransportInfoSource& getTransportInfoSource() noexcept;
    /** The engine's modules that run the patch and deliver its MIDI; null only if their setup failed. */
    SequencerModule* getSequencerModule() noexcept { return sequencerModule; }
    MidiOutputSinkModule* getMidiOutputModule() noexcept { return midiOutputModule; }
    /** The MIDI inputs whose beat clock the standalone transport follows and the
        listener that follows them; both null in a plug-in.
    */
    midi::SyncSources* getSyncSources() noexcept { return syncSources.get(); }
    midi::SyncListener* getSyncListener() noexcept { return syncListener.get(); }

private:
    /** Hands the audio thread's UI messages to their listeners. */
    class MessageQueueTimer : public juce::Timer
    {
    public:
        explicit MessageQueueTimer(ui::MessageQueue& queue) : queue(queue) {}
        void timerCallback() override { queue.dispatch(); }

    private:
        ui::MessageQueue& queue;
    };

    class PlayerSync;

    void updateSignature(double position) override { updateSignature(position, 0); }
    void broadcasterChanged(Broadcaster& source) override;
    void applyArrangerLoop();
    void maintainSignature(const juce::AudioPlayHead::PositionInfo& position);

    // Plain values: nothing to release.
    PluginCore& core;
    // Its "Host" MIDI and buffers are made by build() and released by the teardown like the members below.
    BlockProcessor blocks;
    std::mt19937 random;
    mutable SpinFlag signatureLock;
    metre::Signature signature;
    std::atomic<std::int32_t> resetRequest{0};
    HostParameterChanges hostParameterChanges;
    const metre::MetreSnapshot* currentMetre = nullptr;
    bool newMetreInSlice = false;
    std::atomic<bool> panicRequest{false};
    std::atomic<bool> signatureResyncRequest{false};
    double currentTempo = 120.0;
    bool externalSync = false;

    // Made by build() and released by the core's teardown, each at its place.
    std::optional<ui::MessageQueue> messageQueue;
    std::optional<MessageQueueTimer> messageQueueTimer;
    std::unique_ptr<TavGraphPlayHead> graphPlayHead;
    std::unique_ptr<rt::MemoryPool> realtimePool;
    std::unique_ptr<vm::Heap> valueHeap;
    std::unique_ptr<vm::ObjectFactory> objectFactory;
    std::optional<PrintBuffer> printBuffer;
    std::unique_ptr<MidiSourceRegistry> midiSources;
    std::unique_ptr<MidiSinkRegistry> midiSinks;
    std::optional<graph::Order> resetOrder, tickOrder, processingOrder;
    std::optional<RuntimeSnapshotQueue> snapshotQueue;
    std::optional<rt::CommandQueue> commandQueue;
    std::unique_ptr<KeyPressEvents> keyPressEvents;
    std::unique_ptr<KeyStates> keyStates;
    std::unique_ptr<events::InnerEventQueue> innerEventQueue;
    std::unique_ptr<pattern::RtPlaylist> rtPlaylist;
    std::optional<SnapshotQueue<metre::MetreSnapshot>> metreSnapshots;
    std::unique_ptr<TransportInfoSourceImpl> transportInfo;
    std::optional<ConnectionChangeQueue> connectionChanges;
    std::unique_ptr<midi::SyncSources> syncSources;
    std::unique_ptr<PlayerSync> playerSync;
    std::unique_ptr<midi::SyncListener> syncListener;

    // Set by the wiring; the parts they belong to are built after the runtime.
    SequencerModule* sequencerModule = nullptr;
    MidiOutputSinkModule* midiOutputModule = nullptr;
    TransportSettings* transportSettings = nullptr;
    ArrangerSettings* arrangerSettings = nullptr;
    HostingParts* hosting = nullptr;

    JUCE_DECLARE_NON_COPYABLE(RealTimeRuntime)
};
