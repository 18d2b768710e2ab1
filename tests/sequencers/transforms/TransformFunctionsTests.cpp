/*
 * Runs the order, value and selection transforms on small in-memory rows and compares the
 * resulting steps, cells and selections with hand-written expectations. A test builds items,
 * covers part of them with regions of the form {row key, first step, first sub-row, step count,
 * sub-row count}, and hands both to apply, in most cases through a local helper. The transforms
 * change the items in place, so results are read back from the same vector after the call. The
 * shuffle tests also share the global randomEngine and must seed it before use.
 */
#include "sequencers/transforms/OrderTransforms.h"
#include "sequencers/transforms/SelectionTransforms.h"
#include "sequencers/transforms/ValueTransforms.h"

#include "TransformTestItems.h"

#include <gtest/gtest.h>

using namespace transform;
using namespace transformtest;

namespace
{
// These keys are not positions in the item vector, so a region has to find its item by key.
constexpr int rowA = 11;
constexpr int rowB = 12;
constexpr int grid = 13;

// a .. h, with z = 0 as the default.
const std::vector<double> letters{1, 2, 3, 4, 5, 6, 7, 8};

// Hands the same list to both region parameters of apply. The clipboard is a local, so anything a
// function puts there is gone after the call. Settings left out arrive as null, which makes the
// function use its defaults.
TransformResult run(const TransformFunction& f, const CellRegionList& cells,
                    std::vector<TransformItem>& items, const juce::XmlElement* settings = nullptr,
                    int insertMode = 0)
{
    juce::String clipboard;
    return f.apply(cells, cells, items, 0, insertMode, clipboard, settings);
}
} // namespace

TEST(OrderTransforms, ShiftAndRollMoveARowByTheAmount)
{
    struct Case
    {
        const char* what;
        std::shared_ptr<TransformFunction> function;
        const char* amount;
        std::vector<double> expected;
    };
    // A shift fills the vacated steps with the row's default, here 0, while a roll brings them
    // round from the other end. A negative amount turns the direction: right shift -2 gives the
    // same row as left shift 2. Shifting by the full length of 8 leaves only defaults, whereas
    // rolling wraps the amount, so 11 acts as 11 - 8 = 3 and 8 changes nothing.
    const Case cases[] = {
        {"right shift 2", std::make_shared<ShiftFunc>(false), "2", {0, 0, 1, 2, 3, 4, 5, 6}},
        {"left shift 2", std::make_shared<ShiftFunc>(true), "2", {3, 4, 5, 6, 7, 8, 0, 0}},
        {"right shift -2", std::make_shared<ShiftFunc>(false), "-2", {3, 4, 5, 6, 7, 8, 0, 0}},
        {"right shift 8", std::make_shared<ShiftFunc>(false), "8", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"right shift 0", std::make_shared<ShiftFunc>(false), "0", letters},
        {"right roll 3", std::make_shared<RollFunc>(false), "3", {6, 7, 8, 1, 2, 3, 4, 5}},
        {"left roll 3", std::make_shared<RollFunc>(true), "3", {4, 5, 6, 7, 8, 1, 2, 3}},
        {"right roll 11", std::make_shared<RollFunc>(false), "11", {6, 7, 8, 1, 2, 3, 4, 5}},
        {"right roll 8", std::make_shared<RollFunc>(false), "8", letters},
        {"left roll -3", std::make_shared<RollFunc>(true), "-3", {6, 7, 8, 1, 2, 3, 4, 5}},
    };

    for (const auto& c : cases)
    {
        std::vector<TransformItem> items{rowItem(rowA, letters)};
        const CellRegionList cells{{rowA, 0, 0, 8, 1}};
        // The temporary options element lives until the end of this statement, so the raw pointer
        // is valid for the whole call.
        const auto result = run(*c.function, cells, items, optionsWith("Amount", c.amount).get());
        EXPECT_TRUE(result.ok) << c.what;
        EXPECT_EQ(result.selection, cells) << c.what;
        EXPECT_EQ(stepsOf(items[0]), c.expected) << c.what;
    }
}

