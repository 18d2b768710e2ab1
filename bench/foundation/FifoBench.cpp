#include "foundation/queues/FifoIndex.h"
#include "foundation/queues/InnerEventQueue.h"
#include "foundation/queues/MessageQueue.h"

#include "support/HeapCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace dataflow
{
class CallState
{
};
} // namespace dataflow

namespace
{

struct Record
{
    std::int64_t sequence;
    std::int32_t writer;
    std::int32_t spare;
};
static_assert(sizeof(Record) == 16, "a 16-byte record, like an inner event");

/*
    Writers push 16-byte records through a ring of 4096 as fast as the reader lets
    them; every iteration the reader takes 4096 records out. The figure is the
    reader's rate, with the writers competing for reservations and commits.
    reader_allocs counts the reader thread's heap allocations inside the loop.
*/
void FifoThroughput(benchmark::State& state)
{
    const int numWriters = static_cast<int>(state.range(0));
    constexpr int capacity = 4096;
    constexpr int recordsPerIteration = 4096;

    FifoIndex index(capacity);
    std::vector<Record> ring(capacity);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;

    for (int w = 0; w < numWriters; ++w)
    {
        writers.emplace_back(
            [&, w]
            {
                std::int64_t sequence = 0;

                while (!stop.load(std::memory_order_relaxed))
                {
                    const auto start = index.reserve(1);

                    if (start < 0)
                        continue;

                    ring[static_cast<std::size_t>(index.slotOf(start))] = Record{sequence++, w, 0};
                    index.commit(start, 1);
                }
            });
    }

    std::int64_t checksum = 0;
    std::int64_t readerAllocations = 0;

    {
        HeapCounter counting;

        for (auto _ : state)
        {
            for (int taken = 0; taken < recordsPerIteration;)
            {
                if (index.isEmpty())
                    continue;

                const auto& r = ring[static_cast<std::size_t>(index.slotOf(index.getReadPosition()))];
                checksum += r.sequence + r.writer;
                index.advanceRead(1);
                ++taken;
            }
        }

        readerAllocations = counting.allocations();
    }

    stop = true;

    for (auto& t : writers)
        t.join();

    benchmark::DoNotOptimize(checksum);
    state.SetItemsProcessed(state.iterations() * recordsPerIteration);
    state.counters["reader_allocs"] = static_cast<double>(readerAllocations);
}
BENCHMARK(FifoThroughput)->ArgName("writers")->Arg(1)->Arg(4)->UseRealTime();

struct CountingHandler : events::InnerEventQueue::Handler
{
    void handleInnerEvent(const InnerEvent& event, dataflow::CallState&) override { sum += event.value; }
    double sum = 0.0;
};

/*
    One patch tick's worth of inner events: post a batch, then one dispatch hands
    them to their handler. allocs counts the heap allocations of posting and
    dispatching together (one thread does both here).
*/
void InnerEventPostAndDispatch(benchmark::State& state)
{
    const int batch = static_cast<int>(state.range(0));

    events::InnerEventQueue queue;
    queue.setEnabled(true);
    CountingHandler handler;
    queue.setHandler(2, &handler);
    dataflow::CallState callState;

    InnerEvent event;
    event.kind = 2;
    event.value = 1.0;

    std::int64_t allocations = 0;

    {
        HeapCounter counting;

        for (auto _ : state)
        {
            for (int i = 0; i < batch; ++i)
            {
                event.target = i;
                queue.post(event);
            }

            queue.dispatch(callState);
        }

        allocations = counting.allocations();
    }

    benchmark::DoNotOptimize(handler.sum);
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["allocs"] = static_cast<double>(allocations);
}
BENCHMARK(InnerEventPostAndDispatch)->ArgName("events")->Arg(1)->Arg(64)->Arg(2048);

struct NullListener : ui::MessageQueue::Listener
{
    void handleMessage(int, const void* data, int length) override { bytes += length; }
    std::int64_t bytes = 0;
};

/*
    A panel text display's traffic: 32-byte messages posted and then dispatched
    to one listener. allocs counts heap allocations on the dispatching side once
    the scratch buffer has grown to the message size.
*/
void UiMessagePostAndDispatch(benchmark::State& state)
{
    ui::MessageQueue queue(8192);
    NullListener listener;
    queue.addListener(7, &listener);

    const char text[32] = "a text for the panel display";
    queue.post(7, text, sizeof(text));
    queue.dispatch();

    std::int64_t allocations = 0;

    {
        HeapCounter counting;

        for (auto _ : state)
        {
            for (int i = 0; i < 64; ++i)
                queue.post(7, text, sizeof(text));

            queue.dispatch();
        }

        allocations = counting.allocations();
    }

    benchmark::DoNotOptimize(listener.bytes);
    state.SetItemsProcessed(state.iterations() * 64);
    state.counters["allocs"] = static_cast<double>(allocations);
}
BENCHMARK(UiMessagePostAndDispatch);

} // namespace
