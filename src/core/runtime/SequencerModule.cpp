/*
 * Drives the patch's operators from the engine's block and sample callbacks. beginBlock() latches
 * the transport and the newest snapshot, render() walks the samples and calls runTick() where a
 * tick is due, and endBlock() runs the queued commands once mayRunCommands() finds no change
 * outstanding. What is noticed between ticks is kept in sticky flags (playStateChanged,
 * snapshotChanged, automationDirty) until a tick acts on it, since a block can pass without one.
 * Inside a tick, connection changes are applied before the new snapshot is installed, and resets,
 * inner events and operator ticks follow on the new connections.
 */
#include "core/runtime/SequencerModule.h"

#include "core/parameters/HostParameterChanges.h"
#include "core/WrapperType.h"
#include "foundation/queues/CommandQueue.h"
#include "foundation/logging/PrintBuffer.h"
#include "patch/dataflow/CallState.h"
#include "patch/cables/Connection.h"
#include "patch/operators/Operator.h"
#include "patch/cables/Outlet.h"
#include "timing/pools/PoolSnapshotQueue.h"
#include "timing/scales/ScalesConduit.h"
#include "timing/time/Signature.h"
#include "ugen/engine/UgEngineImpl.h"
#include "values/heap/Heap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace
{
// beginBlock() counts before it compares with >, so a collection comes at the latest in the 65th
// block after the previous one.
constexpr int maxBlocksBetweenCollections = 64;
// Objects allowed on top of the survivors: with 250 left after a collection the threshold is 350,
// and a block that starts with 351 collects again.
constexpr int collectionMargin = 100;
// endBlock() compares the old counter value with >, so values 0 to 48 pass and maintenance runs in
// every 50th block.
constexpr int blocksBetweenMaintenance = 48;

// Rounds to the nearest tick: 1.5 quarters give 1440, and a position a hair under a tick through
// floating-point error still counts as that tick.
std::int64_t quartersToTicks(double quarters) noexcept
{
    return std::llround(quarters * SequencerModule::ticksPerQuarterNote);
}
} // namespace

SequencerModule::SequencerModule()
{
    wantsBeginBlock = true;
    wantsSampleRate = true;
    alwaysRender = true;
}

SequencerModule::~SequencerModule() = default;

void SequencerModule::registerWith(UgEngine& engine)
{
    engine.registerModuleType(typeId, [] { return std::make_unique<SequencerModule>(); });
}

SequencerModule* SequencerModule::find(const UgEngine& engine) noexcept
{
    return dynamic_cast<SequencerModule*>(engine.findModule(chain, moduleId));
}

//==============================================================================
void SequencerModule::declarePorts()
{
    // Makes the next rendered sample tick, whatever nextTickPosition still holds.
    hasTicked = false;
}

void SequencerModule::setSampleRate(float hz)
{
    if (hz > 0.0f)
        sampleRate = hz;
}

void SequencerModule::reset()
{
    if (services.hostParameters != nullptr)
        services.hostParameters->clearChanged();
}

