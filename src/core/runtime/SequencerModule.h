#pragma once

#include "core/runtime/RuntimeSnapshot.h"
#include "foundation/queues/InnerEventQueue.h"
#include "patch/dataflow/SequencerClients.h"
#include "ugen/engine/Module.h"

#include <atomic>
#include <cstdint>

class HostParameterChanges;
class PrintBuffer;
class UgEngine;

namespace metre
{
class SignatureSource;
}

namespace rt
{
class CommandQueue;
}

namespace scale
{
class ScalesConduit;
}

namespace midi
{
class PoolSnapshotQueue;
}

namespace vm
{
class Heap;
}

/**
    Runs the patch inside the unit-generator engine: the engine module of type
    53457 in the input chain (-2) with id 3.

    Once per engine block it collects the value heap when due, reads the
    engine's transport and takes the newest runtime snapshot. For every sample
    it advances the musical position, and each time the position reaches the
    next tick (960 per quarter note) it runs one patch tick: automation, key
    presses, transport changes, argument edits, connection changes, the
    installation of a new snapshot, polls, resets, inner events, ticks and the
    tick bracket. It also takes the core's engine events (UgEvent::hostParameter,
    noteOn, noteOff and controller) and the inner events of kind 2.

    Wiring (the core runtime's connectEngine): registerWith(engine),
    engine.createModule(typeId, chain, moduleId), find(engine), then
    setServices() with the core's objects, and register the module with the
    inner event queue for kind 2 (innerEventKind). The core also calls
    setBlockLength() with each slice's length before UgEngine::process, so that
    operators learn the block length at block start, and panicReset() from its
    pre-slice work when a panic was requested.

    Every operation except the setup ones runs on the audio thread and neither
    allocates from the general heap nor locks, as long as the operators don't.
*/
class SequencerModule : public Module, public events::InnerEventQueue::Handler
{
public:
    static constexpr int typeId = 53457;
    static constexpr int chain = UgEvent::inputChain;
    static constexpr int moduleId = 3;
    static constexpr int innerEventKind = 2;
    static constexpr int ticksPerQuarterNote = 960;
    /** A position change larger than this between two samples is a jump. */
    static constexpr double jumpThreshold = 0.2;

    // The clients' interfaces live below the core, where they are implemented.
    using Mappings = SequencerClients::Mappings;
    using Automation = SequencerClients::Automation;
    using BlockClient = SequencerClients::BlockClient;
    using KeyPresses = SequencerClients::KeyPresses;
    using SignatureUpdater = SequencerClients::SignatureUpdater;

    /** The core's objects the module uses; none is owned, any may be null. */
    struct Services
    {
        BlockClient* playlist = nullptr;
        ConnectionChangeQueue* connectionChanges = nullptr;
        metre::SignatureSource* signatures = nullptr;
        vm::Heap* heap = nullptr;
        RuntimeSnapshotQueue* snapshots = nullptr;
        rt::CommandQueue* commands = nullptr;
        /** Set to 1 by any thread; the next tick delivers pending argument edits. */
        std::atomic<std::int32_t>* resetRequest = nullptr;
        SignatureUpdater* core = nullptr;
        PrintBuffer* console = nullptr;
        midi::PoolSnapshotQueue* poolSnapshots = nullptr;
        KeyPresses* keyPresses = nullptr;
        events::InnerEventQueue* innerEvents = nullptr;
        scale::ScalesConduit* scales = nullptr;
        HostParameterChanges* hostParameters = nullptr;
        Mappings* mappings = nullptr;
        Automation* automation = nullptr;
    };

    SequencerModule();
    ~SequencerModule() override;

    /** Setup thread: registers the type with its factory (a second registration changes nothing). */
    static void registerWith(UgEngine& engine);
    /** The module at (chain -2, id 3), or null. */
    static SequencerModule* find(const UgEngine& engine) noexcept;

    /** Setup thread, before the engine runs the module. */
    void setServices(const Services& servicesToUse) noexcept { services = servicesToUse; }
    const Services& getServices() const noexcept { return services; }

    /** Any thread: the mixer's CV output node, told of every block start; null for none. */
    void setCvOutput(BlockClient* node) noexcept { cvOutput.store(node, std::memory_order_release); }
    BlockClient* getCvOutput() const noexcept { return cvOutput.load(std::memory_order_acquire); }

    /** Audio thread, before UgEngine::process: the length of the block about to run. */
    void setBlockLength(int numSamples) noexcept { blockLength = numSamples; }

    /**
        Audio thread, the core's panic: brings every operator of the current
        snapshot back to its prepared state, collects the value heap and has
        automation evaluated at the next tick.
    */
    void panicReset();

    //==============================================================================
    // What tests and the core's editors read; audio thread, or while it is stopped.
    double getPosition() const noexcept { return position; }
    double getFreePosition() const noexcept { return freePosition; }
    bool isPlaying() const noexcept { return playing; }
    std::int64_t getLastTick() const noexcept { return lastTick; }
    std::int64_t getNumTicks() const noexcept { return tickCount; }
    const RuntimeSnapshot* getSnapshot() const noexcept { return snapshot; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getHeapThreshold() const noexcept { return heapThreshold; }

    //==============================================================================
    void declarePorts() override;
    bool beginBlock() override;
    void endBlock() override;
    bool prepare() override { return true; }
    void render(int numSamples) override;
    void setSampleRate(float hz) override;
    void handleEvent(const UgEvent& event) override;
    void reset() override;
    void handleInnerEvent(const InnerEvent& event, dataflow::CallState& context) override;

private:
    void runTick(const UgTransport& transport);
    void applyConnectionChanges(dataflow::CallState& state);
    void installSnapshot();
    void disconnectAll() noexcept;
    void report(const char* text) noexcept;
    bool mayRunCommands() const noexcept;

    Services services;
    std::atomic<BlockClient*> cvOutput{nullptr};
    double sampleRate = 44100.0;
    double position = 0.0;
    double freePosition = 0.0;
    double increment = 0.0;
    double freeIncrement = 0.0;
    double previousPosition = 0.0;
    double nextTickPosition = 0.0;
    bool hasTicked = false;
    bool playing = false;
    bool playStateChanged = false;
    int sampleInBlock = 0;
    bool automationDirty = true;
    RuntimeSnapshot* snapshot = nullptr;
    RuntimeSnapshot* previousSnapshot = nullptr;
    bool snapshotChanged = false;
    int heapThreshold = 0;
    int blocksSinceCollection = 0;
    int blockCounter = 0;
    int blockLength = 0;
    int renderedInBlock = 0;
    std::int64_t lastTick = 0;
    std::int64_t tickCount = 0;
    const RuntimeSnapshot::OutletRoutes noRoutes;
};
