/*
 * Checks how one value describes a set of changes to a sequencer row or grid. parseChanges walks
 * the value and hands each assignment to a callback's set, then calls finish; parseChanges2D does
 * the same with a column and a row. The recorders show the bare walk, while the updaters write to
 * real attributes, report errors through the raiser and notify once for a whole walk. When set
 * returns false the walk stops, but finish still runs and what was written before stays. The last
 * tests cover the matchers for the accepted shapes and the mapping of indices onto a table.
 */
#include "values/literals/ChangesParser.h"
#include "values/attributes/AttrEnum.h"
#include "values/grids/BitgridWriter.h"
#include "values/attributes/EnumFromObject.h"
#include "values/grids/GridAttr.h"
#include "values/heap/IndexMapping.h"
#include "values/grids/RowAttr.h"
#include "values/grids/SequencerRowUpdaters.h"
#include "values/heap/ValueFunctions.h"

#include "foundation/memory/ErrorRaiser.h"

#include "AttributeTestSupport.h"
#include "ValueHeapFixture.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct RecordingRaiser : console::ErrorRaiser
{
    // Copies the text into a string, so the record stays valid however long the caller keeps its
    // message buffer.
    void raiseError(const char* message, int) override { messages.emplace_back(message); }
    std::vector<std::string> messages;
};

/** Records what a walk assigns, refusing one index when asked to. */
struct Recorder1D : attributes::N1ChangesParserCallback
{
    bool set(std::int32_t index, const vm::Object* value) override
    {
        // Refuses before recording, so assigned holds just the accepted steps.
        if (index == refuse)
            return false;
        assigned.emplace_back(index, vm::toDouble(value));
        return true;
    }

    void finish() override { ++finished; }

    std::vector<std::pair<int, double>> assigned;
    // No test produces the index -99, so by default nothing is refused.
    int refuse = -99;
    // A counter and not a flag, so that a second call of finish would be noticed.
    int finished = 0;
};

// Accepts each cell it is offered, so a false result from the two-dimensional walk comes from the
// walk's own check of the grid size.
struct Recorder2D : attributes::N2ChangesParserCallback
{
    // The column comes first here, whereas the grids in the tests below are read with the row or
    // pitch first.
    bool set(std::int32_t column, std::int32_t row, const vm::Object* value) override
    {
        cells.push_back({column, row, vm::toDouble(value)});
        return true;
    }

    void finish() override { ++finished; }

    struct Cell
    {
        int column, row;
        double value;
        // Lets EXPECT_EQ compare whole lists of cells, including their order.
        bool operator==(const Cell& o) const
        {
            return column == o.column && row == o.row && value == o.value;
        }
    };

    std::vector<Cell> cells;
    int finished = 0;
};

using Assigned = std::vector<std::pair<int, double>>;

struct Changes : ValueHeapFixture
{
    // Messages pile up over a test, so the checks either clear the list first or count what
    // earlier steps left in it.
    RecordingRaiser raiser;
    // Declared before row because members are built in this order and row takes the range in its
    // constructor.
    FixedRange range{0, 127, 1};
    RowAttr row{2, range, 0};
    int notified = 0;

    void SetUp() override { countNotifications(row, notified); }
};

} // namespace

TEST_F(Changes, theOneDimensionalWalkTurnsEachShapeIntoAssignments)
{
    struct Case
    {
        // Appended to each expectation, since the loop would not otherwise show which shape
        // failed.
        const char* name;
        const vm::Object* value;
        Assigned expected;
    };

    // A lone value goes to index 0 and an array fills upwards from 0. A tuple of a start and an
    // array fills from that start, so (4, [1, 2]) sets 4 and 5. Pairs name each index themselves,
    // in any order. A fractional start is cut off, 6.9 to 6. An empty array and a null pointer
    // assign nothing and still succeed.
    std::vector<Case> cases{
        {"a single value", num(5), {{0, 5}}},
        {"an array", array({num(1), num(2), num(3)}), {{0, 1}, {1, 2}, {2, 3}}},
        {"a start and an array", tuple({num(4), array({num(1), num(2)})}), {{4, 1}, {5, 2}}},
        {"a start and a value", tuple({flt(6.9), num(7)}), {{6, 7}}},
        {"pairs", array({tuple({num(8), num(1)}), tuple({num(3), num(0)})}), {{8, 1}, {3, 0}}},
        {"an empty array", array({}), {}},
        {"nothing", nullptr, {}},
    };

    for (auto& c : cases)
    {
        Recorder1D recorder;
        EXPECT_TRUE(attributes::parseChanges(c.value, recorder)) << c.name;
        EXPECT_EQ(recorder.assigned, c.expected) << c.name;
        EXPECT_EQ(recorder.finished, 1) << c.name;
    }
}