bool SequencerModule::beginBlock()
{
    ++blocksSinceCollection;
    sampleInBlock = 0;

    // The core tells the coming block's length; without it the last block's is the best guess.
    const int numSamples = blockLength > 0 ? blockLength : renderedInBlock;
    blockLength = 0;
    renderedInBlock = 0;

    if (auto* heap = services.heap)
    {
        if (heap->getNumObjects() > heapThreshold || blocksSinceCollection > maxBlocksBetweenCollections)
        {
            heap->collect();
            heapThreshold = heap->getNumObjects() + collectionMargin;
            blocksSinceCollection = 0;
        }
    }

    const auto& transport = *engine->getTransport();
    // Quarter notes per sample: at tempo 120 and 48000 Hz this is 2 / 48000, so a tick of 1/960
    // quarter lasts 25 samples.
    const double perSample = transport.tempo / 60.0 / sampleRate;
    playStateChanged = playStateChanged || playing != transport.playing;
    playing = transport.playing;

    // A relocation between blocks is seen here even when the first tick of the block
    // comes later (a stopped transport ticks on its free position).
    automationDirty = automationDirty || std::abs(transport.position - position) > jumpThreshold;
    position = transport.position;

    if (playing)
    {
        freePosition = transport.position;
        increment = perSample;
        freeIncrement = perSample;
    }
    else
    {
        increment = 0.0;
        freeIncrement = perSample;
    }

    if (services.snapshots != nullptr)
    {
        auto* newest = services.snapshots->takeNewest();
        // Comparing addresses is enough: the queue keeps the snapshot in use alive, so a newer one
        // can't share its address.
        snapshotChanged = snapshotChanged || newest != previousSnapshot;
        snapshot = previousSnapshot = newest;
    }

    if (snapshot != nullptr)
        for (auto* op : snapshot->blockStartList)
            op->beginBlock(numSamples);

    if (auto* node = cvOutput.load(std::memory_order_acquire))
        node->blockStarting();

    if (services.scales != nullptr)
        services.scales->takeNewest();

    if (services.playlist != nullptr)
        services.playlist->blockStarting();

    if (services.poolSnapshots != nullptr)
        services.poolSnapshots->takeNewest();

    return true;
}

void SequencerModule::render(int numSamples)
{
    const auto& transport = *engine->getTransport();
    renderedInBlock += numSamples;

    bool failureReported = false;

    for (int i = 0; i < numSamples; ++i)
    {
        bool ticks = !hasTicked;

        if (!ticks)
        {
            const double current = playing ? position : freePosition;
            // The distance test catches jumps in both directions: after a loop from 4 back to 0,
            // the next tick would otherwise stay out of reach until the position came near 4
            // again.
            ticks = std::abs(current - nextTickPosition) > jumpThreshold || current >= nextTickPosition;
        }

        if (ticks)
        {
            try
            {
                runTick(transport);
            }
            catch (const std::exception& e)
            {
                // Only the failing tick ends: the position advances and the chunk's
                // later ticks run. A failure that repeats is reported once a chunk.
                if (!failureReported)
                    report(e.what());
                failureReported = true;

                if (services.heap != nullptr)
                    services.heap->collect();
            }
        }

        const double before = position;
        previousPosition = position;
        position += increment;

        if (playing)
        {
            // Only a step that starts inside the loop and crosses its end wraps, so playback from
            // beyond the loop runs on. The overshoot is kept: with a loop from 0 to 4, 4.00001
            // becomes 0.00001.
            if (transport.looping && before >= transport.loopStart && before < transport.loopEnd &&
                position >= transport.loopEnd)
                position -= transport.loopEnd - transport.loopStart;

            freePosition = position;
        }
        else
        {
            freePosition += freeIncrement;
        }

        ++sampleInBlock;
    }
}

