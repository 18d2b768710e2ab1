/*
 * Times how a controller value reaches a module's attribute. One benchmark sets values directly on
 * the sink; the other takes the whole way from a reported MIDI controller through its mapping and
 * the event queue to the same kind of sink. After the timed loop both repeat their step a fixed
 * number of times to count allocations and locks.
 */
#include "mappings/ControllerMappings.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/base/TargetTags.h"
#include "mappings/modules/AttributeSinks.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "mappings/sources/MidiCcSourceProvider.h"
#include "mappings/sources/SourceTags.h"
#include "patch/dataflow/CallState.h"
#include "patch/operators/Operator.h"
#include "support/HeapCounter.h"
#include "support/OperatorEngine.h"
#include "values/attributes/CnPodAttrBase.h"

#include <benchmark/benchmark.h>

namespace
{

/** An operator with a "channel" of 1 to 16 as the target of its sink provider. */
struct ChannelTarget
{
    ChannelTarget()
    {
        provider.addSink(module::makeAttrMatcher("channel"),
                         module::makeBasicTypeSinkFactory("channel", channel, nullptr));
    }

    // The name must be the one the sink was added under, or the provider would find no match for
    // the tag.
    controller::Tag tag() const { return controller::makeAttributeSinkTag(provider.getOwnerId(), "channel"); }

    // The order of the members matters: the operator uses the engine's common part, and the
    // provider uses the operator.
    testsupport::OperatorEngine engine;
    Operator op{12, 12, 1, nullptr, engine.common};
    CnAttrInt channel{1, 1, 16};
    module::ModuleSinkProvider provider{op};
};

/** Counts the allocations and locks of a further run of the step, outside the timed loop. */
template <typename Step>
void countAllocations(benchmark::State& state, Step&& step)
{
    // The counters are totals over 1,000 runs, so one allocation per step shows up as 1000,
    // however long the timed loop ran.
    constexpr int runs = 1000;
    HeapCounter counter;
    for (int i = 0; i < runs; ++i)
        step(i);
    state.counters["allocations"] = static_cast<double>(counter.allocations());
    state.counters["locks"] = static_cast<double>(counter.locks());
}

/** One value set on a sink over a CnAttrInt: clamp, truncate, compare, store, notify (nobody listens). */
void setValueThroughBasicTypeSink(benchmark::State& state)
{
    ChannelTarget target;
    auto sink = target.provider.createSink(target.tag());
    auto& numeric = dynamic_cast<controller::NumericResponse&>(*sink);
    dataflow::CallState callState(256, 2000000, true, 0, 0);
    // With the range of 1 to 16 these become 3, 12, 1 and 16. Neighbours differ, also from the
    // last back to the first, so the comparison does not cut a step short.
    const double values[] = {3.7, 12.2, -4.0, 1e300};
    int i = 0;

    for (auto _ : state)
        numeric.setValue(values[i++ & 3], callState);

    countAllocations(state, [&](int n) { numeric.setValue(values[n & 3], callState); });
    benchmark::DoNotOptimize(target.channel.getValue());
}

/** One controller reported and delivered through its mapping's filter into a sink over a CnAttrInt. */
void controllerThroughMappingIntoBasicTypeSink(benchmark::State& state)
{
    ChannelTarget target;
    controller::MidiCcSourceProvider sourceProvider;
    controller::SourceProviders sources;
    controller::SinkProviders sinks;
    sources.add(sourceProvider);
    sinks.add(target.provider);
    events::InnerEventQueue queue;
    {
        // The inner scope destroys the mappings before the sink provider is removed and before the
        // queue they refer to goes away.
        ControllerMappings mappings(sources, sinks, queue);
        // Channel 1 and controller 7 must match the calls to handleMidiCc below, or nothing would
        // reach the sink.
        mappings.addMapping(controller::makeMidiCcSourceTag(1, 7), target.tag(), true, nullptr);
        queue.setEnabled(true);
        mappings.setActive(true);
        dataflow::CallState callState(256, 2000000, true, 0, 0);
        int value = 0;

        for (auto _ : state)
        {
            // Runs through 0 to 127 and starts again: the 129th report sends 0.
            mappings.handleMidiCc(1, 7, value++ & 127);
            // Reporting and delivering are separate steps. Dispatching in each round delivers that
            // round's event and keeps the queue from filling up.
            queue.dispatch(callState);
        }

        countAllocations(state,
                         [&](int n)
                         {
                             mappings.handleMidiCc(1, 7, n & 127);
                             queue.dispatch(callState);
                         });
    }
    sinks.remove(target.provider);
}

} // namespace

BENCHMARK(setValueThroughBasicTypeSink);
BENCHMARK(controllerThroughMappingIntoBasicTypeSink);
