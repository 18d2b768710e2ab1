/*
 * Compares the time of single allocate and free calls between rt::MemoryPool and the system
 * malloc, both driven through the same sequence of steps. measure() runs the sequence once to warm
 * up, then again with a Figures to fill, and report() turns those samples into counters. The wall
 * time the library prints covers the whole pass, clock readings and bookkeeping included, so the
 * counters are the figures to compare.
 */
#include "foundation/memory/MemoryPool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{

/*
    A mixed workload: a set of live blocks of random sizes from 16 bytes to 4 KiB;
    each step frees the block in a random slot (when there is one) and allocates a
    new one there. Every call is timed on its own with the steady clock, so the
    counters give the median and the worst single call, clock cost included.
*/
constexpr int liveSlots = 1000;
constexpr int steps = 1000000;
// At most 1000 blocks of 4096 bytes are live at once, 4,096,000 bytes, about a quarter of the
// pool.
constexpr int poolBytes = 16777216;

struct Step
{
    int slot;
    int size;
};

const std::vector<Step>& workload()
{
    // Built on the first call, which falls in the untimed pass, and reused after that. The fixed
    // seed makes both allocators meet the same slots and sizes.
    static const std::vector<Step> sequence = []
    {
        std::mt19937 random(20261216);
        std::uniform_int_distribution<int> slot(0, liveSlots - 1), size(16, 4096);
        std::vector<Step> s(steps);
        for (auto& step : s)
            step = {slot(random), size(random)};
        return s;
    }();
    return sequence;
}

struct Figures
{
    std::vector<std::int64_t> allocate, free;
};

// Needs at least one sample, and reorders the vector it is given. The index is rounded down: with
// 1,000,000 samples, 0.5 gives 499,999 and 0.999 gives 998,999.
std::int64_t percentile(std::vector<std::int64_t>& samples, double fraction)
{
    auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

template <typename Allocate, typename Free>
void runWorkload(Allocate&& allocate, Free&& release, Figures* figures)
{
    using Clock = std::chrono::steady_clock;
    std::vector<void*> live(liveSlots, nullptr);

    auto timed = [](auto&& call, std::vector<std::int64_t>* samples)
    {
        auto start = Clock::now();
        call();
        auto end = Clock::now();
        // The sample is stored after the end time is read, so the push_back is not part of it.
        if (samples != nullptr)
            samples->push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
    };

    for (auto& step : workload())
    {
        auto& slot = live[static_cast<std::size_t>(step.slot)];

        if (slot != nullptr)
            timed([&] { release(slot); }, figures ? &figures->free : nullptr);

        timed([&] { slot = allocate(step.size); }, figures ? &figures->allocate : nullptr);

        auto* bytes = static_cast<char*>(slot);
        // Touching both ends makes the block's memory really used, and an allocator that hands out
        // pages lazily pays for them outside the timed call.
        bytes[0] = 1;
        bytes[step.size - 1] = 1;
        benchmark::DoNotOptimize(bytes);
    }

    // Empties the slots so that the next pass starts with none occupied. These frees are not
    // sampled.
    for (auto* p : live)
        if (p != nullptr)
            release(p);
}

void report(benchmark::State& state, Figures& figures)
{
    auto& counters = state.counters;
    counters["alloc_median_ns"] = static_cast<double>(percentile(figures.allocate, 0.5));
    counters["alloc_p99.9_ns"] = static_cast<double>(percentile(figures.allocate, 0.999));
    counters["alloc_max_ns"] =
        static_cast<double>(*std::max_element(figures.allocate.begin(), figures.allocate.end()));
    counters["free_median_ns"] = static_cast<double>(percentile(figures.free, 0.5));
    counters["free_p99.9_ns"] = static_cast<double>(percentile(figures.free, 0.999));
    counters["free_max_ns"] =
        static_cast<double>(*std::max_element(figures.free.begin(), figures.free.end()));
    auto slowCalls =
        std::count_if(figures.allocate.begin(), figures.allocate.end(), [](auto ns) { return ns > 5000; }) +
        std::count_if(figures.free.begin(), figures.free.end(), [](auto ns) { return ns > 5000; });
    counters["calls_over_5us"] = static_cast<double>(slowCalls);
    counters["operations"] = static_cast<double>(figures.allocate.size() + figures.free.size());
}

template <typename Allocate, typename Free>
void measure(benchmark::State& state, Allocate&& allocate, Free&& release)
{
    // One untimed pass first, so that first-touch page faults are not counted against either side.
    runWorkload(allocate, release, nullptr);

    Figures figures;
    // One pass makes exactly 1,000,000 allocations and fewer frees, since the first visit to a
    // slot has nothing to free. With the single iteration registered below, the vectors never grow
    // among the measured calls and so leave the heap alone.
    figures.allocate.reserve(steps);
    figures.free.reserve(steps);

    for (auto _ : state)
        runWorkload(allocate, release, &figures);

    report(state, figures);
}

void BM_TlsfPoolMixedSizes(benchmark::State& state)
{
    rt::MemoryPool pool(poolBytes);
    measure(
        state, [&](int size) { return pool.allocate(size); }, [&](void* p) { pool.deallocate(p); });
}

void BM_SystemMallocMixedSizes(benchmark::State& state)
{
    measure(
        state, [](int size) { return std::malloc(static_cast<std::size_t>(size)); },
        [](void* p) { std::free(p); });
}

// The cost of one clock reading, to weigh against the medians above, which contain about that
// much.
void BM_SteadyClockReading(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
}

} // namespace

BENCHMARK(BM_TlsfPoolMixedSizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SystemMallocMixedSizes)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyClockReading);