void SequencerModule::runTick(const UgTransport& transport)
{
    automationDirty =
        automationDirty || playStateChanged || std::abs(previousPosition - position) > jumpThreshold;

    // The tick number comes from position, not the free position, so operators see it stand still
    // while a stopped transport goes on ticking.
    const std::int64_t tick = quartersToTicks(position);
    const double current = playing ? position : freePosition;
    // Set before the clients run, so a tick that throws isn't tried again at the next sample. From
    // 1.0003 quarters, tick 960, the next is due at 961 / 960.
    nextTickPosition = (double)(quartersToTicks(current) + 1) / ticksPerQuarterNote;
    hasTicked = true;
    lastTick = tick;
    ++tickCount;

    if (services.automation != nullptr && services.mappings != nullptr &&
        (automationDirty || transport.playing))
        services.automation->evaluate(tick, *services.mappings);

    automationDirty = false;

    dataflow::CallState state(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              transport.playing, tick, sampleInBlock);

    if (services.keyPresses != nullptr)
        services.keyPresses->drain();

    // Replaces the steps beginBlock() took from the transport with ones from the signature's bpm.
    // With barStart 8 and barLength 4, positions from 8 up to but not including 12 need no
    // signature update.
    if (isStandaloneWrapper() && services.signatures != nullptr)
    {
        const auto signature = services.signatures->getSignature();

        if (playing && services.core != nullptr &&
            (position < signature.barStart || position >= signature.barStart + signature.barLength))
            services.core->updateSignature(position);

        // A stopped transport keeps its position: only the free position follows the tempo.
        const double perSample = signature.bpm / 60.0 / sampleRate;
        increment = playing ? perSample : 0.0;
        freeIncrement = perSample;
    }

    auto* const tickSnapshot = snapshot;

    // The flag falls after the whole list was told; if an operator throws, it stays set and the
    // next tick tells them again.
    if (playStateChanged)
    {
        if (tickSnapshot != nullptr)
            for (auto* op : tickSnapshot->operators)
                op->playStateChanged(tick, playing);

        playStateChanged = false;
    }

    // exchange() reads and clears in one step, so a request set by another thread at the same
    // moment isn't lost.
    const bool resetRequested = services.resetRequest != nullptr &&
                                services.resetRequest->exchange(0, std::memory_order_acq_rel) != 0;

    // Has to be tested before installSnapshot(), which clears snapshotChanged.
    if (tickSnapshot != nullptr && (resetRequested || (snapshotChanged && tickSnapshot->refreshArguments)))
        for (auto* op : tickSnapshot->argumentList)
            op->applyPendingArguments();

    if (tickSnapshot != nullptr)
        for (auto* op : tickSnapshot->tickHookList)
            op->beginTick(playing, tick);

    applyConnectionChanges(state);

    if (snapshotChanged)
        installSnapshot();

    if (tickSnapshot != nullptr)
    {
        for (auto* op : tickSnapshot->pollList)
            op->preTick();

        // Comes after the installation because it depends on the outlets' connections; after a
        // failed one disconnectAll() has cleared the connected marks, and these resets are
        // skipped.
        for (auto* op : tickSnapshot->resetList)
            if (!op->isActive() && op->isAnyOutletConnected())
                op->runReset(state);
    }

    if (services.innerEvents != nullptr)
        services.innerEvents->dispatch(state);

    if (tickSnapshot != nullptr)
    {
        const auto& tickList = tickSnapshot->tickList;
        Operator::runTicks(tickList.data(), tickList.data() + tickList.size(), state);

        for (auto* op : tickSnapshot->tickHookList)
            op->endTick(playing, tick);
    }

    // Changes set by handleEvent() stay marked until a tick gets this far, so a tick's operators
    // run before the marks go.
    if (services.hostParameters != nullptr)
        services.hostParameters->clearChanged();
}

void SequencerModule::applyConnectionChanges(dataflow::CallState& state)
{
    if (services.connectionChanges == nullptr)
        return;

    services.connectionChanges->takeEach(
        [this, &state](ConnectionChangeBatch& batch)
        {
            for (auto* connection : batch)
            {
                auto* source = connection->getSource();

                if (source != nullptr)
                {
                    // Caught per record, so one failure doesn't keep the rest of the batch from
                    // being unlinked and marked; takeEach() has already stepped past the batch and
                    // won't offer it again.
                    try
                    {
                        // Unlinks the record from its outlet even when the note-offs fail.
                        source->removeConnection(connection, state);
                    }
                    catch (const std::exception& e)
                    {
                        report(e.what());
                    }
                }

                // Must be the last use: the message thread may free the record from here on.
                // Records without a source are marked too.
                connection->markFinished();
            }
        });
}

void SequencerModule::installSnapshot()
{
    // Cleared first, so an installation that fails isn't repeated at each tick and doesn't hold
    // back the commands.
    snapshotChanged = false;

    if (snapshot == nullptr)
        return;

    try
    {
        for (auto* op : snapshot->operators)
        {
            if (!op->isInitialised())
                op->initialiseRuntime();

            const auto* routes = snapshot->findRoutes(op);
            op->installConnections(routes != nullptr ? *routes : noRoutes);
        }

        // A separate pass, because by then every operator of the snapshot has its connections.
        for (auto* op : snapshot->memoryShareList)
            op->afterConnect();
    }
    catch (const std::exception& e)
    {
        report(e.what());

        if (services.heap != nullptr)
            services.heap->collect();

        // Drops the half-made connections; the outlets stay empty until a later snapshot is
        // installed.
        disconnectAll();
    }
}