TEST_F(Changes, aRefusedAssignmentStopsTheWalkAndStillFinishes)
{
    Recorder1D recorder;
    // The walk sets index 0, is refused at 1 and does not offer index 2, so one assignment is
    // left.
    recorder.refuse = 1;
    EXPECT_FALSE(attributes::parseChanges(array({num(1), num(2), num(3)}), recorder));
    EXPECT_EQ(recorder.assigned, (Assigned{{0, 1}}));
    EXPECT_EQ(recorder.finished, 1);
}

TEST_F(Changes, farIndicesSaturateInsteadOfWrappingIntoTheRow)
{
    Recorder1D recorder;
    // 4294967297 is 2^32 + 1. A plain cast to 32 bits would make it 1, an existing step, and the
    // change would land there. Held at the largest int32, it stays an index that a row can refuse.
    attributes::parseChanges(tuple({num(4294967297LL), num(1)}), recorder);
    ASSERT_EQ(recorder.assigned.size(), 1u);
    EXPECT_EQ(recorder.assigned[0].first, 2147483647);
}

TEST_F(Changes, theRowUpdaterReportsIndexOutOfRangeAtTheLastStepAndNotifiesWhatItWrote)
{
    struct Case
    {
        const char* name;
        const vm::Object* value;
        bool result;
        Assigned steps;
        int messages;
    };

    // Step 1023 is the last one. The second case therefore writes 1 to it and fails on step 1024,
    // keeping the first write. In the last case the row's range of 0 to 127 turns 300 into 127,
    // which is not an error.
    std::vector<Case> cases{
        {"five to step 0", num(5), true, {{0, 5}}, 0},
        {"past the last step", tuple({num(1023), array({num(1), num(2)})}), false, {{1023, 1}}, 1},
        {"a negative index", tuple({num(-1), num(9)}), false, {}, 1},
        {"the range clamps", tuple({num(10), num(300)}), true, {{10, 127}}, 0},
    };

    for (auto& c : cases)
    {
        // A new row for each case, so that neither values nor the notification count carry over.
        RowAttr target(2, range, 0);
        int count = 0;
        countNotifications(target, count);
        raiser.messages.clear();

        attributes::SequencerRowUpdater updater(raiser, target, "velocity", pool);
        EXPECT_EQ(attributes::parseChanges(c.value, updater), c.result) << c.name;

        for (auto& [step, value] : c.steps)
            EXPECT_EQ(target.getValue(step), value) << c.name;
        // One notification for the whole walk, also when it ended early, and none if the first
        // assignment was already refused.
        EXPECT_EQ(count, c.steps.empty() ? 0 : 1) << c.name;
        // An ASSERT because the next step reads the first message, which has to exist.
        ASSERT_EQ(static_cast<int>(raiser.messages.size()), c.messages) << c.name;
        if (c.messages > 0)
        {
            EXPECT_EQ(raiser.messages[0], "error at 'velocity': index out of range");
        }
    }
}

// Text is looked up among the names and stored as its index, so "tie" becomes 2; a number is taken
// as the index itself. The row updater and setEnumFromObject differ in how they treat case, so
// "TIE" fails in one and is accepted by the other.
TEST_F(Changes, theTextRowUpdaterMatchesChoiceNamesExactlyWhileTheEnumerationIgnoresCase)
{
    const char* names[] = {"off", "on", "tie"};

    attributes::SequencerTextRowUpdater exact(raiser, row, "gate", pool, names, 3);
    EXPECT_TRUE(attributes::parseChanges(array({str("tie"), num(1)}), exact));
    EXPECT_EQ(row.getValue(0), 2);
    EXPECT_EQ(row.getValue(1), 1);

    attributes::SequencerTextRowUpdater caseSensitive(raiser, row, "gate", pool, names, 3);
    EXPECT_FALSE(attributes::parseChanges(str("TIE"), caseSensitive));
    ASSERT_EQ(raiser.messages.size(), 1u);
    EXPECT_EQ(raiser.messages[0], "error at 'gate': given value doesn't match the enumeration values");

    AttrEnum choice(3, 0);
    EXPECT_TRUE(attributes::setEnumFromObject(choice, "gate", pool, str("TIE"), names, 3, raiser));
    EXPECT_EQ(choice.getValue(), 2);
    // A fractional index is cut off and not rounded: 1.7 selects 1, where rounding would give 2.
    EXPECT_TRUE(attributes::setEnumFromObject(choice, "gate", pool, flt(1.7), names, 3, raiser));
    EXPECT_EQ(choice.getValue(), 1);
    // With three names the last index is 2, so 3 is the first one refused.
    EXPECT_FALSE(attributes::setEnumFromObject(choice, "gate", pool, num(3), names, 3, raiser));
    EXPECT_FALSE(attributes::setEnumFromObject(choice, "gate", pool, str("maybe"), names, 3, raiser));
    // One message from the row updater above and one each from the index 3 and the unknown name.
    EXPECT_EQ(raiser.messages.size(), 3u);
    // A boolean is refused without a message, so the count stays at 3 and the result alone tells
    // the caller.
    EXPECT_FALSE(
        attributes::setEnumFromObject(choice, "gate", pool, factory.makeBool(true), names, 3, raiser));
    EXPECT_EQ(raiser.messages.size(), 3u);
    // The three refused calls left the choice at the value of the last successful one.
    EXPECT_EQ(choice.getValue(), 1);
}

