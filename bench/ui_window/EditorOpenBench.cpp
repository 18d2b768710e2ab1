// The editor window opened over a processor core, up to its first frame
// painted: what a user waits for between asking for the window and seeing
// it. The core is built once, outside the timing. Goal: under 200 ms.
// With every one of the six pages made (a window reopened over a layout that
// had shown them all), up to the first paint: goal under 300 ms.

#include "EditorRig.h"

#include "ui/window/PagesContainer.h"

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

void editorOpenedWithAllPagesToFirstPaint(benchmark::State& state)
{
    editorrig::EditorRig rig;
    rig.closeEditor();

    for (auto _ : state)
    {
        auto& editor = rig.openEditor();
        for (int page = 1; page <= 6; ++page)
            benchmark::DoNotOptimize(editor.getPages().getOrCreatePage(page));
        auto image = rig.paint();
        benchmark::DoNotOptimize(image.getPixelAt(editor.getWidth() / 2, editor.getHeight() / 2));

        state.PauseTiming();
        rig.closeEditor();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(editorOpenedToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(editorOpenedWithAllPagesToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(20);
