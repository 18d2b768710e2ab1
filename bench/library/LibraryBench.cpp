/*
 * Times the work on presets and library items with large, generated contents. Two benchmarks write
 * real files into a temporary home: one searches 10,000 presets while the message loop runs, the
 * other lists 1,000 fragments again and again. A third copies a big fragment within a patch and
 * undoes it each round, and the last filters the built-in items for a few typed letters. Where one
 * figure would hide something, such as the first result, the first listing or the longest pause,
 * it is measured by hand and reported as a counter.
 */
#include "library/LibraryRig.h"
#include "support/TempFolder.h"

#include "core/presets/FactoryPresets.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/files/OutsideXml.h"
#include "foundation/undo/CompoundAction.h"
#include "library/FindPresets.h"
#include "library/FragmentReader.h"
#include "library/Library.h"
#include "library/LibraryItems.h"
#include "library/QuickMatches.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is changed, and the double keeps fractions
// of a millisecond.
double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/** A library of 10,000 presets in 500 folders of 20, made once. */
struct PresetLibrary
{
    PresetLibrary()
    {
        auto presets = home.get().getChildFile("Tavrelion/Presets");
        for (int folder = 0; folder < 500; ++folder)
        {
            auto sub = presets.getChildFile("Folder " + juce::String(folder));
            sub.createDirectory();
            // The files carry the tag "lead", the keyword the benchmark searches for, so the
            // expected number of hits is 500 * 20 = 10,000.
            for (int i = 0; i < 20; ++i)
                sub.getChildFile("preset " + juce::String(i) + ".xml")
                    .replaceWithText("<Program Application=\"Tavrelion\" Name=\"p" + juce::String(i) +
                                     "\" Tags=\"lead\" Author=\"me\"><Patch/></Program>");
        }
    }

    // Has to stay above fileSystem, whose initialiser reads this folder. Both exist before the
    // constructor body writes the presets.
    testsupport::TempFolder home{"tav-bench"};
    filesystem::FileSystemImpl fileSystem{home.get().getFullPathName(), {home.get(), home.get(), home.get()}};
};

