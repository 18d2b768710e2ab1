/*
 * Covers the clipboard format for sequence data and the two transforms that use it. CopyFunc turns
 * the selected cells of the items into a prefixed line of JSON, and PasteFunc reads such text back
 * and writes it into the items at the selection. The items are changed in place, while the
 * returned result carries the success flag and the new selection. Further tests feed in foreign
 * text and extreme numbers, which have to end in an unchanged row or in limited fields.
 */
#include "sequencers/RowIds.h"
#include "sequencers/transforms/SequenceData.h"
#include "sequencers/transforms/SequencerRowGroups.h"

#include "TransformTestItems.h"

#include <gtest/gtest.h>

using namespace transform;
using namespace transformtest;

namespace
{
constexpr int velocity = 21;
constexpr int gate = 22;

// The reference names are the same words that the clipboard text carries as its category, next to
// the row key as its id.
RowGroups oneGroup()
{
    RowGroups groups;
    RowGroup group(0);
    group.addRef(RowRef::valueRow(velocity, "velocity"));
    group.addRef(RowRef::valueRow(gate, "gate"));
    groups.push_back(group);
    return groups;
}

// Builds a 16-step row from the few steps that matter; the others hold fill.
std::vector<double> sixteen(std::initializer_list<std::pair<int, double>> set, double fill = 0.0)
{
    std::vector<double> steps(16, fill);
    for (const auto& [step, value] : set)
        steps[static_cast<size_t>(step)] = value;
    return steps;
}

// Serves both as the expected output of a copy and as the input of the pastes. Each quoted piece
// is a step and its value, with the step counted from the start of the pattern, so a paste has to
// subtract the region's step of 4 before adding its own position.
const char* const copiedFourSteps =
    "sequence-data//[{\"movable\": \"false\", \"sequences\": [{\"id\": 21, \"category\": \"velocity\", "
    "\"format\": \"row\", \"data\": \"'4,10','5,20','6,30','7,40'\", \"step\": 4, \"subrow\": 0, "
    "\"numSteps\": 4, "
    "\"numSubrows\": 1}]}]";
} // namespace

TEST(SequenceData, CopyWritesTheSelectedStepsAsOneLineOfJson)
{
    const auto groups = oneGroup();
    std::vector<TransformItem> items{rowItem(velocity, sixteen({{4, 10}, {5, 20}, {6, 30}, {7, 40}}))};
    const CellRegionList cells{{velocity, 4, 0, 4, 1}};
    // Starts with other text so that the check shows it being replaced.
    juce::String clipboard = "before";

    const auto result = CopyFunc(groups).apply(cells, cells, items, 0, 0, clipboard, nullptr);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.selection, cells);
    EXPECT_EQ(clipboard, copiedFourSteps);

    // Nothing to copy: the clipboard stays.
    const CellRegionList elsewhere{{99, 0, 0, 4, 1}};
    EXPECT_FALSE(CopyFunc(groups).apply(elsewhere, elsewhere, items, 0, 0, clipboard, nullptr).ok);
    EXPECT_EQ(clipboard, copiedFourSteps);
}

TEST(SequenceData, PasteLandsAtTheSelectionSnapsToTheRowAndSelectsWhatItWrote)
{
    const auto groups = oneGroup();
    struct Case
    {
        CellRegion selection;
        std::vector<double> expected;
        CellRegionList selected;
    };
    // The selection says where to start, not how much to paste. In the second case its single step
    // at 14 receives two values, and 30 and 40 fall off the end at 16. The new selection covers
    // the two steps written.
    const Case cases[] = {
        {{velocity, 12, 0, 4, 1},
         sixteen({{12, 10}, {13, 20}, {14, 30}, {15, 40}}),
         {{velocity, 12, 0, 4, 1}}},
        {{velocity, 14, 0, 1, 1}, sixteen({{14, 10}, {15, 20}}), {{velocity, 14, 0, 2, 1}}},
    };
    for (const auto& c : cases)
    {
        std::vector<TransformItem> items{rowItem(velocity, sixteen({})), rowItem(gate, sixteen({}))};
        juce::String clipboard = copiedFourSteps;
        const CellRegionList cells{c.selection};
        const auto result = PasteFunc(groups).apply(cells, cells, items, 0, 0, clipboard, nullptr);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(stepsOf(items[0]), c.expected);
        EXPECT_EQ(result.selection, c.selected);
    }

    // Between two interval steps, and above the maximum.
    std::vector<TransformItem> narrow{rowItem(velocity, sixteen({}), 0, 0, 35, 15)};
    juce::String clipboard = copiedFourSteps;
    const CellRegionList at0{{velocity, 0, 0, 1, 1}};
    PasteFunc(groups).apply(at0, at0, narrow, 0, 0, clipboard, nullptr);
    EXPECT_EQ(stepsOf(narrow[0]), sixteen({{0, 15}, {1, 15}, {2, 30}, {3, 35}}));
}