TEST(OrderTransforms, EveryRowIsRearrangedOverTheRangeOfAllCells)
{
    std::vector<TransformItem> items{rowItem(rowA, {1, 2, 3, 4, 5, 6, 7, 8}),
                                     rowItem(rowB, {10, 20, 30, 40, 50, 60, 70, 80})};
    // The two regions cover steps 2..3 and 0..5, which together span 0..5. Both rows are reversed
    // over that joint span, so the first row turns 1..6 around although its own region holds two
    // steps. Steps 6 and 7 lie outside and keep their values.
    run(ReverseFunc(), {{rowA, 2, 0, 2, 1}, {rowB, 0, 0, 6, 1}}, items);

    EXPECT_EQ(stepsOf(items[0]), (std::vector<double>{6, 5, 4, 3, 2, 1, 7, 8}));
    EXPECT_EQ(stepsOf(items[1]), (std::vector<double>{60, 50, 40, 30, 20, 10, 70, 80}));
}

TEST(OrderTransforms, AGridMovesOnlyInTheSubRowsItsCellsList)
{
    std::vector<TransformItem> items{gridItem(grid, {"xx..", "x...", ".x..", "x..."})};
    // The region starts at sub-row 1 and is two high, so only the middle strings move: "x..."
    // becomes ".x.." and ".x.." becomes "..x.". Sub-rows 0 and 3 must come back unchanged.
    run(RollFunc(false), {{grid, 0, 1, 4, 2}}, items, optionsWith("Amount", "1").get());

    EXPECT_EQ(cellsOf(items[0]), (std::vector<std::string>{"xx..", ".x..", "..x.", "x..."}));
}

TEST(OrderTransforms, ACoherentShuffleMovesTheStepsOfEveryRowAlike)
{
    // The second row is the first plus 100 at every step, so after a shuffle the difference tells
    // whether both rows used the same permutation.
    std::vector<double> a, b;
    for (int i = 0; i < 16; ++i)
    {
        a.push_back(i);
        b.push_back(100 + i);
    }
    const CellRegionList cells{{rowA, 0, 0, 16, 1}, {rowB, 0, 0, 16, 1}};

    // A fixed seed makes the order repeatable; otherwise the check that the row changed could
    // depend on chance.
    randomEngine.seed(42);
    std::vector<TransformItem> coherent{rowItem(rowA, a, 0, 0, 1000), rowItem(rowB, b, 0, 0, 1000)};
    run(ShuffleFunc(), cells, coherent); // coherent without settings
    EXPECT_NE(stepsOf(coherent[0]), a);
    // Sorting the result must give back 0..15, which proves a pure permutation: no step was lost,
    // duplicated or altered.
    auto sorted = stepsOf(coherent[0]);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, a);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(coherent[1].values->get(i), coherent[0].values->get(i) + 100) << i;

    randomEngine.seed(42);
    std::vector<TransformItem> independent{rowItem(rowA, a, 0, 0, 1000), rowItem(rowB, b, 0, 0, 1000)};
    run(ShuffleFunc(), cells, independent, optionsWith("Coherent", "false").get());
    // Counts the steps where the pair is still 100 apart. Single matches may happen by chance with
    // separate permutations, so the test only rules out that all 16 match.
    int together = 0;
    for (int i = 0; i < 16; ++i)
        together += independent[1].values->get(i) == independent[0].values->get(i) + 100 ? 1 : 0;
    EXPECT_LT(together, 16);
}

TEST(OrderTransforms, AShuffleOfOneStepDrawsNothing)
{
    randomEngine.seed(7);
    // Comparing the engine with this copy detects even a single draw. A needless draw would alter
    // the results of later shuffles from the same seed.
    const auto before = randomEngine;
    std::vector<TransformItem> items{rowItem(rowA, letters)};
    run(ShuffleFunc(), {{rowA, 3, 0, 1, 1}}, items);
    EXPECT_EQ(randomEngine, before);
    EXPECT_EQ(stepsOf(items[0]), letters);
}

