// The timeline page at work: the lane area scrolled across 10,000 clips in 20
// sequencer lanes, each step painted as the next frame shows it (the lanes
// walk only the blocks of the visible range), and the visible time grid
// refilled at every zoom from the finest to the coarsest.
// Goals: each scroll step painted within one 16 ms frame; a refill under 0.5 ms.

#include "ui/pages/timeline/TimelineRig.h"

#include "ui/pages/timeline/VisibleTime.h"

#include <benchmark/benchmark.h>

namespace
{
void scrollStepPaintedAcross10000Clips(benchmark::State& state)
{
    timelinerig::TimelineRig rig;
    rig.page().setBounds(0, 0, 1600, 1000);
    for (int lane = 0; lane < 20; ++lane)
    {
        auto& sequencer = rig.addSequencer();
        auto& arrangement = sequencer.getPatterns()->getArrangement();
        for (int clip = 0; clip < 500; ++clip)
            arrangement.addClip(arrange::ClipData{0, (std::int64_t)clip * 1920 + lane * 60, 960});
        arrangement.Broadcaster::broadcast();
    }

    auto& body = rig.body();
    auto& zoom = body.getZoom();
    zoom.setZoom(12.0, true); // 80 px per clip: about 15 blocks a lane on screen
    const double end = 500.0 * 1920.0 / zoom.getZoom() - body.getWidth();
    double offset = 0.0;
    juce::Image frame(juce::Image::ARGB, body.getWidth(), body.getHeight(), true);

    for (auto _ : state)
    {
        offset = offset + 40.0 > end ? 0.0 : offset + 40.0;
        zoom.setOffset(offset, true);
        juce::Graphics g(frame);
        body.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(frame.getPixelAt(10, 10));
    }
}
BENCHMARK(scrollStepPaintedAcross10000Clips)->Unit(benchmark::kMillisecond);

void visibleTimeRefilledAtEveryZoom(benchmark::State& state)
{
    const std::map<int, metre::TimeSignature> signatures{{0, {4, 4}}, {16, {7, 8}}, {40, {5, 4}}};
    const std::map<int, double> tempos{{0, 120.0}, {8, 97.5}, {32, 140.0}};
    metre::BarTimeline bars;
    bars.rebuild(signatures);
    VisibleTime time;
    VisibleTime::View view;
    view.width = 1400;
    view.bars = &bars;
    view.signatures = &signatures;
    view.tempos = &tempos;
    double zoom = Body::minimumZoom;

    for (auto _ : state)
    {
        zoom = zoom * 1.25 > Body::maximumZoom ? Body::minimumZoom : zoom * 1.25;
        view.zoom = zoom;
        view.offset = 20000.0 * 48.0 / zoom; // the same spot of the song at every zoom
        time.fill(view);
        benchmark::DoNotOptimize(time.getGridLines().size());
    }
}
BENCHMARK(visibleTimeRefilledAtEveryZoom)->Unit(benchmark::kMicrosecond);
} // namespace
