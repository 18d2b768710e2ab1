// One frame tick of 1,000 listeners that have nothing to do: the cost the
// frame timer adds to every frame before any widget does its own work.
// Goal: under 50 us.

#include "widgets/perframe/PerFrame.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
struct StillListener : PerFrame::Listener
{
    void onFrame() override { benchmark::DoNotOptimize(++frames); }
    int frames = 0;
};

void frameTickOfIdleListeners(benchmark::State& state)
{
    std::vector<StillListener> listeners(static_cast<std::size_t>(state.range(0)));
    PerFrame frames;
    for (auto& l : listeners)
        frames.addListener(&l);

    for (auto _ : state)
        frames.callListeners();

    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(frameTickOfIdleListeners)->Arg(1000)->Unit(benchmark::kMicrosecond);
