#include "arrangement/AutomationCurves.h"
#include "arrangement/AutomationItc.h"
#include "foundation/notification/AsyncButler.h"
#include "foundation/undo/AbstractAction.h"
#include "patch/clips/Arrangement.h"
#include "patch/clips/ClipActions.h"
#include "patch/dataflow/SequencerClients.h"
#include "support/HeapCounter.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <map>
#include <memory>

namespace
{

/** Sums what the mappings would get, so that nothing is optimised away. */
struct SummingMappings : SequencerClients::Mappings
{
    void handlePluginParameter(int, double) override {}
    void handleNoteOn(int, int) override {}
    void handleNoteOff(int, int) override {}
    void handleMidiCc(int, int, int) override {}
    void handleAutomationCurve(int, double value) override { sum += value; }
    void handleAutomationCurves(const int*, const double* values, int count) override
    {
        // Four sums side by side: one chain of a thousand dependent additions a tick would time this
        // stand-in for the mappings rather than the evaluation.
        double partial[4] = {};
        int i = 0;
        for (; i + 4 <= count; i += 4)
            for (int lane = 0; lane < 4; ++lane)
                partial[lane] += values[i + lane];
        for (; i < count; ++i)
            partial[0] += values[i];
        sum += (partial[0] + partial[1]) + (partial[2] + partial[3]);
    }
    double sum = 0.0;
};

/**
    1,000 enabled curves of 64 segments of a beat each (curved, or straight
    lines), evaluated tick
    by tick as the sequencer module does while the transport plays; one
    iteration is a 512-sample block at 44.1 kHz and 120 BPM (about 22.3
    ticks). Goal: under 1 % of the block (116 µs), no allocation, no lock.
*/
void thousandCurvesPerBlock(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const bool straight = state.range(0) != 0;
    zu::AsyncButler butler{nullptr};
    arrange::AutomationCurves curves{butler};

    for (int id = 1; id <= 1000; ++id)
    {
        auto* curve = curves.createCurve(id, "c" + juce::String(id));
        for (int s = 0; s < 64; ++s)
            curve->insertSegment(-1, (s % 2) ? 0.9 : 0.1, straight ? 0.5 : 0.2 + 0.01 * (id % 50), 960);
        curve->insertSegment(-1, 0.5, 0.5, 0);
    }

    arrange::AutomationItc itc(curves);
    SummingMappings mappings;
    itc.evaluate(0, mappings);

    constexpr double ticksPerBlock = 512.0 / 44100.0 * 2.0 * 960.0;
    double position = 0.0;
    std::int64_t allocations = 0, locks = 0;

    for (auto _ : state)
    {
        HeapCounter counter;
        const auto end = position + ticksPerBlock;
        for (auto tick = (std::int64_t)position + 1; tick <= (std::int64_t)end; ++tick)
            itc.evaluate(tick % (64 * 960 + 2000), mappings);
        position = end;
        allocations += counter.allocations();
        locks += counter.locks();
    }

    benchmark::DoNotOptimize(mappings.sum);
    state.counters["allocations"] = (double)allocations;
    state.counters["locks"] = (double)locks;
    // Seconds per block over the block's own duration, in percent.
    state.counters["blockShare%"] =
        benchmark::Counter((double)state.iterations() * (512.0 / 44100.0) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(thousandCurvesPerBlock)->ArgName("straight")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/** 10,000 clips of a bar with a beat's gap, added in a shuffled order so that list and start order differ. */
void fillTenThousand(arrange::Arrangement& arrangement)
{
    constexpr int clips = 10000;
    for (int i = 0; i < clips; ++i)
    {
        const auto slot = (std::int64_t)((i * 7919) % clips);
        arrangement.addClip(arrange::ClipData{i % 16, slot * 4800, 3840});
    }
}

enum Query
{
    findClip,
    hasClipIn,
    freeRangeAround,
    limitLength,
    clipsIn
};

/** One query of the timeline's tools on 10,000 clips, at spread positions. Goal: under 1 µs. */
void queryOnTenThousandClips(benchmark::State& state)
{
    arrange::Arrangement arrangement;
    fillTenThousand(arrangement);
    const auto query = (Query)state.range(0);
    std::int64_t slot = 0;

    for (auto _ : state)
    {
        slot = (slot + 3001) % 10000;
        const auto start = slot * 4800;
        switch (query)
        {
        case findClip:
            benchmark::DoNotOptimize(&arrangement.findClip(start));
            break;
        case hasClipIn:
            benchmark::DoNotOptimize(arrangement.hasClipIn(start + 3840, 960));
            break;
        case freeRangeAround:
            benchmark::DoNotOptimize(arrangement.freeRangeAround(start));
            break;
        case limitLength:
            benchmark::DoNotOptimize(arrangement.limitLength(100000, start + 3840));
            break;
        case clipsIn:
            benchmark::DoNotOptimize(arrangement.clipsIn(start, 10000));
            break;
        }
    }
}
BENCHMARK(queryOnTenThousandClips)
    ->ArgName("findClip/hasClipIn/freeRangeAround/limitLength/clipsIn")
    ->DenseRange(findClip, clipsIn)
    ->Unit(benchmark::kNanosecond);

struct Access : Accessor<arrange::Arrangement>
{
    arrange::Arrangement* get() const override { return target; }
    arrange::Arrangement* target = nullptr;
};

/**
    1,000 adjacent clips of 10,000 dragged by half a bar, with the broadcast
    wrapper an edit puts around it; perform and undo alternate, each one
    update. Goal: under 5 ms.
*/
void updateOfThousandClips(benchmark::State& state)
{
    arrange::Arrangement arrangement;
    fillTenThousand(arrangement);
    auto access = std::make_shared<Access>();
    access->target = &arrangement;

    std::map<arrange::ClipData, arrange::ClipData> moves;
    for (std::int64_t slot = 4000; slot < 5000; ++slot)
    {
        const auto old = arrangement.findClip(slot * 4800).getData();
        auto moved = old;
        moved.start += 1920;
        moves.emplace(old, moved);
    }

    const auto action = arrange::makeBroadcastArrangementChangeAction(
        access, arrange::makeUpdateClipsAction(std::move(moves), access));
    bool forward = true;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize(forward ? action->perform() : action->undo());
        forward = !forward;
        // The tools query right after an edit, which rebuilds the start index.
        benchmark::DoNotOptimize(arrangement.hasClipIn(0, 1));
    }
}
BENCHMARK(updateOfThousandClips)->Unit(benchmark::kMillisecond);

} // namespace