TEST(SequenceData, GridDataCopiedFromOnePartLandsInThePartOfTheSelection)
{
    RowGroups groups;
    seq::addCommonRowGroups(groups);
    seq::addGridRowGroups(groups);

    auto makeItems = []
    {
        // The grid comes first and the velocity rows follow in part order, so part p's row is
        // items[1 + p]. Part 5 already has a cell on step 15, which the paste must leave in place.
        std::vector<TransformItem> items{
            gridItem(rowids::onCells,
                     {"................", "................", "x.x.............", "................",
                      "................", "...............x", "................", "................"})};
        for (int part = 0; part < 8; ++part)
            items.push_back(rowItem(rowids::partVelocityRow[part], sixteen({}, 100)));
        items[1 + 2] = rowItem(rowids::partVelocityRow[2], sixteen({{0, 11}, {1, 12}, {2, 13}}, 100));
        return items;
    };

    auto source = makeItems();
    const CellRegionList copyCells{{rowids::onCells, 0, 2, 3, 1}, {rowids::partVelocityRow[2], 0, 0, 3, 1}};
    juce::String clipboard;
    ASSERT_TRUE(CopyFunc(groups).apply(copyCells, copyCells, source, 0, 0, clipboard, nullptr).ok);
    // The index is the part the data was taken from; a paste needs it to work out how far to shift
    // the parts.
    EXPECT_TRUE(clipboard.contains("\"movable\": \"true\", \"movable-index\": 2"));

    auto target = makeItems();
    // Sub-row 5 is the wanted part, so the data moves from part 2 to part 5, and steps 0 to 2 go
    // to 8 to 10.
    const CellRegionList pasteAt{{rowids::onCells, 8, 5, 1, 1}};
    const auto result = PasteFunc(groups).apply(pasteAt, pasteAt, target, 0, 0, clipboard, nullptr);

    EXPECT_EQ(cellsOf(target[0])[5], "........x.x....x"); // laid over what was there
    EXPECT_EQ(cellsOf(target[0])[2], "x.x.............");
    // The velocity row follows the grid cells to part 5, although the paste selection names the
    // grid alone.
    EXPECT_EQ(stepsOf(target[1 + 5]), sixteen({{8, 11}, {9, 12}, {10, 13}}, 100));
    EXPECT_FALSE(result.selection.differs(
        CellRegionList{{rowids::onCells, 8, 5, 3, 1}, {rowids::partVelocityRow[5], 8, 0, 3, 1}}));
}