/** The message thread keeps dispatching while the search runs; the slowest dispatch is the longest pause. */
void BM_PresetSearchOfTenThousand(benchmark::State& state)
{
    // Static, so the 10,000 files are written on the first call, outside the timed loop, and
    // reused if the benchmark is called again.
    static PresetLibrary library;
    juce::ScopedJuceInitialiser_GUI juce;
    FactoryPresets factory{""};
    presetfinder::Presets presets;
    presetfinder::FindPresets finder(presets, nullptr, factory, library.fileSystem);

    double firstBatch = 0, total = 0, longestPause = 0;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        finder.search(presetfinder::FilterKind::keywords, "lead", nullptr);
        double first = -1;

        // Waits for both conditions: the end of the search alone does not show that the presets
        // have arrived in the list.
        while (finder.isSearching() || presets.size() < 10000)
        {
            const auto slice = Clock::now();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            // The dispatch loop is asked to run for 1 ms, so what goes beyond that counts as
            // pause: a call that took 6.5 ms counts as 5.5.
            longestPause = std::max(longestPause, millisecondsSince(slice) - 1.0);

            // A negative value means that no preset has been seen yet. The time is taken after a
            // dispatch, so it is only as exact as the length of that dispatch.
            if (first < 0 && presets.size() > 0)
                first = millisecondsSince(start);
            // Gives up if the search has ended and presets are still missing after a minute;
            // otherwise a single lost preset would keep the loop going forever.
            if (!finder.isSearching() && presets.size() < 10000 && millisecondsSince(start) > 60000)
                break;
        }

        firstBatch += first;
        total += millisecondsSince(start);
    }

    state.counters["first_batch_ms"] = firstBatch / (double)state.iterations();
    state.counters["all_ms"] = total / (double)state.iterations();
    state.counters["found"] = presets.size();
    // The worst case over all rounds, whereas the two times above are averages per round.
    state.counters["longest_dispatch_over_slice_ms"] = longestPause;
}
BENCHMARK(BM_PresetSearchOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

/** 1,000 user fragments in 20 folders: the first listing reads every file, later ones only the changed. */
void BM_TreeOfThousandFragments(benchmark::State& state)
{
    testsupport::TempFolder home{"tav-bench"};
    const auto text =
        juce::String("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Fragment><Version>1</Version>"
                     "<Info>notes</Info><GraphArea><X>0</X><Y>0</Y><Width>100</Width>"
                     "<Height>30</Height></GraphArea><Module Id=\"1\" Type=\"21\"/></Fragment>");
    for (int folder = 0; folder < 20; ++folder)
        for (int i = 0; i < 50; ++i)
        {
            auto file =
                home.get().getChildFile("F" + juce::String(folder) + "/frag" + juce::String(i) + ".frag");
            // Creates the parent folder along with the empty file, so the folders F0 to F19 need
            // no step of their own.
            file.create();
            file.replaceWithText(text);
        }

    library::Library root;
    auto external = library::createExternalFolder(root, home.get().getFullPathName());

    // Lists everything once, as an opened tree would: a folder is refreshed before its contents
    // are counted, and each fragment is asked for its description and panel. The result is the sum
    // of the fragments' own read counters.
    const auto walk = [&]
    {
        int reads = 0;
        external->refresh();
        for (int f = 0; f < external->getNumFolders(); ++f)
        {
            auto* folder = external->getFolder(f);
            folder->refresh();
            for (int i = 0; i < folder->getNumFragments(); ++i)
            {
                // The cast relies on this tree coming from createExternalFolder, with fragments of
                // that type in it.
                auto* fragment = static_cast<library::ExternalFragment*>(folder->getFragment(i));
                benchmark::DoNotOptimize(fragment->getDescription());
                benchmark::DoNotOptimize(fragment->hasPanel());
                reads += fragment->getNumReads();
            }
        }
        return reads;
    };

    // The first walk is timed by hand because it happens once; inside the loop it would be
    // averaged away among the repeats.
    const auto firstStart = Clock::now();
    const int firstReads = walk();
    const double firstMs = millisecondsSince(firstStart);
    int laterReads = 0;

    // Overwrites the sum instead of adding to it, so the counter shows the state after the last
    // walk.
    for (auto _ : state)
        laterReads = walk();

    state.counters["first_listing_ms"] = firstMs;
    state.counters["files_read_first"] = firstReads;
    state.counters["files_read_total_after_repeats"] = laterReads;
}
BENCHMARK(BM_TreeOfThousandFragments)->Unit(benchmark::kMillisecond);

/** A fragment of 500 modules and 1,000 cables written, read back, created and undone. */
void BM_FragmentOf500ModulesAnd1000Cables(benchmark::State& state)
{
    librarytest::LibraryRig rig;
    std::set<int> ids;
    std::vector<Operator*> ops;
    for (int i = 0; i < 500; ++i)
    {
        ops.push_back(rig.add(librarytest::rig::plain, 0, {i * 10, 0, 100, 30}));
        ids.insert(ops.back()->getId());
    }
    // Each module feeds the next two, wrapping at the end: module 499 goes to 0 and 1. That makes
    // 500 * 2 = 1,000 cables.
    for (int i = 0; i < 500; ++i)
        for (int step : {1, 2})
            rig.patch->addCable(
                patch::CableId(ops[(size_t)i]->getId(), 0, ops[(size_t)((i + step) % 500)]->getId(), 0, 0));

    double writeMs = 0, readMs = 0;

    for (auto _ : state)
    {
        auto start = Clock::now();
        const auto text = rig.write(ids);
        writeMs += millisecondsSince(start);

        // The clock restarts here, so reading covers parsing, building the action and performing
        // it, but not the writing.
        start = Clock::now();
        auto root = xml::parseOutsideDocument(text);
        std::set<int> newIds;
        std::set<patch::CableId> newCables;
        auto action = module::makeFragmentAction(*root, *rig.patch, rig.lanes, rig.playlist, 0, 0, 0, 0, 0,
                                                 newIds, newCables);
        const bool done = action->perform();
        readMs += millisecondsSince(start);

        // The patch keeps its own 1,000 cables and gains 1,000 copies.
        if (!done || rig.patch->getCables().size() != 2000)
            state.SkipWithError("the fragment was not created whole");
        // Takes the copies out again. Without it the next round would end with 3,000 cables and
        // fail the check above.
        action->undo();
        rig.patch->takeDeletedOperators();
    }

    // The two counters leave out the undo, which the benchmark's own time includes.
    state.counters["write_ms"] = writeMs / (double)state.iterations();
    state.counters["read_and_create_ms"] = readMs / (double)state.iterations();
}
BENCHMARK(BM_FragmentOf500ModulesAnd1000Cables)->Unit(benchmark::kMillisecond);

} // namespace

namespace
{

// Gathers a folder's own fragments first and then descends into its subfolders. The pointers
// belong to the library, which must outlive the list.
void collect(library::LibFolder& folder, std::vector<const library::LibFragment*>& into)
{
    for (int i = 0; i < folder.getNumFragments(); ++i)
        into.push_back(folder.getFragment(i));
    for (int i = 0; i < folder.getNumFolders(); ++i)
        collect(*folder.getFolder(i), into);
}

/** One quick-add list over every built-in item, as each typed letter asks for. */
void BM_QuickAddFiltering(benchmark::State& state)
{
    testsupport::TempFolder home{"tav-bench"};
    auto library = library::createLibrary(home.get().getFullPathName());
    std::vector<const library::LibFragment*> candidates;
    collect(*library, candidates);

    // One round is four searches, for "note" as it grows letter by letter, so the reported time
    // covers all four.
    for (auto _ : state)
        for (auto* text : {"n", "no", "not", "note"})
            benchmark::DoNotOptimize(library::findQuickMatches(candidates, text));

    state.counters["candidates"] = (double)candidates.size();
}
BENCHMARK(BM_QuickAddFiltering)->Unit(benchmark::kMillisecond);

} // namespace