TEST(ValueTransforms, EachFunctionRewritesTheCoveredStepsAndCells)
{
    struct Case
    {
        const char* what;
        std::shared_ptr<TransformFunction> function;
        // Null means the function gets no options at all, which is different from an empty value.
        const char* value;
        std::vector<double> row;
        std::vector<std::string> cells;
    };
    // Row 10 20 30 40 (default 5, range 0 .. 127) and grid "xx.." / "x.x."; steps 1 and 2 covered.
    const Case cases[] = {
        {"zero", std::make_shared<ZeroBufferFunc>(), nullptr, {10, 0, 0, 40}, {"x...", "x..."}},
        {"reset", std::make_shared<ResetFunc>(), nullptr, {10, 5, 5, 40}, {"x...", "x..."}},
        {"set 0.5", std::make_shared<SetFunc>(), "0.5", {10, 0.5, 0.5, 40}, {"xxx.", "xxx."}},
        {"set 0", std::make_shared<SetFunc>(), "0", {10, 0, 0, 40}, {"x...", "x..."}},
        {"add", std::make_shared<AddFunc>(), "7", {10, 27, 37, 40}, {"xx..", "x.x."}},
        {"multiply", std::make_shared<MultiplyFunc>(), "0.5", {10, 10, 15, 40}, {"xx..", "x.x."}},
        {"invert", std::make_shared<InvertFunc>(), nullptr, {10, 107, 97, 40}, {"x.x.", "xx.."}},
    };

    for (const auto& c : cases)
    {
        std::vector<TransformItem> items{rowItem(rowA, {10, 20, 30, 40}, 5),
                                         gridItem(grid, {"xx..", "x.x."})};
        // Steps 1 and 2 are covered in the row and in both sub-rows. Invert mirrors a value within
        // the range, so 20 becomes 0 + 127 - 20 = 107, and it flips cells. Set switches a cell on
        // for 0.5 and off for 0, while add and multiply leave cells as they are. Reset writes the
        // default 5 into the row where zero writes 0.
        const CellRegionList cells{{rowA, 1, 0, 2, 1}, {grid, 1, 0, 2, 2}};
        const auto options = c.value != nullptr ? optionsWith("Value", c.value) : nullptr;
        const auto result = run(*c.function, cells, items, options.get());
        EXPECT_EQ(result.selection, cells) << c.what;
        EXPECT_EQ(stepsOf(items[0]), c.row) << c.what;
        EXPECT_EQ(cellsOf(items[1]), c.cells) << c.what;
    }
}

TEST(ValueTransforms, ByteRowsSaturateIntoTheRowsRangeInsteadOfWrapping)
{
    struct Case
    {
        std::shared_ptr<TransformFunction> function;
        const char* value;
        int storageKind;
        double start;
        double expected;
    };
    // Adding -10 to 3 gives -7, which would wrap to 249 in an unsigned byte; the expected result
    // is the row minimum 1. Likewise 3 * 100 = 300 has to stop at 127. The double row shows that
    // this limit belongs to byte storage, since -7 stays although the minimum is 1.
    const Case cases[] = {
        {std::make_shared<AddFunc>(), "-10", 2, 3, 1}, // unsigned byte, velocity 1 .. 127
        {std::make_shared<MultiplyFunc>(), "3", 2, 100, 127},
        {std::make_shared<AddFunc>(), "-10", 1, 3, 1}, // signed byte
        {std::make_shared<SetFunc>(), "300", 1, 3, 127},
        {std::make_shared<AddFunc>(), "-10", 3, 3, -7}, // a double row keeps what it is given
    };
    for (const auto& c : cases)
    {
        std::vector<TransformItem> items{rowItem(rowA, {c.start}, 64, 1, 127, 1, c.storageKind)};
        run(*c.function, {{rowA, 0, 0, 1, 1}}, items, optionsWith("Value", c.value).get());
        EXPECT_EQ(items[0].values->get(0), c.expected) << c.value << " on kind " << c.storageKind;
    }
}

TEST(ValueTransforms, InvertTwiceRestoresAndACellCoveredTwiceIsProcessedTwice)
{
    std::vector<TransformItem> items{rowItem(rowA, {100, 0, 64, 3}), gridItem(grid, {"x.x."})};
    const CellRegionList all{{rowA, 0, 0, 4, 1}, {grid, 0, 0, 4, 1}};
    // With the range 0..127 each value v becomes 127 - v, for example 100 to 27, so a second pass
    // restores the row exactly.
    run(InvertFunc(), all, items);
    EXPECT_EQ(stepsOf(items[0]), (std::vector<double>{27, 127, 63, 124}));
    EXPECT_EQ(cellsOf(items[1]), std::vector<std::string>{".x.x"});
    run(InvertFunc(), all, items);
    EXPECT_EQ(stepsOf(items[0]), (std::vector<double>{100, 0, 64, 3}));
    EXPECT_EQ(cellsOf(items[1]), std::vector<std::string>{"x.x."});

    // Entries that overlap, as a raw list may hold them.
    const CellRegionList twice{
        {rowA, 0, 0, 2, 1}, {rowA, 1, 0, 1, 1}, {grid, 0, 0, 2, 1}, {grid, 1, 0, 1, 1}};
    // Step 0 is covered once and goes from 100 to 101; step 1 is in two entries and goes from 0 to
    // 2.
    run(AddFunc(), twice, items, optionsWith("Value", "1").get());
    EXPECT_EQ(stepsOf(items[0]), (std::vector<double>{101, 2, 64, 3}));
    // Cell 0 flips once and goes off. Cell 1 flips twice and ends off as before, so regions are
    // not merged before processing.
    run(InvertFunc(), twice, items);
    EXPECT_EQ(cellsOf(items[1]), std::vector<std::string>{"..x."});
}