TEST(SequenceData, InsertModeMakesRoomInTheRowsThatReceiveData)
{
    const auto groups = oneGroup();
    juce::String clipboard = copiedFourSteps;
    std::vector<TransformItem> items{rowItem(velocity, {1, 2, 3, 4, 5, 6, 7, 8}, 9),
                                     rowItem(gate, {1, 2, 3, 4, 5, 6, 7, 8}, 9)};
    const CellRegionList at2{{velocity, 2, 0, 1, 1}};

    PasteFunc(groups).apply(at2, at2, items, 0, 1, clipboard, nullptr);
    // Four steps are opened up at step 2. The old 3 and 4 shift to the last two places, and 5 to 8
    // are pushed out of the row.
    EXPECT_EQ(stepsOf(items[0]), (std::vector<double>{1, 2, 10, 20, 30, 40, 3, 4}));
    // The gate row is in the same group, but the clipboard has no data for it, so it is not
    // shifted.
    EXPECT_EQ(stepsOf(items[1]), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(SequenceData, TextThatIsNoSequenceDataPastesNothingAndClearsTheSelection)
{
    const auto groups = oneGroup();
    const CanPaste canPaste;
    // Among the cases are a wrong prefix, the right word without its separator, and the right
    // prefix followed by broken JSON.
    for (const juce::String text : {"PATCH//[]", "sequence-data", "sequence-data//{not json", ""})
    {
        std::vector<TransformItem> items{rowItem(velocity, sixteen({}))};
        juce::String clipboard = text;
        const CellRegionList cells{{velocity, 0, 0, 4, 1}};
        const auto result = PasteFunc(groups).apply(cells, cells, items, 0, 0, clipboard, nullptr);
        // Unlike a copy with nothing to copy, this counts as success: the row keeps its values and
        // the selection becomes empty.
        EXPECT_TRUE(result.ok) << text;
        EXPECT_TRUE(result.selection.isEmpty()) << text;
        EXPECT_EQ(stepsOf(items[0]), sixteen({})) << text;
    }
    EXPECT_FALSE(canPaste.canApply("PATCH//[]"));
    EXPECT_FALSE(canPaste.canApply(""));
    EXPECT_TRUE(canPaste.canApply(copiedFourSteps));
}

TEST(SequenceData, FieldsReadFromTheClipboardAreLimitedSoNoPositionOverflows)
{
    // Takes the JSON without the clipboard prefix. The numbers are chosen to exceed the int range
    // or to sit at its ends, and one arrives as a string.
    const auto groups = readSequenceData(
        "[{\"movable\": \"true\", \"movable-index\": 2147483647, \"sequences\": [{\"id\": 21, \"category\": "
        "\"velocity\", \"format\": \"grid\", \"data\": \"'99999999999,-5,1','3,200,1','2,1'\", "
        "\"step\": 2147483647, \"subrow\": -2147483648, \"numSteps\": 1e300, \"numSubrows\": \"9999\"}]}]");
    ASSERT_EQ(groups.size(), 1u);
    // Part and sub-row fields are held to 0 to 127, step fields to at most 1024. So 1e300 steps
    // become 1024, and the text 9999 is read as a number and becomes 127.
    EXPECT_EQ(groups[0].movableIndex, 127);
    const auto& s = groups[0].sequences[0];
    EXPECT_EQ(s.step, 1024);
    EXPECT_EQ(s.subRow, 0);
    EXPECT_EQ(s.numSteps, 1024);
    EXPECT_EQ(s.numSubRows, 127);
    ASSERT_EQ(s.data.size(), 2u); // the piece with two fields is no grid cell
    // The first piece has an oversized step and a sub-row of -5, which become 1024 and 0. The
    // second keeps its step, and its sub-row 200 becomes 127.
    EXPECT_EQ(s.data[0].step, 1024);
    EXPECT_EQ(s.data[0].subRow, 0);
    EXPECT_EQ(s.data[1].subRow, 127);

    // Pasted anywhere, such data stays inside the rows.
    std::vector<TransformItem> items{rowItem(velocity, sixteen({}))};
    // The writer gives the bare JSON, so the prefix has to be put back before PasteFunc accepts
    // the text.
    juce::String clipboard = "sequence-data//" + writeSequenceData(groups);
    const CellRegionList cells{{velocity, 15, 0, 1, 1}};
    const auto result = PasteFunc(oneGroup()).apply(cells, cells, items, 2, 1, clipboard, nullptr);
    EXPECT_TRUE(result.ok);

    // Thousands of nested brackets have to come back as an empty list, not exhaust the parser.
    EXPECT_TRUE(readSequenceData(juce::String::repeatedString("[", 10000)).empty());
}