void SequencerModule::disconnectAll() noexcept
{
    for (auto* op : snapshot->operators)
    {
        for (int i = 0; i < op->getNumOutlets(); ++i)
            op->getOutlet(i)->disconnectAll();

        op->setAnyOutletConnected(false);
    }
}

void SequencerModule::endBlock()
{
    if (snapshot != nullptr)
        for (auto* op : snapshot->blockStartList)
            op->endBlock();

    if (services.commands != nullptr)
    {
        // The commands are fixed before their conditions are read: the message thread posts a
        // removed operator's cable changes and snapshot just ahead of the command that empties
        // it, so one posted after the reading would run while its cables still reach it.
        const auto upTo = services.commands->markNewest();

        if (mayRunCommands())
            rt::runCommandQueue(*services.commands, upTo);
    }

    if (blockCounter++ > blocksBetweenMaintenance)
    {
        if (snapshot != nullptr)
            for (auto* op : snapshot->collectionHintList)
                op->periodicMaintenance();

        blockCounter = 0;
    }
}

bool SequencerModule::mayRunCommands() const noexcept
{
    // A removed operator may be emptied only once nothing here can reach it any more:
    // its cables' changes are applied and the snapshot without it is installed.
    if (services.connectionChanges != nullptr && services.connectionChanges->hasPending())
        return false;

    if (services.snapshots != nullptr && services.snapshots->hasPending())
        return false;

    if (services.playlist != nullptr && services.playlist->hasPendingHandOver())
        return false;

    // A snapshot can be taken and still wait for its installation when the block had no tick, as
    // can happen with 16 samples at 25 per tick.
    return !snapshotChanged;
}

//==============================================================================
void SequencerModule::handleEvent(const UgEvent& event)
{
    auto* mappings = services.mappings;

    switch (event.getType())
    {
    case UgEvent::hostParameter:
        if (mappings != nullptr)
            mappings->handlePluginParameter(event.getInt(), event.getFloat());

        if (services.hostParameters != nullptr)
            services.hostParameters->set(event.getInt(), event.getFloat());
        break;

    case UgEvent::noteOn:
        // The event's second argument goes first, here and in the next two cases.
        if (mappings != nullptr)
            mappings->handleNoteOn(event.getArg2(), event.getArg1());
        break;

    case UgEvent::noteOff:
        if (mappings != nullptr)
            mappings->handleNoteOff(event.getArg2(), event.getArg1());
        break;

    case UgEvent::controller:
        if (mappings != nullptr)
            mappings->handleMidiCc(event.getArg2(), event.getArg1(), event.getInt());
        break;

    default:
        break;
    }
}

void SequencerModule::handleInnerEvent(const InnerEvent& event, dataflow::CallState& context)
{
    if (snapshot == nullptr)
        return;

    // When the current snapshot has no operator for the target, the event is dropped.
    if (auto* op = snapshot->findOperator(event.target))
        op->handleInnerEvent(event, context);
}

void SequencerModule::panicReset()
{
    if (snapshot != nullptr)
        for (auto* op : snapshot->operators)
            op->resetRuntime();

    if (auto* heap = services.heap)
    {
        // Collects whatever the threshold says; the new threshold and the cleared block count keep
        // beginBlock() from collecting again straight away.
        heap->collect();
        heapThreshold = heap->getNumObjects() + collectionMargin;
    }

    blocksSinceCollection = 0;
    automationDirty = true;
}

void SequencerModule::report(const char* text) noexcept
{
    // Called from catch handlers, so it must not throw itself; without a console the text is
    // dropped.
    if (services.console != nullptr && text != nullptr)
        services.console->print(text, (int)std::strlen(text), 0);
}