TEST(SelectionTransforms, SelectAllInvertAndDeselectWorkOnTheTouchedRows)
{
    std::vector<TransformItem> items{rowItem(rowA, std::vector<double>(16, 0.0)),
                                     gridItem(grid, {"....", "...."}),
                                     rowItem(rowB, std::vector<double>(16, 0.0))};
    juce::String clipboard;

    // A single touched step is enough to bring in its whole row or grid. The second value row is
    // among the items but not in the list, so it must not appear in the result.
    const CellRegionList oneStep{{rowA, 5, 0, 1, 1}, {grid, 1, 1, 1, 1}};
    EXPECT_EQ(SelectAllFunc().apply(oneStep, oneStep, items, 0, 0, clipboard, nullptr).selection,
              (CellRegionList{{rowA, 0, 0, 16, 1}, {grid, 0, 0, 4, 2}}));

    // The complement is taken within the row: 16 steps without 0..3 leaves 12 steps from step 4. A
    // fully covered row leaves nothing, and no empty region may remain in the list.
    const CellRegionList firstFour{{rowA, 0, 0, 4, 1}};
    EXPECT_EQ(InvertSelectionFunc().apply(firstFour, firstFour, items, 0, 0, clipboard, nullptr).selection,
              (CellRegionList{{rowA, 4, 0, 12, 1}}));
    const CellRegionList whole{{rowA, 0, 0, 16, 1}};
    EXPECT_TRUE(
        InvertSelectionFunc().apply(whole, whole, items, 0, 0, clipboard, nullptr).selection.isEmpty());

    const auto deselected = DeselectFunc().apply(whole, whole, items, 0, 0, clipboard, nullptr);
    EXPECT_TRUE(deselected.ok);
    EXPECT_TRUE(deselected.selection.isEmpty());
}

TEST(SelectionTransforms, DeleteInInsertModeClosesTheGapOfTheCoveredStepsOnly)
{
    // The switch owns both functions and chooses by insert mode: 0 runs the first, 1 the second.
    AddSwitchTransformFunction remove(std::make_unique<ZeroBufferFunc>(),
                                      std::make_unique<RemoveColumnsFunc>());
    std::vector<TransformItem> items{rowItem(rowA, {1, 2, 3, 4, 5, 6}, 26),
                                     gridItem(grid, {"xxx.x", ".x.x."})};
    const CellRegionList cells{{rowA, 2, 0, 2, 1}, {grid, 1, 0, 2, 1}};

    // Each row closes its own gap, unlike the reordering functions, which work on the joint span.
    // The value row drops steps 2 and 3, moves 5 and 6 left and fills the end with its default 26.
    // The grid drops steps 1 and 2 in sub-row 0 only. The covered steps no longer exist, so the
    // selection comes back empty.
    const auto result = run(remove, cells, items, nullptr, 1);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.selection.isEmpty());
    EXPECT_EQ(stepsOf(items[0]), (std::vector<double>{1, 2, 5, 6, 26, 26}));
    EXPECT_EQ(cellsOf(items[1]), (std::vector<std::string>{"x.x..", ".x.x."}));

    // In overwrite mode the same switch clears in place.
    std::vector<TransformItem> again{rowItem(rowA, {1, 2, 3, 4, 5, 6}, 26)};
    // Clearing writes 0, not the default 26, and the later steps stay where they are.
    run(remove, {{rowA, 2, 0, 2, 1}}, again, nullptr, 0);
    EXPECT_EQ(stepsOf(again[0]), (std::vector<double>{1, 2, 0, 0, 5, 6}));
}
