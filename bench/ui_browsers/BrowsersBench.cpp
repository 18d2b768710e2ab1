// The preset manager's found presets in the list view, as the finder fills them: under an X display
// (xvfb-run -a), since the view is a real table.

#include "BrowserRig.h"

#include "foundation/settings/Shortcuts.h"
#include "library/FindPresets.h"
#include "library/RecentPresets.h"
#include "ui/browsers/FoundPresetsList.h"
#include "ui/browsers/ListWrapper.h"
#include "ui/browsers/PresetManagerComponent.h"
#include "ui/browsers/TiledListWrapper.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The fill loops take the range from first to first + batchSize without clamping it, so this count
// must stay a multiple of batchSize. With batches of 10, the last one starts at 9990 and ends
// exactly at all.end().
constexpr int presetCount = 10000;
constexpr int batchSize = presetfinder::FindPresets::batchSize;

/** 10,000 presets with names, authors and times in no order, half of them factory presets without a time. */
std::vector<presetfinder::PresetEntry> makePresets()
{
    // The fixed seed gives every benchmark and every run the same presets, so timings can be
    // compared. Adding or removing a draw in the loop changes all values drawn after it.
    juce::Random random(42);
    std::vector<presetfinder::PresetEntry> all;
    for (int i = 0; i < presetCount; ++i)
    {
        presetfinder::PresetEntry e;
        const bool user = i % 2 == 0;
        e.name = "Preset " + juce::String(random.nextInt(1000000));
        // A hundred possible authors for 10,000 presets means that many presets share one.
        e.author = "Author " + juce::String(random.nextInt(100));
        // Random names can repeat, so the index goes into the path to keep it unique: preset 5
        // gets "[Fact]/5", and a user preset carries its index after the name.
        e.path =
            user ? "[User]/Folder/" + e.name + " " + juce::String(i) + ".xml" : "[Fact]/" + juce::String(i);
        e.place = user ? "[User]/Folder" : "[Fact]";
        e.kind = user ? presetfinder::PresetEntry::userPreset : presetfinder::PresetEntry::factoryProgram;
        // The large literal does not fit in an int, so the sum is made in 64 bits. The 5,000
        // factory presets all share the time 0, which gives a sort by time many ties.
        e.modified = user ? 1600000000000 + random.nextInt(1000000000) : 0;
        all.push_back(e);
    }
    return all;
}

struct Display
{
    // JUCE's GUI must be up before a component is made and stay up until the last one is gone.
    // Each benchmark therefore declares its Display first, so that it is destroyed last.
    juce::ScopedJuceInitialiser_GUI juce;
};

/** Batches of 10 into a list sorted by Name: the whole fill, and the longest single batch (one UI frame is
    16 ms). */
