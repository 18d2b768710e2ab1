#include "support/HeapCounter.h"
#include "support/HostMidi.h"

#include "foundation/memory/MemoryPool.h"
#include "foundation/logging/PrintBuffer.h"
#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "operators/PrintOperator.h"
#include "patch/CallState.h"
#include "patch/Connection.h"
#include "patch/Operator.h"
#include "values/heap/Heap.h"
#include "values/attributes/MidiDeviceAttribute.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace
{

/** One slice of 512 samples at 120 BPM and 44.1 kHz (about 22 ticks): the host's notes pass the
    "MIDI input" and "MIDI output" operators and come back in the host's block. */
void BM_MidiThroughOneSlice(benchmark::State& state)
{
    const int eventsPerSlice = static_cast<int>(state.range(0));

    rt::MemoryPool pool(16 << 20);
    vm::Heap heap(pool);
    vm::ObjectFactory factory(heap);
    PrintBuffer console(1 << 15);
    std::atomic<std::int32_t> argumentsPending{0};
    CommonOpObjs common{&pool, &factory, &console, &argumentsPending};

    testsupport::HostMidi host;

    MidiInputOperator input(1, 1, MidiInputOperator::typeId, nullptr, common, host.sources, host.devices);
    MidiOutputOperator output(2, 2, MidiOutputOperator::typeId, nullptr, common, host.sinks, host.devices);
    input.getDeviceAttribute().setValue("Host");
    output.getDeviceAttribute().setValue("Host");

    Connection cable({1, 0, 2, 0, 1}, &input, &output);
    input.installConnections({{0, {&cable}}});

    juce::MidiBuffer returned;
    returned.ensureSize(16384);
    HeapCounter counter;

    for (auto _ : state)
    {
        host.hostIn->events.clear();

        for (int i = 0; i < eventsPerSlice; ++i)
        {
            const std::uint8_t message[] = {static_cast<std::uint8_t>(i % 2 == 0 ? 0x90 : 0x80),
                                            static_cast<std::uint8_t>(60 + (i / 2) % 24), 100};
            host.hostIn->events.addEvent(message, 3, (i * 509) % 512);
        }

        input.beginBlock(512);

        for (int sample = 0; sample < 512; sample += 23)
        {
            dataflow::CallState tick(dataflow::CallState::defaultDepthLimit,
                                     dataflow::CallState::defaultCallLimit, true, 0, sample);
            input.runTick(tick);
        }

        host.sinks.flushAll(44100.0, 0);
        returned.clear();
        host.hostOut->takeBlock(returned, 512);
        benchmark::DoNotOptimize(returned.getNumEvents());
        heap.collect();
    }

    state.SetItemsProcessed(state.iterations() * eventsPerSlice);
    state.counters["allocations"] = static_cast<double>(counter.allocations());
    state.counters["locks"] = static_cast<double>(counter.locks());
}

BENCHMARK(BM_MidiThroughOneSlice)->Arg(4)->Arg(64)->Arg(512);

} // namespace