TEST_F(Changes, theBoolAndPolyPitchUpdatersWriteTruthiness)
{
    // The row holds 0 or 1, so any true value is expected to read back as exactly 1.0, also the
    // number 7.
    FixedRange bits(0, 1, 0);
    RowAttr trigger(0, bits, 0);
    attributes::SequencerBoolRowUpdater boolUpdater(raiser, trigger, "trigger", pool);
    EXPECT_TRUE(attributes::parseChanges(array({num(0), num(7), factory.makeBool(true)}), boolUpdater));
    EXPECT_EQ(trigger.getValue(0), 0.0);
    EXPECT_EQ(trigger.getValue(1), 1.0);
    EXPECT_EQ(trigger.getValue(2), 1.0);

    GridAttr grid(nullptr, 128);
    int gridNotified = 0;
    countNotifications(grid, gridNotified);
    attributes::SequencerPolyPitchesBoolUpdater pitches(raiser, "pitch 60", pool, grid, 60);
    // Three values starting at step 1022 reach 1022 and 1023; the third would need step 1024. The
    // two cells written remain set and are notified together once, although the walk reports
    // failure.
    EXPECT_FALSE(attributes::parseChanges(tuple({num(1022), array({num(1), num(1), num(1)})}), pitches));
    EXPECT_TRUE(grid.getCell(60, 1022));
    EXPECT_TRUE(grid.getCell(60, 1023));
    EXPECT_EQ(gridNotified, 1);
    EXPECT_EQ(raiser.messages.back(), "error at 'pitch 60': index out of range");
}

TEST_F(Changes, theTwoDimensionalWalkFillsColumnsFirstAndRefusesWhatDoesNotFit)
{
    using Cell = Recorder2D::Cell;
    struct Case
    {
        const char* name;
        const vm::Object* value;
        bool result;
        std::vector<Cell> cells;
    };

    // The grid has 4 columns and 2 rows. Five values fill row 0 and go on at column 0 of row 1,
    // and a start at (3, 0) wraps after its first value. A ninth value finds no cell, so the walk
    // fails after eight. An explicit start column of 4 is refused and not carried over into the
    // next row.
    std::vector<Case> cases{
        {"a single value", num(3), true, {{0, 0, 3}}},
        {"an array wraps after the last column",
         array({num(1), num(2), num(3), num(4), num(5)}),
         true,
         {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {0, 1, 5}}},
        {"nine values for eight cells",
         array({num(1), num(1), num(1), num(1), num(1), num(1), num(1), num(1), num(1)}),
         false,
         {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}}},
        {"a start column past the grid", tuple({tuple({num(4), num(0)}), num(1)}), false, {}},
        {"a negative start row", tuple({tuple({num(0), num(-1)}), num(1)}), false, {}},
        {"a start and an array",
         tuple({tuple({num(3), num(0)}), array({num(7), num(8)})}),
         true,
         {{3, 0, 7}, {0, 1, 8}}},
        {"pairs",
         array({tuple({tuple({num(1), num(1)}), num(9)}), tuple({tuple({num(2), num(0)}), num(6)})}),
         true,
         {{1, 1, 9}, {2, 0, 6}}},
        {"an empty array", array({}), true, {}},
        {"nothing", nullptr, true, {}},
    };

    for (auto& c : cases)
    {
        Recorder2D recorder;
        EXPECT_EQ(attributes::parseChanges2D(recorder, 4, 2, c.value), c.result) << c.name;
        EXPECT_EQ(recorder.cells, c.cells) << c.name;
        // finish runs once in the refused cases as well, so a callback can rely on it to close its
        // work.
        EXPECT_EQ(recorder.finished, 1) << c.name;
    }

    // Without rows even the first value has no cell, so the walk fails instead of computing a
    // position in an empty grid.
    Recorder2D noRows;
    EXPECT_FALSE(attributes::parseChanges2D(noRows, 4, 0, array({num(1)})));
}

