/*
 * Times painting a launch grid: full paints of an existing grid, the first paint of a new one, and
 * a frame tick with small repaints. BigGrid fills a patch of stub sequencers and a fake model,
 * then builds the thumbnail cache and the grid over them, so the data is complete before the grid
 * sees it. The benchmarks call paint on the grid's contents directly, into an image of the
 * contents' own size, so no window is involved. While painting, the grid gets its pictures through
 * a callback into the cache.
 */
#include "ui/pages/launchgrid/LaunchGridWorld.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace launchgridtest;

/** A play page of 64 sequencers by 32 scenes, every cell a pattern with notes. */
struct BigGrid
{
    static constexpr int numColumns = 64;
    static constexpr int numScenes = 32;

    BigGrid()
    {
        for (int i = 0; i < numColumns; ++i)
        {
            // Cycles through types 1 to 4, so neighbouring columns differ, with numbers from 100
            // to 163. Column 5, for example, is add(2, 105).
            auto* sequencer = patch.add(1 + i % 4, 100 + i);
            auto* pattern = sequencer->getContainer().addPattern(0);
            sequencer->getContainer().addPattern(1);

            for (int s = 0; s < 16; s += 2)
            {
                // Sets every second step, 8 of 16. The cast gives null for patterns of other
                // kinds, and those get only the auxiliary row.
                if (auto* mono = dynamic_cast<MonoStepSequencerPattern*>(pattern))
                    mono->triggerRow()->setValue(s, 1);
                pattern->auxTriggerRow(0)->setValue(s, 1);
            }

            model.columns.push_back(sequencer);
            // The same sequencers are kept with their stub type as well, because frameTick sets
            // playback fields on them.
            sequencers.push_back(sequencer);
        }

        for (int scene = 1; scene <= numScenes; ++scene)
        {
            model.addScene(scene, "Scene " + juce::String(scene), juce::Colour(0xff3f7fbf));

            // Even scenes hold 0 and odd scenes 1, over 64 * 32 = 2,048 cells. frameTick relies on
            // this when it looks for its playing cells in scene 2.
            for (auto* op : model.columns)
                model.cells[{scene, op->getId()}] = PlaylistCell{PlaylistCell::pattern, scene % 2};
        }

        // The cache must exist before the grid, which takes its disposer and calls back into it
        // for thumbnails. The callback captures this, so a BigGrid must not be moved.
        cache = std::make_unique<pattern::PatternThumbnails>(patch.patch);
        grid = std::make_unique<pattern::LaunchGrid>(
            model, [this](Pattern* p) { return cache->getThumbnail(p, subscriptions, butler); },
            cache->getDisposer(), perFrame, "playCells", *mappings.local, true, true, 0, mappings.shortcuts);
        grid->setBounds(0, 0, 1200, 800);
    }

    pattern::Contents& contents() { return *grid->getImpl().contents; }

    juce::ScopedJuceInitialiser_GUI gui;
    testsupport::SequencerPatch patch;
    std::vector<testsupport::StubSequencer*> sequencers;
    FakeModel model;
    AttributeSubscriptions subscriptions;
    zu::AsyncButler butler{nullptr};
    std::unique_ptr<pattern::PatternThumbnails> cache;
    PerFrame perFrame;
    MappingRig mappings;
    // Declared last and so destroyed first, while the cache, model, frame source and mappings it
    // was given are still there.
    std::unique_ptr<pattern::LaunchGrid> grid;
};

void fullPaint(benchmark::State& state)
{
    BigGrid world;
    auto& contents = world.contents();
    juce::Image image(juce::Image::ARGB, contents.getWidth(), contents.getHeight(), true);

    // Nothing is painted before the loop, so the first pass also pays for whatever the grid makes
    // on its first paint. fullRepaint leaves that out.
    for (auto _ : state)
    {
        juce::Graphics g(image);
        contents.paint(g);
    }
}
BENCHMARK(fullPaint)->Unit(benchmark::kMillisecond);

/** The full paint of a grid painted once before: what a resize or a scroll across the whole grid costs. */
void fullRepaint(benchmark::State& state)
{
    BigGrid world;
    auto& contents = world.contents();
    juce::Image image(juce::Image::ARGB, contents.getWidth(), contents.getHeight(), true);

    {
        juce::Graphics g(image);
        contents.paint(g);
    }

    for (auto _ : state)
    {
        juce::Graphics g(image);
        contents.paint(g);
    }
}
BENCHMARK(fullRepaint)->Unit(benchmark::kMillisecond);

/** The first full paint of a new grid, its pictures and layouts made on the way. */
void firstPaint(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        // Held by pointer so that the world can be destroyed while the timer is paused; only the
        // paint between the two pauses counts.
        auto world = std::make_unique<BigGrid>();
        auto& contents = world->contents();
        juce::Image image(juce::Image::ARGB, contents.getWidth(), contents.getHeight(), true);
        state.ResumeTiming();

        {
            juce::Graphics g(image);
            contents.paint(g);
        }

        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
// A fixed count limits how many worlds are built, since that work is untimed and would not hold
// back the library's own choice of count.
BENCHMARK(firstPaint)->Unit(benchmark::kMillisecond)->Iterations(8);

/** One frame with 8 cells of playing patterns: the tick and the repaint of their indicators. */
void frameTick(benchmark::State& state)
{
    BigGrid world;
    auto& contents = world.contents();
    juce::Image image(juce::Image::ARGB, contents.getWidth(), contents.getHeight(), true);
    std::vector<juce::Rectangle<int>> areas;

    for (int i = 0; i < 8; ++i)
    {
        // Pattern 0 is what the cells of scene 2 hold, as 2 % 2 is 0, so the cells looked up below
        // belong to the playing pattern.
        world.sequencers[(size_t)i]->playing = 0;
        world.sequencers[(size_t)i]->next = 1;
    }

    for (int i = 0; i < 8; ++i)
        if (auto* cell = contents.findCell(2, world.sequencers[(size_t)i]->getId()))
            areas.push_back({cell->bounds.getX() + 1, cell->bounds.getY() + 1, 17, 17});

    for (auto _ : state)
    {
        // The tick is called directly, and the repaints that would follow it are imitated by
        // painting each 17 by 17 corner area.
        contents.onFrame();

        for (auto& area : areas)
        {
            // Each area needs a Graphics of its own, because reduceClipRegion only ever narrows
            // the clip: with a shared one, the second cell's area would leave nothing to paint.
            juce::Graphics g(image);
            g.reduceClipRegion(area);
            contents.paint(g);
        }
    }
}
BENCHMARK(frameTick)->Unit(benchmark::kMicrosecond);

} // namespace
