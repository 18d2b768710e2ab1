/*
 * Checks how a cell selection is widened, routed or switched before a transform works on it. The
 * scope tests build a row-group table with tableOf, pass it with a selection and an edit scope to
 * cell::expandCells, and compare the regions that come back. Redirect and AddSwitchCellFilter are
 * driven directly through filter, the latter with two RecordingFilter branches that log the insert
 * mode they receive.
 */
#include "sequencers/RowIds.h"
#include "sequencers/transforms/CellFilters.h"
#include "sequencers/transforms/SequencerRowGroups.h"

#include <gtest/gtest.h>

using namespace transform;

namespace
{
// The common groups go in first and the kind's own follow. With a null addKind the table holds
// just the common groups, which is what the aux case below relies on.
RowGroups tableOf(void (*addKind)(RowGroups&))
{
    RowGroups groups;
    seq::addCommonRowGroups(groups);
    if (addKind != nullptr)
        addKind(groups);
    return groups;
}

/** Records the modes it was called with and answers its cells unchanged. */
struct RecordingFilter : CellFilter
{
    explicit RecordingFilter(std::vector<int>& modes) : modes(modes) {}
    CellRegionList filter(const CellRegionList& cells, int, int insertMode,
                          const juce::XmlElement*) const override
    {
        modes.push_back(insertMode);
        return cells;
    }
    // Held by reference so that the test can still read the log after the filter has moved into
    // its owner, and so that the const filter method can append to it. The vector has to outlive
    // the filter.
    std::vector<int>& modes;
};
} // namespace

TEST(CellFilters, ScopeOneOnAGridPartBringsOnlyThatPartsRowsOverTheSameSteps)
{
    const auto groups = tableOf(&seq::addGridRowGroups);
    const CellRegionList selection{{rowids::onCells, 4, 3, 4, 1}};

    const auto widened = cell::expandCells(selection, withDependencies, groups);

    // The order counts: the selected cells come first, then the rows of part 3, picked by the
    // selection's sub-row 3. Those rows start at sub-row 0 because the part is already in their
    // row key.
    const std::vector<CellRegion> expected{{rowids::onCells, 4, 3, 4, 1},
                                           {rowids::partVelocityRow[3], 4, 0, 4, 1},
                                           {rowids::partGateRow[3], 4, 0, 4, 1},
                                           {rowids::partProbabilityRow[3], 4, 0, 4, 1}};
    EXPECT_EQ(widened.getEntries(), expected);
    EXPECT_EQ(cell::expandCells(selection, selectedOnly, groups), selection);
}

TEST(CellFilters, ScopeOneBringsAWholeGridMemberOverAllItsSubRowsAndLeavesUngroupedRowsAlone)
{
    const auto poly = tableOf(&seq::addPolyRowGroups);
    const auto widened = cell::expandCells({{rowids::velocityRow, 0, 0, 2, 1}}, withDependencies, poly);
    // Sub-row 127 is far from the selected sub-row 0, so finding it shows that the grid joins with
    // its full height.
    EXPECT_TRUE(widened.contains(rowids::pitches, 1, 127).found);
    EXPECT_TRUE(widened.contains(rowids::gateRow, 1, 0).found);
    EXPECT_FALSE(widened.contains(rowids::multiplyRow, 0, 0).found);

    // The aux sequencer's probability row is in no group.
    const auto aux = tableOf(nullptr);
    const CellRegionList alone{{rowids::probabilityRow, 0, 0, 4, 1}};
    EXPECT_EQ(cell::expandCells(alone, withDependencies, aux), alone);
}

TEST(CellFilters, ScopeTwoAddsEveryRowOfEveryGroupOverTheSelectedStepsOnly)
{
    const auto groups = tableOf(&seq::addMonoRowGroups);
    const auto widened = cell::expandCells({{rowids::velocityRow, 4, 0, 4, 1}}, allRows, groups);

    EXPECT_EQ(widened.size(), 16);
    // The end is exclusive: 4 + 4 = 8, so step 7 is the last one covered.
    EXPECT_EQ(widened.minStep(), 4);
    EXPECT_EQ(widened.endStep(), 8);
    for (const auto& group : groups)
        for (const auto& ref : group.refs)
            EXPECT_TRUE(widened.contains(ref.rowKey, 4, 0).found && widened.contains(ref.rowKey, 7, 0).found);
}

TEST(CellFilters, RedirectCopiesRoutedRegionsOntoTheirTargetsAndDropsTheRest)
{
    cell::Redirect routes;
    routes.addRoute(1, {2, 3});
    routes.addRoute(5, {6});
    routes.addRoute(5, {5}); // replaces

    EXPECT_TRUE(routes.filter({{9, 0, 0, 4, 1}}, 0, 0, nullptr).isEmpty());
    // Region 1 comes out once per target, in route order. Region 5 stays on 5 because its second
    // route replaced the one to 6, and 9 has no route.
    const std::vector<CellRegion> expected{{2, 1, 0, 2, 1}, {3, 1, 0, 2, 1}, {5, 0, 0, 1, 1}};
    EXPECT_EQ(routes.filter({{1, 1, 0, 2, 1}, {5, 0, 0, 1, 1}, {9, 0, 0, 4, 1}}, 0, 0, nullptr).getEntries(),
              expected);
}

TEST(CellFilters, TheInsertSwitchPassesTheModeToTheBranchItChooses)
{
    std::vector<int> overwriteModes, insertModes;
    cell::AddSwitchCellFilter filter(std::make_unique<RecordingFilter>(overwriteModes),
                                     std::make_unique<RecordingFilter>(insertModes));
    filter.filter({}, 0, 1, nullptr);
    filter.filter({}, 0, 0, nullptr);

    EXPECT_EQ(insertModes, std::vector<int>{1});
    EXPECT_EQ(overwriteModes, std::vector<int>{0});
}
