// The tiled list, the tiles view and the curve view within a quarter frame: a
// view of a tiled list painted after one scroll step and a scroll step through
// a tiles view (tiles made and deleted as they come and go) cost no more at a
// million items than at 10,000, under 4 ms; a curve repaints only the area of a
// moved handle, though its update walks the model once, so that it grows with
// the segment count: 10,000 segments stay far under 4 ms.

#include "foundation/settings/Shortcuts.h"
#include "widgets/controls/CurveView.h"
#include "widgets/lists/TiledList.h"
#include "widgets/lists/Tiles.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void listsGui()
{
    static juce::ScopedJuceInitialiser_GUI juce;
}

struct Items : TiledList::Model
{
    int count;
    explicit Items(int n) : count(n) {}

    int getNumItems() override { return count; }
    void paintTile(juce::Graphics& g, int index, bool selected, const juce::Rectangle<int>& area) override
    {
        g.setColour(selected ? juce::Colours::orange : juce::Colours::darkgrey);
        g.fillRect(area.reduced(2));
        g.setColour(juce::Colours::white);
        g.drawText(juce::String(index), area.reduced(6, 0), juce::Justification::centredLeft, false);
    }
};

void tiledListViewAndScrollStep(benchmark::State& state)
{
    listsGui();
    Items items((int)state.range(0));
    keyboard::Shortcuts shortcuts;
    TiledList list(items, shortcuts);
    list.setMinimumTileWidth(150);
    list.setTileHeight(22);
    list.setMultipleSelectionEnabled(true);
    list.setSize(800, 600);
    for (int i = 0; i < items.count; i += 7)
        list.addToSelection(i, false);

    juce::Image image(juce::Image::ARGB, 800, 600, true);
    auto& viewport = list.getViewport();
    const auto last = viewport.getViewedComponent()->getHeight() - viewport.getViewHeight();
    auto y = 0;

    for (auto _ : state)
    {
        y = y + 22 > last ? 0 : y + 22;
        viewport.setViewPosition(0, y);
        juce::Graphics g(image);
        list.paintEntireComponent(g, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(tiledListViewAndScrollStep)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

struct TileSource : component::Tiles::Model
{
    int count;
    explicit TileSource(int n) : count(n) {}

    int getNumTiles() override { return count; }
    std::unique_ptr<juce::Component> createTile(int) override { return std::make_unique<juce::Component>(); }
};

void tilesScrollStep(benchmark::State& state)
{
    listsGui();
    TileSource source((int)state.range(0));
    component::Tiles tiles(source);
    tiles.setMinimumTileWidth(80);
    tiles.setTileHeight(80);
    tiles.setGap(1);
    tiles.setSize(800, 600);

    auto& viewport = tiles.getViewport();
    const auto last = viewport.getViewedComponent()->getHeight() - viewport.getViewHeight();
    auto y = 0;

    // A step of a wheel notch: every few steps a row of tiles comes and one goes.
    for (auto _ : state)
    {
        y = y + 27 > last ? 0 : y + 27;
        viewport.setViewPosition(0, y);
    }

    state.counters["tiles"] = tiles.getNumExistingTiles();
}
BENCHMARK(tilesScrollStep)->Arg(100)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

struct Automation : CurveView::Model
{
    std::vector<CurveView::Segment> segments;

    explicit Automation(int n)
    {
        for (int i = 0; i < n; ++i)
            segments.push_back({(i % 5) / 4.0, 0.2 + 0.6 * ((i % 3) / 2.0), 960.0});
    }

    int getNumSegments() override { return (int)segments.size(); }
    CurveView::Segment getSegment(int index) override { return segments[(std::size_t)index]; }
};

void curveAfterOneHandleMoved(benchmark::State& state)
{
    listsGui();
    Automation automation((int)state.range(0));
    CurveView view(&automation);
    view.setSize(1200, 120);
    view.setVisibleRange(0.0, 10.0); // about 96 pixels a segment: a dozen in view
    juce::Image image(juce::Image::ARGB, 1200, 120, true);
    {
        juce::Graphics g(image);
        view.paintEntireComponent(g, false);
    }

    const auto moved = 6;
    auto dirtyPixels = 0.0;
    auto up = false;

    for (auto _ : state)
    {
        up = !up;
        automation.segments[moved].level = up ? 0.9 : 0.1;
        const auto dirty = view.update();
        juce::Graphics g(image);
        g.reduceClipRegion(dirty);
        view.paintEntireComponent(g, false);
        dirtyPixels = dirty.getWidth() * (double)dirty.getHeight();
    }

    state.counters["dirtyShare"] = dirtyPixels / (1200.0 * 120.0);
}
BENCHMARK(curveAfterOneHandleMoved)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace
