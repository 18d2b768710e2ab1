/*
 * Times three edits on a pitch grid of 128 rows by 1024 steps. The shuffle and the roll share one
 * runner, which calls the given function on the whole grid with its settings passed as XML. The
 * third benchmark sets up one group edit with a velocity row and the grid, then times its moves
 * alone.
 */
#include "sequencers/RowIds.h"
#include "sequencers/transforms/GroupEdit.h"
#include "sequencers/transforms/OrderTransforms.h"
#include "sequencers/transforms/SegmentBuilders.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

// Goal: each of these stays well under one 16 ms frame of the message thread.

namespace
{
constexpr int pitches = 128;
constexpr int steps = 1024;

// The fixed seed gives the same cells on every run, so timings compare; about one cell in eight is
// set, some 16,000 of 131,072.
transform::TransformItem fullPolyGrid()
{
    transform::TransformItem item;
    item.kind = transform::TransformItem::gridRow;
    item.rowKey = rowids::pitches;
    item.pitchGrid = true;
    item.grid = std::make_shared<GridBits>(pitches, steps);
    std::mt19937 random(3);
    for (int r = 0; r < pitches; ++r)
        for (int s = 0; s < steps; ++s)
            item.grid->set(r, s, random() % 8 == 0);
    return item;
}

void runOverFullGrid(benchmark::State& state, const transform::TransformFunction& function,
                     const juce::XmlElement* settings)
{
    // Built before the timed loop, so filling the grid isn't measured; every iteration is handed
    // these same items.
    std::vector<transform::TransformItem> items{fullPolyGrid()};
    const CellRegionList cells{{rowids::pitches, 0, 0, steps, pitches}};
    juce::String clipboard;
    for (auto _ : state)
    {
        auto result = function.apply(cells, cells, items, 0, 0, clipboard, settings);
        benchmark::DoNotOptimize(result.ok);
    }
}

void shuffleOfAFullPolyGrid(benchmark::State& state)
{
    juce::XmlElement independent("Options");
    independent.createNewChildElement("Coherent")->addTextElement("false");
    runOverFullGrid(state, transform::ShuffleFunc(), &independent);
}
BENCHMARK(shuffleOfAFullPolyGrid)->Unit(benchmark::kMillisecond);

void rightRollOfAFullPolyGrid(benchmark::State& state)
{
    juce::XmlElement amount("Options");
    amount.createNewChildElement("Amount")->addTextElement("5");
    runOverFullGrid(state, transform::RollFunc(false), &amount);
}
BENCHMARK(rightRollOfAFullPolyGrid)->Unit(benchmark::kMillisecond);

/** A drag of a whole row of 1024 steps on the row under the mouse, with the pitch grid's full width along. */
void groupEditMoveOfAFullRowSelection(benchmark::State& state)
{
    transform::GroupEdit edit(steps);
    StepValues values(3, 64.0, steps);
    edit.addRow(rowids::velocityRow, values, 1, 127, 1, 100);
    // The temporary item owns the grid, and both are gone after this statement, so the edit can
    // use that grid only during the call.
    edit.addGrid(rowids::pitches, *fullPolyGrid().grid, 0, pitches - 1);

    const transform::PolySeqSegmentBuilder builder;
    edit.addSegment(builder.make(rowids::velocityRow, {rowids::velocityRow, 0, 0, steps, 1}, true));
    edit.addSegment(builder.make(rowids::velocityRow, {rowids::pitches, 0, 0, steps, pitches}, false));

    int delta = 0;
    for (auto _ : state)
    {
        // Offsets run from -9 up to 9, then -10, and repeat, so no two successive moves ask for
        // the same place.
        delta = (delta + 1) % 20;
        auto repaint = edit.move(0, delta - 10, 0);
        benchmark::DoNotOptimize(repaint);
    }
}
BENCHMARK(groupEditMoveOfAFullRowSelection)->Unit(benchmark::kMillisecond);

} // namespace
