// The editor window opened over a processor core, up to its first frame
// painted: what a user waits for between asking for the window and seeing
// it. The core is built once, outside the timing. Goal: under 200 ms.

#include "EditorRig.h"

#include <benchmark/benchmark.h>

namespace
{
void editorOpenedToFirstPaint(benchmark::State& state)
{
    editorrig::EditorRig rig;
    rig.closeEditor();

    for (auto _ : state)
    {
        auto& editor = rig.openEditor();
        auto image = rig.paint();
        benchmark::DoNotOptimize(image.getPixelAt(editor.getWidth() / 2, editor.getHeight() / 2));

        state.PauseTiming();
        rig.closeEditor();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(editorOpenedToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);
