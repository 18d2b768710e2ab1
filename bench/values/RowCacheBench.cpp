#include "values/grids/GridAttr.h"
#include "values/grids/GridCache.h"
#include "values/attributes/RangeSource.h"
#include "values/grids/RowAttr.h"
#include "values/grids/RowCache.h"

#include <benchmark/benchmark.h>

namespace
{

struct VelocityRange : controller::RangeSource
{
    controller::RangeValues getRange() const override { return {0.0, 127.0, 1.0}; }
};

// The common case on the audio thread: nothing changed, so only the counter is read.
void RowCacheUnchanged(benchmark::State& state)
{
    VelocityRange range;
    RowAttr row(2, range, 100);
    RowCache cache(2);
    cache.update(row, 1024);

    for (auto _ : state)
        benchmark::DoNotOptimize(cache.update(row, 1024));
}
BENCHMARK(RowCacheUnchanged);

// A step changed since the last block: the whole row is copied again.
void RowCacheAfterChange(benchmark::State& state)
{
    VelocityRange range;
    RowAttr row(state.range(0), range, 0);
    RowCache cache(static_cast<int>(state.range(0)));
    unsigned i = 0;

    // The value flips on every lap, so every iteration changes a step.
    for (auto _ : state)
    {
        auto step = static_cast<int>(i & 1023);
        row.setValue(step, ((i >> 10) & 1) != 0 ? 0.0 : 1.0, Attribute::Notification::dontSend);
        ++i;
        benchmark::DoNotOptimize(cache.update(row, 1024));
    }
}
BENCHMARK(RowCacheAfterChange)->Arg(0)->Arg(2)->Arg(3);

void GridCacheAfterChange(benchmark::State& state)
{
    GridAttr grid(nullptr, 128);
    GridCache cache(128);
    unsigned i = 0;

    for (auto _ : state)
    {
        auto step = static_cast<int>(i & 1023);
        grid.setCell(60, step, ((i >> 10) & 1) == 0, Attribute::Notification::dontSend);
        ++i;
        benchmark::DoNotOptimize(cache.update(grid, 1024));
    }
}
BENCHMARK(GridCacheAfterChange);

} // namespace
