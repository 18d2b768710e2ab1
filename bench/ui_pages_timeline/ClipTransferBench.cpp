// The timeline's clip transfer and curve editing at scale: the drop preview
// recomputed as 10,000 dragged clips follow the pointer, a paste of 1,000 clips
// (undone between rounds), and a point dragged on a curve of 10,000 segments.
// Goals: a preview or drag event under 2 ms; the paste under 50 ms.

#include "ui/pages/timeline/TimelineRig.h"

#include "arrangement/Curve.h"
#include "ui/pages/timeline/ClipEdits.h"
#include "ui/pages/timeline/ClipTransfer.h"
#include "ui/pages/timeline/DropHelper.h"

#include <benchmark/benchmark.h>

namespace
{
void dropPreviewOver10000Clips(benchmark::State& state)
{
    timelinerig::TimelineRig rig;
    rig.page().setBounds(0, 0, 1600, 1000);
    // 20 lanes of 500 clips make the 10,000. Starts are 1920 apart and lengths 960, so each clip
    // is followed by a gap of its own length.
    for (int lane = 0; lane < 20; ++lane)
    {
        auto& sequencer = rig.addSequencer();
        auto& arrangement = sequencer.getPatterns()->getArrangement();
        for (int clip = 0; clip < 500; ++clip)
            arrangement.addClip(arrange::ClipData{0, (std::int64_t)clip * 1920, 960});
        arrangement.Broadcaster::broadcast();
    }

    auto& body = rig.body();
    // The selection is made before the drag description, which is drawn from the body. The drag
    // origin equals the x of the enter event, so the drag begins with no displacement.
    body.selectAll();
    body.setDragOriginX(100);
    const juce::var description(timeline::clipDragDescription(body));
    const int y = body.getClipArea().getY() + 10;
    body.itemDragEnter({description, &body, {100, y}});
    int step = 0;

    for (auto _ : state)
    {
        // The pointer runs from x = 110 to 490 in steps of 10 and then jumps back to 100, so no
        // two successive events share a position.
        step = (step + 1) % 40;
        body.itemDragMove({description, &body, {100 + step * 10, y}});
        benchmark::DoNotOptimize(body.getDropState()->valid);
    }

    body.itemDragExit({description, &body, {100, y}});
}
BENCHMARK(dropPreviewOver10000Clips)->Unit(benchmark::kMillisecond);

void pasteOf1000Clips(benchmark::State& state)
{
    timelinerig::TimelineRig rig;
    auto& sequencer = rig.addSequencer();
    auto& arrangement = sequencer.getPatterns()->getArrangement();
    // The clips lie end to end: the last starts at 959,040 and ends at 960,000, exactly where the
    // paste goes, so copies and originals do not overlap.
    for (int clip = 0; clip < 1000; ++clip)
        arrangement.addClip(arrange::ClipData{0, (std::int64_t)clip * 960, 960});
    arrangement.Broadcaster::broadcast();
    rig.body().selectAll();
    timeline::copySelection(rig.body());

    for (auto _ : state)
    {
        timeline::pasteAt(rig.body(), 1000 * 960);
        // Check and undo are untimed. The undo brings the arrangement back to 1,000 clips; without
        // it the next round would end at 3,000 and fail the check for 2,000.
        state.PauseTiming();
        if (arrangement.size() != 2000)
            state.SkipWithError("the paste made no clips");
        rig.history().undo();
        state.ResumeTiming();
    }
}
BENCHMARK(pasteOf1000Clips)->Unit(benchmark::kMillisecond);

void pointDragOn10000SegmentCurve(benchmark::State& state)
{
    timelinerig::TimelineRig rig;
    auto& curve = rig.addCurve();
    // 9,999 segments of length 96 and a last one of length 0, with values stepping through 0.0 to
    // 0.9.
    curve.setSegment(0, 0.5, 0.5, 96);
    for (int i = 1; i < 10000; ++i)
        curve.insertSegment(-1, (i % 10) / 10.0, 0.5, i < 9999 ? 96 : 0);
    curve.Broadcaster::broadcast();

    auto& body = rig.body();
    // Point 5000 lies at 5000 * 96 = 480,000; at zoom 1.0 the offset of 479,700 puts it 300 pixels
    // from the left edge. The view is set first because the handle's bounds are read from it
    // below.
    body.getZoom().setZoom(1.0, true);
    body.getZoom().setOffset(96.0 * 5000 - 300, true);
    auto& lane = rig.curveLane(curve);
    auto& view = lane.getCurveView();
    const auto handle = view.getTargetBounds({CurveView::Target::handle, 5000}).getCentre().toInt();
    const auto from = body.getLocalPoint(&lane, handle);
    body.getObjectSelection().setSelection({{curve.getId(), 1, 5000}}, {});
    rig.press(from);
    int step = 0;

    for (auto _ : state)
    {
        // Each drag is measured from the press point, so the offsets, (6, -1) up to (24, -19) and
        // then (5, 0), do not add up over the iterations.
        step = (step + 1) % 20;
        rig.drag(from, from + juce::Point<int>(5 + step, -step));
        benchmark::DoNotOptimize(curve.getSegment(4999).length);
    }

    rig.release(from, from);
}
BENCHMARK(pointDragOn10000SegmentCurve)->Unit(benchmark::kMillisecond);
} // namespace
