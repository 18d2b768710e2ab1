#include "support/HostMidi.h"
#include "support/OperatorEngine.h"
#include "support/OperatorRig.h"

#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "patch/dataflow/CallState.h"
#include "patch/cables/Connection.h"
#include "patch/operators/Operator.h"
#include "timing/midi/MidiAppender.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace
{
constexpr int sliceLength = 512;
// One slice of 512 samples at 44.1 kHz lasts 11.6 ms: the whole budget of the audio thread.
constexpr double budgetSeconds = sliceLength / 44100.0;

/** The host's block: note-ons and note-offs spread over the slice, in time order as a host sends them. */
juce::MidiBuffer makeHostBlock(int events)
{
    juce::MidiBuffer block;
    block.ensureSize((size_t)events * 9 + 64);

    for (int i = 0; i < events; ++i)
    {
        const std::uint8_t message[] = {static_cast<std::uint8_t>(i % 2 == 0 ? 0x90 : 0x80),
                                        static_cast<std::uint8_t>(60 + (i / 2) % 24), 100};
        block.addEvent(message, 3, (int)((std::int64_t)i * sliceLength / events));
    }

    return block;
}

void reportPerSlice(benchmark::State& state, int events)
{
    state.SetItemsProcessed(state.iterations() * events);
    // A rate inverted is seconds per unit: with one unit per 1 % of the budget, percent.
    state.counters["budget_share_%"] =
        benchmark::Counter((double)state.iterations() * budgetSeconds / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** One slice of 512 samples at 120 BPM and 44.1 kHz (about 22 ticks): the host's notes are copied
    into the "Host" source as the core does, pass the "MIDI input" and "MIDI output" operators and
    come back in the host's block. */
void BM_MidiThroughOneSlice(benchmark::State& state)
{
    const int eventsPerSlice = static_cast<int>(state.range(0));

    testsupport::OperatorEngine engine(16 << 20);
    const auto& common = engine.common;

    testsupport::HostMidi host;

    MidiInputOperator input(1, 1, MidiInputOperator::typeId, nullptr, common, host.sources, host.devices);
    MidiOutputOperator output(2, 2, MidiOutputOperator::typeId, nullptr, common, host.sinks, host.devices);
    input.getDeviceAttribute().setValue("Host");
    output.getDeviceAttribute().setValue("Host");

    Connection cable({1, 0, 2, 0, 1}, &input, &output);
    input.installConnections({{0, {&cable}}});

    const auto hostBlock = makeHostBlock(eventsPerSlice);
    juce::MidiBuffer returned;
    returned.ensureSize(hostBlock.data.size() + 64);
    std::int64_t returnedEvents = 0;

    auto runSlice = [&]
    {
        auto& events = host.hostIn->events;
        events.clear();
        MidiAppender(events).addEvents(hostBlock, 0, -1, 0);

        input.beginBlock(sliceLength);

        for (int sample = 0; sample < sliceLength; sample += 23)
        {
            dataflow::CallState tick(dataflow::CallState::defaultDepthLimit,
                                     dataflow::CallState::defaultCallLimit, true, 0, sample);
            input.runTick(tick);
        }

        input.endBlock();
        host.sinks.flushAll(44100.0, 0);
        returned.clear();
        host.hostOut->takeBlock(returned, sliceLength);
        engine.heap.collect();
    };

    // The first slices grow the buffers to this size of block; the measured ones allocate nothing.
    for (int i = 0; i < 3; ++i)
        runSlice();

    // Counted around each slice only: the benchmark's own loop takes a lock when it starts and ends.
    opbench::Tally tally;
    for (auto _ : state)
    {
        tally.measure(runSlice);
        returnedEvents += returned.getNumEvents();
    }

    reportPerSlice(state, eventsPerSlice);
    state.counters["allocations"] = static_cast<double>(tally.allocations);
    state.counters["locks"] = static_cast<double>(tally.locks);
    state.counters["returned_per_slice"] =
        state.iterations() > 0 ? (double)returnedEvents / (double)state.iterations() : 0.0;
}

BENCHMARK(BM_MidiThroughOneSlice)->Arg(4)->Arg(64)->Arg(512)->Arg(4096);

/** The reference beside it: the host's block copied whole, twice (in and out), with no operator. */
void BM_MidiBlockCopiedWhole(benchmark::State& state)
{
    const int eventsPerSlice = static_cast<int>(state.range(0));
    const auto hostBlock = makeHostBlock(eventsPerSlice);
    juce::MidiBuffer inside, returned;
    inside.ensureSize(hostBlock.data.size() + 64);
    returned.ensureSize(hostBlock.data.size() + 64);

    for (auto _ : state)
    {
        inside.data.clearQuick();
        inside.data.addArray(hostBlock.data.begin(), hostBlock.data.size());
        returned.data.clearQuick();
        returned.data.addArray(inside.data.begin(), inside.data.size());
        benchmark::DoNotOptimize(returned.data.getRawDataPointer());
    }

    reportPerSlice(state, eventsPerSlice);
}

BENCHMARK(BM_MidiBlockCopiedWhole)->Arg(4)->Arg(64)->Arg(512)->Arg(4096);

} // namespace
