/*
 * Times how long one MIDI controller message takes from handleMidiCc() through the event queue's
 * dispatch, as the number of mappings grows. Both benchmarks register a source provider and a sink
 * provider, add range(0) mappings that share one sink tag, switch on the queue and the mappings,
 * then loop. The first uses the minimal source defined here, the second the built-in controller
 * source. The sink does no work of its own with a value, so the time is that of the mapping and
 * queue code.
 */
#include "foundation/queues/InnerEventQueue.h"
#include "foundation/text/NumericHelpers.h"
#include "mappings/ControllerMappings.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/sources/MidiCcSourceProvider.h"
#include "mappings/sources/SourceTags.h"
#include "patch/dataflow/CallState.h"

#include <benchmark/benchmark.h>

namespace
{

class CcSource : public controller::Source
{
public:
    explicit CcSource(const controller::Tag& tag) : Source(tag), cc(tag.getInt("CC")) {}
    juce::String getDescription(bool) const override { return "CC"; }
    controller::SourceKind getKind() const override { return controller::SourceKind::numeric; }
    bool matchesMidiCc(std::uint8_t channel, std::uint8_t number) const override
    {
        // Channel 1 is fixed, so two of these sources differ only in their controller number.
        return channel == 1 && number == cc;
    }
    // States the same condition as matchesMidiCc(), channel 1 and this number; change the two
    // together.
    controller::MatchKey getMatchKey() const override { return {controller::MatchKey::Kind::midiCc, 1, cc}; }

private:
    int cc;
};

class CcProvider : public controller::SourceProvider
{
public:
    juce::String getOwnerId() const override { return "midiCC"; }
    std::unique_ptr<controller::Source> createSource(const controller::Tag& tag) override
    {
        return std::make_unique<CcSource>(tag);
    }
};

// Sink and numeric response are one object, so supportsResponse() must accept exactly the type
// whose interface is inherited here.
class ValueSink : public controller::Sink, public controller::NumericResponse
{
public:
    using Sink::Sink;
    juce::String getName() const override { return "value"; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::numeric;
    }
    bool hasValue() const override { return true; }
    const controller::Range& getRange() const override { return range; }
    const LexicalConverter<double>* getConverter() const override { return nullptr; }
    // DoNotOptimize keeps the compiler from discarding the computation of v, which nothing else
    // uses.
    void setValue(double v, dataflow::CallState&) override { benchmark::DoNotOptimize(v); }

private:
    controller::Range range{0.0, 127.0, 1.0};
};

class SinkProvider : public controller::SinkProvider
{
public:
    juce::String getName() const override { return "Module"; }
    juce::String getOwnerId() const override { return "module-1"; }
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override
    {
        return std::make_unique<ValueSink>(tag);
    }
};

/** One controller reported and delivered among range(0) mappings of distinct controllers. */
void reportAndDeliverOneController(benchmark::State& state)
{
    CcProvider sourceProvider;
    SinkProvider sinkProvider;
    controller::SourceProviders sources;
    controller::SinkProviders sinks;
    sources.add(sourceProvider);
    sinks.add(sinkProvider);
    auto queue = std::make_unique<events::InnerEventQueue>();
    {
        ControllerMappings mappings(sources, sinks, *queue);
        controller::Tag sink;
        // The same id that SinkProvider::getOwnerId() returns; the source tags below likewise
        // carry CcProvider's "midiCC".
        sink.setString("OwnerId", "module-1");
        for (int i = 0; i < state.range(0); ++i)
        {
            controller::Tag source;
            source.setString("OwnerId", "midiCC");
            // Numbers wrap at 128: with 1024 mappings, i = 7, 135, ... 903 all get number 7, eight
            // in total.
            source.setInt("CC", i % 128);
            mappings.addMapping(source, sink, true, nullptr);
        }

        queue->setEnabled(true);
        mappings.setActive(true);
        // Depth limit, then call limit. Built once, outside the loop, so its construction is not
        // timed.
        dataflow::CallState callState(256, 2000000, true, 0, 0);

        for (auto _ : state)
        {
            mappings.handleMidiCc(1, 7, 100);
            // Dispatching in the same iteration puts delivery inside the measured time.
            queue->dispatch(callState);
        }
    }
    // The inner scope has ended by now, so the mappings are destroyed before the provider of their
    // sinks is removed.
    sinks.remove(sinkProvider);
}

/**
    One controller reported and delivered among range(0) mappings of the built-in controller source,
    each on a (channel, controller) of its own, so that exactly one mapping matches: what an event
    costs as the collection grows, beside the one-mapping case in the same run.
*/
void reportAndDeliverOneControllerAmongDistinctSources(benchmark::State& state)
{
    controller::MidiCcSourceProvider sourceProvider;
    SinkProvider sinkProvider;
    controller::SourceProviders sources;
    controller::SinkProviders sinks;
    sources.add(sourceProvider);
    sinks.add(sinkProvider);
    auto queue = std::make_unique<events::InnerEventQueue>();
    {
        ControllerMappings mappings(sources, sinks, *queue);
        controller::Tag sink;
        sink.setString("OwnerId", "module-1");
        const int count = static_cast<int>(state.range(0));
        for (int i = 0; i < count; ++i)
            mappings.addMapping(controller::makeMidiCcSourceTag(1 + i / 128, i % 128), sink, true, nullptr);

        // The last mapping added: the far end of any list a message might have to walk.
        const int channel = 1 + (count - 1) / 128;
        // Repeats the loop's arithmetic for i = count - 1: 16 mappings give channel 1, number 15,
        // and 1024 give channel 8, number 127.
        const int number = (count - 1) % 128;

        queue->setEnabled(true);
        mappings.setActive(true);
        dataflow::CallState callState(256, 2000000, true, 0, 0);

        for (auto _ : state)
        {
            mappings.handleMidiCc(channel, number, 100);
            queue->dispatch(callState);
        }
    }
    sinks.remove(sinkProvider);
}

} // namespace

BENCHMARK(reportAndDeliverOneController)->Arg(1)->Arg(16)->Arg(128)->Arg(1024);
// 1024 mappings fill channels 1 to 8. Above 2048 the channel would pass 16, the last in MIDI.
BENCHMARK(reportAndDeliverOneControllerAmongDistinctSources)->Arg(1)->Arg(16)->Arg(128)->Arg(1024);
