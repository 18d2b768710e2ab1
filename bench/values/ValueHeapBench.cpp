/*
 * Times the making of values on a pool-backed heap and the collections that clear them away. The
 * creation benchmarks go through one helper, which times a batch of factory calls and collects the
 * garbage with the clock stopped. The collection benchmarks do the reverse: they build a known set
 * of objects and time the collect() call. What survives a collection is decided by a pinned
 * holder, and whatever it does not reach is garbage. Each benchmark builds its own pool, heap and
 * factory, so none inherits objects from another.
 */
#include "foundation/memory/MemoryPool.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/PinnedObject.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int poolBytes = 16 * 1024 * 1024; // the processor core's pool
// Stopping and restarting the clock has a cost of its own, which is spread here over 1,000
// creations.
constexpr int batch = 1000;

/** The pool, heap and factory of one processor instance. */
struct ValueHeap
{
    // The order of these members matters: the heap is built on the pool and the factory on the
    // heap, and they are destroyed in reverse.
    rt::MemoryPool pool{poolBytes};
    vm::Heap heap{pool};
    vm::ObjectFactory factory{heap};
};

/** Runs `make` batch times per iteration; collects outside the timing between batches. */
template <class Make>
void runCreation(benchmark::State& state, Make make)
{
    ValueHeap h;

    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
            benchmark::DoNotOptimize(make(h.factory, i));

        state.PauseTiming();
        // Nothing holds the batch any more, so it is all garbage; collecting it here keeps the
        // pool from filling up as iterations add up.
        h.heap.collect();
        state.ResumeTiming();
    }

    state.SetItemsProcessed(state.iterations() * batch);
}

void makeInteger(benchmark::State& state)
{
    runCreation(state, [](vm::ObjectFactory& f, int i) { return f.makeInt(1000 + i); });
}

void makeCachedInteger(benchmark::State& state)
{
    // The mask cycles through 0 to 15 (17 gives 1), while makeInteger asks for 1000 to 1999
    // without a repeat in the batch.
    runCreation(state, [](vm::ObjectFactory& f, int i) { return f.makeInt(i & 15); });
}

void makeFloat(benchmark::State& state)
{
    runCreation(state, [](vm::ObjectFactory& f, int i) { return f.makeFloat(i * 0.5); });
}

void makeNoteOn(benchmark::State& state)
{
    runCreation(state, [](vm::ObjectFactory& f, int i) { return f.makeNoteOn(i & 127, 100, 1, false); });
}

void makeString(benchmark::State& state)
{
    // 12 is the length of the text without its terminating zero; the two must change together.
    runCreation(state, [](vm::ObjectFactory& f, int) { return f.makeString("a value text", 12); });
}

void makePairTuple(benchmark::State& state)
{
    runCreation(state,
                [](vm::ObjectFactory& f, int i)
                {
                    // One item here is three factory calls: the tuple and its two small integers.
                    auto* t = f.makeTuple(2);
                    t->set(0, f.makeInt(i & 15));
                    t->set(1, f.makeInt(i & 7));
                    return t;
                });
}

/** One collection of 100,000 unreachable integers: everything is swept. */
void collectGarbage(benchmark::State& state)
{
    ValueHeap h;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 100000; ++i)
            h.factory.makeInt(1000 + i);
        state.ResumeTiming();

        h.heap.collect();
    }

    state.SetItemsProcessed(state.iterations() * 100000);
}

/** One collection of 100,000 objects all reachable from one pinned array:
    everything is marked, kept and unmarked. */
void collectReachable(benchmark::State& state)
{
    ValueHeap h;
    vm::PinnedObject holder(h.factory);

    // 99,999 elements and the array itself make the 100,000 objects.
    auto* array = h.factory.makeArray(99999);
    for (int i = 0; i < array->getCount(); ++i)
        array->set(i, h.factory.makeInt(1000 + i));

    holder.set(array);

    // The pinned objects survive each pass, so every iteration meets the same heap and nothing has
    // to be rebuilt.
    for (auto _ : state)
        h.heap.collect();

    state.counters["objects"] = h.heap.getNumObjects();
    state.SetItemsProcessed(state.iterations() * h.heap.getNumObjects());
    holder.set(nullptr);
}

/** One collection of 100,000 objects: half reachable through tuples that share
    each other, half garbage. */
void collectMixed(benchmark::State& state)
{
    ValueHeap h;
    vm::PinnedObject holder(h.factory);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto* array = h.factory.makeArray(25000);
        for (int i = 0; i < array->getCount(); ++i)
        {
            auto* t = h.factory.makeTuple(2);
            t->set(0, h.factory.makeFloat(i));
            // Tuple i points to tuple i / 2, as 5 to 2, 2 to 1 and 1 to 0. The longest chain from
            // 24,999 is thus 15 links, where pointing to i - 1 would make it 24,999.
            t->set(1, i > 0 ? array->get(i / 2) : h.factory.makeInt(0)); // shared, shallow
            array->set(i, t);
            h.factory.makeFloat(i); // garbage
            h.factory.makeFloat(i); // garbage
        }
        holder.set(array);
        state.ResumeTiming();

        h.heap.collect();

        state.PauseTiming();
        // Unpinning and collecting once more, untimed, clears the survivors, so that the next
        // iteration does not start with them.
        holder.set(nullptr);
        h.heap.collect();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(makeInteger);
BENCHMARK(makeCachedInteger);
BENCHMARK(makeFloat);
BENCHMARK(makeNoteOn);
BENCHMARK(makeString);
BENCHMARK(makePairTuple);
BENCHMARK(collectGarbage)->Unit(benchmark::kMicrosecond);
BENCHMARK(collectReachable)->Unit(benchmark::kMicrosecond);
BENCHMARK(collectMixed)->Unit(benchmark::kMicrosecond);
