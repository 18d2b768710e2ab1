/*
 * Times two jobs: launching a playlist scene through the inner event queue, and building a
 * real-time snapshot of one sequencer's patterns. Both prepare their data before the timed loop.
 * The launch posts an event and dispatches it on the same thread, counting heap requests and locks
 * around the two calls; the snapshot benchmark reports time alone.
 */
#include "foundation/queues/InnerEventQueue.h"
#include "mappings/base/Range.h"
#include "patch/dataflow/CallState.h"
#include "patterns/Patterns.h"
#include "patterns/Playlist.h"
#include "patterns/RtPlaylist.h"
#include "support/HeapCounter.h"
#include "support/SequencerDefaults.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

/** A step sequencer as the launcher drives it: playing its first pattern, pattern conduct 1. */
struct BenchSequencer : testsupport::QueueingSequencer
{
    BenchSequencer(events::InnerEventQueue& q, int id) : QueueingSequencer(q, id, 0)
    {
        conduct.setValue(1, Attribute::Notification::dontSend);
    }
};

/** Takes the sequencers' own events, as the sequencers would. */
struct Sink : events::InnerEventQueue::Handler
{
    void handleInnerEvent(const InnerEvent&, dataflow::CallState&) override { ++count; }
    int count = 0;
};

/**
    The audio thread launches a scene of 64 columns: one kind-3 event, 64 cell
    look-ups and 64 pattern events dispatched in the same call. Goal: a few
    microseconds and no allocation or lock.
*/
void launchSceneOf64Columns(benchmark::State& state)
{
    constexpr int columns = 64, scenes = 8;
    // Declared before the playlist and the sequencers, which take it by reference, so it outlives
    // them.
    events::InnerEventQueue queue;
    queue.setEnabled(true);
    Sink sink;
    queue.setHandler(2, &sink);
    pattern::RtPlaylist rtPlaylist(queue);

    std::vector<std::unique_ptr<BenchSequencer>> sequencers;
    auto snapshot = std::make_unique<pattern::RtPlaylist::Snapshot>();
    for (int c = 0; c < columns; ++c)
    {
        // Ids run from 100 to 163. The vector owns the sequencers and the snapshot gets bare
        // pointers, which stay valid as the vector grows.
        sequencers.push_back(std::make_unique<BenchSequencer>(queue, 100 + c));
        snapshot->addSequencer(sequencers.back().get(), 100 + c);
        for (int row = 1; row <= scenes; ++row)
            snapshot->addCell(row, 100 + c, PlaylistCell{(std::int32_t)(c % 4), row});
    }
    // Ownership of the snapshot moves to the playlist here. It is then taken at once, so that the
    // first launch already has its 512 cells (64 columns by 8 rows).
    rtPlaylist.postSnapshot(std::move(snapshot));
    rtPlaylist.takeNewestSnapshot();

    dataflow::CallState context{dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                                true, 0, 0};
    std::int64_t allocations = 0, locks = 0;
    int scene = 0;

    for (auto _ : state)
    {
        InnerEvent launch;
        launch.kind = pattern::RtPlaylist::innerEventKind;
        // Walks through rows 1 to 8 and starts over: scene 0 gives 1, scene 7 gives 8, scene 8
        // gives 1 again. Rows count from 1, as in the cells above.
        launch.target = 1 + scene++ % scenes;
        launch.subCommand = pattern::RtPlaylist::launchScene;

        HeapCounter counter;
        queue.post(launch);
        queue.dispatch(context);
        allocations += counter.allocations();
        locks += counter.locks();
    }

    benchmark::DoNotOptimize(sink.count);
    // Totals over all launches, so a single request in any iteration shows up.
    state.counters["allocations"] = (double)allocations;
    state.counters["locks"] = (double)locks;
}
BENCHMARK(launchSceneOf64Columns)->Unit(benchmark::kMicrosecond);

/** The message thread takes a snapshot of a sequencer's 128 patterns with a few clips. */
void snapshotOf128Patterns(benchmark::State& state)
{
    controller::Range trigger{0, 1, 1}, multiply{1, 16, 1}, count{0, 16, 1}, speed{0, 200, 1},
        percent{0, 100, 1}, velocity{1, 127, 1}, octave{-5, 5, 1}, gate{0, 101, 1}, pitch{0, 127, 1};
    // Holds bare pointers to the ranges above, which are declared first and so outlive `patterns`.
    // Some are shared: multiply and divide use one range, probability and the three aux rows
    // another.
    PatternRanges ranges;
    ranges.trigger = &trigger;
    ranges.multiply = ranges.divide = &multiply;
    ranges.count = &count;
    ranges.speed = &speed;
    ranges.probability = ranges.aux[0] = ranges.aux[1] = ranges.aux[2] = &percent;
    ranges.velocity = &velocity;
    ranges.octave = &octave;
    ranges.gate = &gate;
    ranges.pitch = &pitch;

    MonoStepSequencerPatterns patterns(1, nullptr, ranges);
    for (int i = 0; i < 128; ++i)
        patterns.addPattern(i);
    // The second number falls from 122,880 for the first clip to 3,840 for the last, so the clips
    // are added in reverse order of it.
    for (int i = 0; i < 32; ++i)
        patterns.getArrangement().addClip({i % 128, (std::int64_t)(32 - i) * 3840, 3840});

    for (auto _ : state)
        benchmark::DoNotOptimize(patterns.makeRtSnapshot());
}
BENCHMARK(snapshotOf128Patterns)->Unit(benchmark::kMicrosecond);

} // namespace