TEST_F(Changes, theBitGridWriterSetsCellsInsideTheGridAndStopsOutsideIt)
{
    attr::Bitgrid grid;
    int gridNotified = 0;
    countNotifications(grid, gridNotified);

    {
        // The inner block ends the writer before the test opens its own ScopedWrite on the same
        // grid.
        attributes::BitgridWriter writer(grid);
        // The first pair sets column 2 of row 1. The second asks for column 8, which lies outside,
        // so the walk fails with the first cell already written.
        EXPECT_FALSE(attributes::parseChanges2D(
            writer, writer.getNumColumns(), writer.getNumRows(),
            array({tuple({tuple({num(2), num(1)}), num(1)}), tuple({tuple({num(8), num(0)}), num(1)})})));
    }

    attr::Bitgrid::ScopedWrite view(grid);
    // Read with the row first: this is the cell that the walk addressed as column 2, row 1.
    EXPECT_TRUE(view.get(1, 2));
    EXPECT_EQ(gridNotified, 1);
}

TEST_F(Changes, theChangesMatcherAdmitsTheFiveShapesAndNothingElse)
{
    // The matcher passed in decides about the assigned values; the index is checked apart from it,
    // so a start of 2.5 is admitted although the values must be integers.
    auto matcher = attributes::makeChangesMatcher(vm::makeIntegerMatcher());

    EXPECT_TRUE(matcher->matches(num(1)));
    EXPECT_TRUE(matcher->matches(array({})));
    EXPECT_TRUE(matcher->matches(array({num(1), num(2)})));
    EXPECT_TRUE(matcher->matches(tuple({flt(2.5), num(1)})));
    EXPECT_TRUE(matcher->matches(tuple({num(2), array({num(1)})})));
    EXPECT_TRUE(matcher->matches(array({tuple({num(2), num(1)})})));
    EXPECT_FALSE(matcher->matches(str("x")));
    // A tuple of three is neither a start with a value nor a start with an array.
    EXPECT_FALSE(matcher->matches(tuple({num(1), num(2), num(3)})));

    auto matcher2D = attributes::makeChangesMatcher2D(vm::makeIntegerMatcher());
    EXPECT_TRUE(matcher2D->matches(tuple({tuple({num(1), num(2)}), num(1)})));
    EXPECT_TRUE(matcher2D->matches(array({tuple({tuple({num(1), num(2)}), num(1)})})));
    // In two dimensions the start must itself be a tuple of column and row, so a bare number is
    // not enough.
    EXPECT_FALSE(matcher2D->matches(tuple({num(1), num(1)})));
}

TEST(IndexMapping, eachModeMapsIndicesOntoTheTable)
{
    struct Case
    {
        int size, mode;
        std::vector<std::int64_t> indices;
        std::vector<int> expected;
    };

    // Reject gives -1 outside the table. Wrap with size 3 takes -4 to 2, where the plain %
    // operator would give -1. Ping-pong with size 4 repeats after 8 indices and plays both ends
    // twice: 3 and 4 both give 3, 7 and 8 both give 0. An unknown mode or a size of 0 or less
    // gives -1 for each index, so the modulo must not be reached with such a size.
    for (auto& c : std::vector<Case>{
             {4, IndexMapping::reject, {-1, 0, 3, 4}, {-1, 0, 3, -1}},
             {3, IndexMapping::wrap, {-1, 7, 3, -4}, {2, 1, 0, 2}},
             {4, IndexMapping::pingPong, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1}},
             {4, IndexMapping::pingPong, {-1}, {0}},
             {4, IndexMapping::clamp, {-5, 0, 2, 9}, {0, 0, 2, 3}},
             {4, 9, {0, 1}, {-1, -1}},
             {0, IndexMapping::wrap, {0, 5}, {-1, -1}},
             {0, IndexMapping::pingPong, {3}, {-1}},
             {-2, IndexMapping::clamp, {3}, {-1}},
         })
    {
        IndexMapping mapping(c.size, c.mode);
        for (size_t i = 0; i < c.indices.size(); ++i)
            EXPECT_EQ(mapping.map(c.indices[i]), c.expected[i])
                << "size " << c.size << " mode " << c.mode << " index " << c.indices[i];
    }
}