void BM_TenThousandPresetsArriveInBatchesIntoTheSortedList(benchmark::State& state)
{
    Display display;
    const auto all = makePresets();
    // The longest batch is kept over all iterations, while the total is overwritten and so reports
    // the last iteration.
    double longestBatch = 0, total = 0;

    for (auto _ : state)
    {
        // Presets, favourites and list are made anew so that each iteration fills an empty list.
        // Building them counts in the benchmark's own time but not in all_ms, whose clock starts
        // later.
        presetfinder::Presets presets;
        URLs favourites;
        ListWrapper list(presets, favourites, nullptr);
        list.setSize(600, 800);
        // The sort column is set before the first batch, so the fill is measured with the order
        // already chosen.
        list.getTable().getModel()->sortOrderChanged(ListWrapper::nameColumn, true);
        list.getTable().selectRow(0);

        const auto start = Clock::now();
        for (int first = 0; first < presetCount; first += batchSize)
        {
            // A batch's time covers both storing the entries and whatever the broadcast runs
            // before it returns.
            const auto batchStart = Clock::now();
            presets.append({all.begin() + first, all.begin() + first + batchSize});
            presets.broadcast();
            longestBatch = std::max(longestBatch, millisecondsSince(batchStart));
        }
        total = millisecondsSince(start);
        benchmark::DoNotOptimize(list.getSortedPresets().size());
    }

    state.counters["all_ms"] = total;
    state.counters["longest_batch_ms"] = longestBatch;
}
BENCHMARK(BM_TenThousandPresetsArriveInBatchesIntoTheSortedList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

/** A click on another column header over 10,000 listed presets, a hundred of them selected. */
void BM_SortSwitchOverTenThousand(benchmark::State& state)
{
    Display display;
    presetfinder::Presets presets;
    presets.append(makePresets());
    URLs favourites;
    ListWrapper list(presets, favourites, nullptr);
    list.setSize(600, 800);
    presets.broadcast();
    // Selects rows 0, 7, 14 and so on up to 693. The last argument keeps the earlier selection, so
    // the rows add up to a hundred instead of replacing one another.
    for (int row = 0; row < 100; ++row)
        list.getTable().selectRow(row * 7, true, false);

    int column = ListWrapper::nameColumn;
    for (auto _ : state)
    {
        // The column flips on every pass, beginning with the modified time, so no iteration asks
        // for the order it already has. The reported mean therefore mixes both sorts.
        column = column == ListWrapper::nameColumn ? ListWrapper::modifiedColumn : ListWrapper::nameColumn;
        // What the header calls after a click on a column.
        list.getTable().getModel()->sortOrderChanged(column, true);
        benchmark::DoNotOptimize(list.getNumSelected());
    }
}
BENCHMARK(BM_SortSwitchOverTenThousand)->Unit(benchmark::kMillisecond);

/** Batches of 10 into the grid, then scroll steps over the 10,000 tiles with the visible tiles painted. */
void BM_GridOfTenThousandTiles(benchmark::State& state)
{
    Display display;
    const auto all = makePresets();
    keyboard::Shortcuts shortcuts;
    double longestBatch = 0, longestStep = 0;

    for (auto _ : state)
    {
        presetfinder::Presets presets;
        URLs favourites;
        TiledListWrapper grid(presets, favourites, shortcuts);
        grid.setSize(600, 800);

        for (int first = 0; first < presetCount; first += batchSize)
        {
            const auto batchStart = Clock::now();
            presets.append({all.begin() + first, all.begin() + first + batchSize});
            presets.broadcast();
            longestBatch = std::max(longestBatch, millisecondsSince(batchStart));
        }

        // The image has the size of the grid, so a full view can be painted without opening a
        // window.
        juce::Image frame(juce::Image::ARGB, 600, 800, true);
        auto& viewport = grid.getTiles().getViewport();
        for (int step = 0; step < 100; ++step)
        {
            const auto stepStart = Clock::now();
            // Moves 220 pixels down per step, ending at 21780. The move and the painting are timed
            // together, as a user waits for both.
            viewport.setViewPosition(0, step * 220);
            juce::Graphics g(frame);
            grid.paintEntireComponent(g, true);
            longestStep = std::max(longestStep, millisecondsSince(stepStart));
        }
    }

    state.counters["longest_batch_ms"] = longestBatch;
    state.counters["longest_scroll_step_ms"] = longestStep;
}
BENCHMARK(BM_GridOfTenThousandTiles)->Unit(benchmark::kMillisecond)->Iterations(3);

// The least a manager needs from its host: load requests and recent presets are dropped, so
// neither adds work to the measurement.
struct BenchHost : PresetManagerComponent::Host
{
    keyboard::Shortcuts& getShortcuts() override { return shortcuts; }
    juce::Component& getMainComponent() override { return main; }
    void requestLoadPreset(const juce::String&, bool) override {}
    void addRecentPreset(const juce::String&) override {}
    keyboard::Shortcuts shortcuts;
    juce::Component main;
};

/** "Add to Favourites" over 1,000 selected presets, into favourites that hold 1,000 others. */
void BM_AddThousandToFavourites(benchmark::State& state)
{
    Display display;
    BrowserRig rig;
    BenchHost host;
    presetfinder::RecentPresets recent{10};
    juce::PropertySet settings;
    // Must be set before the manager is built from these settings, because the cast to ListWrapper
    // below depends on the list view being the one shown.
    settings.setValue("PresetBrowserMode", PresetManagerComponent::UiState::listView);
    const auto all = makePresets();

    for (auto _ : state)
    {
        rig.document.setBrowserRoot("[Ctgr]");
        PresetManagerComponent manager(host, PresetManagerComponent::openMode, rig.document, rig.reader,
                                       rig.service, rig.factory, rig.files, {}, &settings, 250, nullptr,
                                       recent);
        // Stops the manager's own search first, so that the list holds just the presets appended
        // here.
        manager.getFinder().stopAndClear();
        auto& presets = manager.getFoundPresets();
        presets.append({all.begin(), all.begin() + 2000});
        presets.broadcast();
        // Puts the paths of entries 1000 to 1999 into the favourites before the clock starts.
        for (int i = 1000; i < 2000; ++i)
            manager.getFavourites().add(all[(size_t)i].path);
        auto* list = dynamic_cast<ListWrapper*>(&manager.getFoundPresetsList().getView());
        // Both ends are included, so this selects 1,000 rows.
        list->getTable().selectRangeOfRows(0, 999);

        const auto start = Clock::now();
        manager.getFoundPresetsList().addSelectedToFavourites();
        // Manual time is given in seconds, hence the division. Building the manager, filling it
        // and selecting rows stay out of the result.
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        benchmark::DoNotOptimize(manager.getFavourites().size());
    }
}
BENCHMARK(BM_AddThousandToFavourites)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
