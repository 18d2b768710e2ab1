/*
 * Times a chain of relay operators running in a real engine, first ticking alone and then with a
 * snapshot rebuild before each short block. RunningPatch gives the builder and the sequencer
 * module the same queues, so that the module can pick up what rebuild publishes. Both sides run on
 * the one benchmark thread.
 */
#include "core/runtime/RuntimeSnapshot.h"
#include "core/runtime/RuntimeSnapshotBuilder.h"
#include "core/runtime/SequencerModule.h"
#include "foundation/queues/CommandQueue.h"
#include "foundation/memory/MemoryPool.h"
#include "foundation/logging/PrintBuffer.h"
#include "patch/dataflow/CallState.h"
#include "patch/cables/ConnectionSet.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactory.h"
#include "patch/cables/Outlet.h"
#include "patch/Patch.h"
#include "patch/pins/Pins.h"
#include "ugen/engine/UgEngine.h"
#include "values/attributes/AreaAttribute.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace
{

/** Sends a float on every tick and takes whatever arrives. */
class Relay : public Operator
{
public:
    Relay(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        getInlets()->addPin(0, "in", 0, true);
        getOutlets()->addPin(0, "out", 0, false);
        createOutlet(0);
        setRuntimeFlags(wantsTick | wantsReset);
    }

    void onTick(dataflow::CallState& state) override
    {
        getOutlet(0)->send(getFactory()->makeFloat(0.5), state);
    }
    // The value is not sent on, so a tick costs one send per relay instead of a cascade down the
    // chain: 256 relays make 256 sends.
    bool doReceive(int, const vm::Object*, dataflow::CallState&) override { return true; }
};

class RelayFactory : public OperatorFactory
{
public:
    explicit RelayFactory(const CommonOpObjs& common) : common(common) {}

    std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type,
                                             Operator* parent) override
    {
        return std::make_unique<Relay>(id, serial, type, parent, common);
    }

private:
    // Held by reference, so the struct must outlive the factory and can still be filled in after
    // the factory is constructed, as RunningPatch does.
    const CommonOpObjs& common;
};

/** A chain of relays in a patch, compiled and running in an engine at 44100 Hz. */
struct RunningPatch
{
    explicit RunningPatch(int numOperators)
    {
        common.pool = &pool;
        common.factory = &values;
        common.console = &console;
        common.argumentsPending = &argumentsPending;
        patch.setFactory(&factory);

        for (int i = 0; i < numOperators; ++i)
        {
            auto* op = patch.createOperator(patch.nextFreeId(), patch.nextSerial(), 21, 0, -1, 0, 0, {});
            op->getGraphBounds()->setBounds({(i % 10) * 80, (i / 10) * 60, 60, 40});

            // The cable's source is found by subtracting one, which needs nextFreeId to hand out
            // consecutive ids.
            if (i > 0)
                patch.addCable({op->getId() - 1, 0, op->getId(), 0, 0});
        }

        SequencerModule::registerWith(engine);
        engine.createModule(SequencerModule::typeId, SequencerModule::chain, SequencerModule::moduleId);
        SequencerModule::Services services;
        services.connectionChanges = &changes;
        services.heap = &heap;
        services.snapshots = &snapshots;
        services.commands = &commands;
        SequencerModule::find(engine)->setServices(services);
        builder.rebuild();
        engine.setNumOutputs(0);
        engine.setSampleRate(44100.0f);
        engine.setTempo(120.0f);
        engine.enable();
    }

    // Members are destroyed in reverse order, so the engine and the builder go while the patch,
    // the queues and the pool are still alive. Keep each member below what it refers to.
    rt::MemoryPool pool{16 * 1024 * 1024};
    vm::Heap heap{pool};
    vm::ObjectFactory values{heap};
    PrintBuffer console{32768};
    std::atomic<std::int32_t> argumentsPending{0};
    CommonOpObjs common;
    RelayFactory factory{common};
    Patch patch{nullptr, nullptr};
    ConnectionSet connections;
    RuntimeSnapshotQueue snapshots;
    ConnectionChangeQueue changes;
    rt::CommandQueue commands;
    RuntimeSnapshotBuilder builder{patch, connections, snapshots, changes, commands};
    UgEngine engine;
};

/** One 512-sample block (about 22 patch ticks at 120 BPM) of a chain of relays. */
void tickingABlock(benchmark::State& state)
{
    RunningPatch running((int)state.range(0));
    const std::vector<UgEvent> noEvents;

    for (auto _ : state)
        running.engine.process(nullptr, nullptr, 512, noEvents, false);

    // At 44100 Hz a block lasts 11.6 ms, which is 22.3 ticks at 120 BPM and 960 ticks a beat. An
    // item is one relay ticking once, so 16 relays count 352 a block.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 22);
}
BENCHMARK(tickingABlock)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

/** The message thread's rebuild after one operator moved. */
void rebuildingTheSnapshot(benchmark::State& state)
{
    RunningPatch running((int)state.range(0));
    auto* moved = running.patch.getAllOperators().front();
    int y = 0;

    for (auto _ : state)
    {
        // The last row of 256 relays is at y 1500, so 5000 puts the moved one below them all, and
        // successive rebuilds see different bounds.
        moved->getGraphBounds()->setBounds({0, (y++ % 2) * 5000, 60, 40});
        running.builder.rebuild();
        // The short block gives the module a turn at the queues that rebuild fills; its time,
        // about 2.8 ticks' worth, is part of the result.
        running.engine.process(nullptr, nullptr, 64, {}, false);
    }
}
BENCHMARK(rebuildingTheSnapshot)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace
