/*
 * Checks the model that shows one sequencer's patterns as a single-column grid, where a row is a
 * pattern slot and the column id is the sequencer's id, 7. Patterns are put straight into the
 * sequencer's container and then read back through the model as rows, cells, clips and mapping
 * tags. The model is built over that container rather than a copy, so a pattern added later and
 * broadcast shows up in the row count and reaches the model's listeners.
 */
#include "ui/pages/launchgrid/PatternPaneModel.h"

#include "mappings/base/TargetTags.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "patterns/Pattern.h"
#include "support/SequencerPatch.h"

#include <gtest/gtest.h>

namespace
{

// Counts calls whatever broadcaster they come from, so a test can tell one notification from
// several.
struct CountingListener : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

class PatternPaneModelTest : public ::testing::Test
{
protected:
    // The reference is bound to what the patch returns, so the patch has to stay declared before
    // it: members are initialised in declaration order.
    PatternPaneModelTest() : sequencer(*patch.add(operators::types::monoStepSequencer, 7)) {}

    Patterns& patterns() { return sequencer.getContainer(); }

    testsupport::SequencerPatch patch;
    testsupport::StubSequencer& sequencer;
};

// The row count is the highest used slot plus two: patterns in 0 and 3 give rows 0 to 4, and no
// patterns still give one stop row.
TEST_F(PatternPaneModelTest, RowsAreTheSlotsUpToOnePastTheLastPatternAndEmptySlotsAreStopCells)
{
    struct Case
    {
        std::vector<int> indices;
        std::vector<std::optional<PlaylistCell>> cells;
    };
    const PlaylistCell stop{PlaylistCell::stop, 0};
    const Case cases[] = {
        {{0, 3},
         {PlaylistCell{PlaylistCell::pattern, 0}, stop, stop, PlaylistCell{PlaylistCell::pattern, 3}, stop}},
        {{}, {stop}},
    };

    for (const auto& c : cases)
    {
        // A patch of its own for each case keeps the patterns of one case from adding rows to the
        // next.
        testsupport::SequencerPatch own;
        auto& s = *own.add(operators::types::monoStepSequencer, 7);
        for (auto index : c.indices)
            s.getContainer().addPattern(index);

        ui::PatternPaneModel model(s, s.getContainer());
        ASSERT_EQ(model.getNumRows(), (int)c.cells.size());

        for (int i = 0; i < model.getNumRows(); ++i)
        {
            EXPECT_EQ(model.getRowId(i), i);
            EXPECT_EQ(model.getRowSize(i), 52);
            // A slot has no scene row behind it, so callers must cope with null here.
            EXPECT_EQ(model.getRow(i), nullptr);
            EXPECT_EQ(model.getCell(i, 7), c.cells[(size_t)i]) << "row " << i;
        }

        EXPECT_EQ(model.getNumColumns(), 1);
        // Takes a position, while the size and enabled queries below take the column id, 7.
        EXPECT_EQ(model.getColumnOperator(0), &s);
        EXPECT_EQ(model.getColumnSize(7), 0);
        EXPECT_TRUE(model.isColumnEnabled(7));
    }
}

TEST_F(PatternPaneModelTest, CopiesWholePatternsAndAcceptsOnlyPatternsOfItsKind)
{
    patterns().addPattern(0)->name()->setValue("Intro");
    patterns().addPattern(3);
    ui::PatternPaneModel model(sequencer, patterns());

    // Offsets count from the reference row given first: slot 0 seen from row 3 is 0 - 3 = -3, and
    // slot 3 itself is 0.
    const auto clips = model.copyCells(3, 7, {{0, 7}, {1, 7}, {3, 7}});
    ASSERT_EQ(clips.cells.size(), 2u) << "the empty slot copies nothing";
    EXPECT_EQ(clips.cells[0].pattern, 0);
    EXPECT_EQ(clips.cells[0].rowOffset, -3);
    EXPECT_EQ(clips.cells[1].rowOffset, 0);
    EXPECT_EQ(clips.cells[0].sourceRow, 0);
    EXPECT_EQ(clips.cells[0].module, 7);
    EXPECT_EQ(clips.cells[0].patternType, juce::String("MonoStep"));
    EXPECT_EQ(clips.cells[0].patternData, patterns().find(0)->toStateText());
    EXPECT_TRUE(clips.curves.empty());

    auto withoutKind = clips.cells[0];
    withoutKind.patternType.reset();
    auto otherKind = clips.cells[1];
    otherKind.patternType = "PolyStep";
    pattern::ClipSet dropped;
    // One clip without a kind, one of the right kind and one of another kind: just the middle one
    // may pass, and its pattern number 3 identifies it below.
    dropped.cells = {withoutKind, clips.cells[1], otherKind};

    const auto accepted = model.acceptedCells(dropped);
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].pattern, 3);
    EXPECT_TRUE(model.canAccept(dropped));

    // One usable clip was enough to accept the whole set above; with none left it is refused.
    dropped.cells = {withoutKind, otherKind};
    EXPECT_FALSE(model.canAccept(dropped));
}

TEST_F(PatternPaneModelTest, ACellIsTheSequencersOwnPlayPatternTarget)
{
    ui::PatternPaneModel model(sequencer, patterns());

    const auto tag = model.makeTag(2, 7);
    EXPECT_EQ(tag.getString("OwnerId"), "module-7");
    EXPECT_EQ(tag.getString("Type"), "playPattern");
    EXPECT_EQ(tag.getInt("Slot"), 2);
    EXPECT_EQ(model.parseTag(tag), std::optional<pattern::CellId>(pattern::CellId(2, 7)));

    // Type and slot match a cell of this grid, so the owner alone makes the difference.
    EXPECT_EQ(model.parseTag(module::makePlayPatternTag("module-8", 2)), std::nullopt)
        << "another sequencer's";
    EXPECT_EQ(model.parseTag(controller::makeCellTag(2, 7)), std::nullopt) << "a play page cell";
}

TEST_F(PatternPaneModelTest, PassesOnTheBroadcastsOfThePatterns)
{
    ui::PatternPaneModel model(sequencer, patterns());
    CountingListener listener;
    model.addListener(&listener);

    patterns().addPattern(4);
    // Adding and broadcasting together notify once. The new last slot is 4, hence 4 + 2 = 6 rows.
    patterns().broadcast();
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(model.getNumRows(), 6);
    // The listener is declared after the model and destroyed before it, so it must be taken off
    // while both exist.
    model.removeListener(&listener);
}

} // namespace
