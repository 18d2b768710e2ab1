/*
 * Ties the row key constants to the names they are derived from. Names and keys are collected in
 * two parallel lists and compared one by one with rowIdOf, and a set then proves that no two keys
 * collide. A few fixed numbers are checked as well, so a change in the derivation itself is
 * noticed.
 */
#include "sequencers/RowIds.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(RowIds, EveryRowNameHasTheKeyOfItsNameAndAllKeysDiffer)
{
    std::vector<juce::String> names = {"multiplyRow", "divideRow", "countRow", "speedRow", "probabilityRow",
                                       "octaveRow", "velocityRow", "gateRow", "triggerRow", "pitchRow",
                                       "pitches", "onCells", "sourceNoteRow", "velocityOverrideRow",
                                       "velocityModRow"};
    // The order must match the names above, because the two lists are compared by index.
    std::vector<RowId> keys = {rowids::multiplyRow, rowids::divideRow, rowids::countRow, rowids::speedRow,
                               rowids::probabilityRow, rowids::octaveRow, rowids::velocityRow,
                               rowids::gateRow, rowids::triggerRow, rowids::pitchRow, rowids::pitches,
                               rowids::onCells, rowids::sourceNoteRow, rowids::velocityOverrideRow,
                               rowids::velocityModRow};
    for (int i = 0; i < 3; ++i)
    {
        // Aux names count from 1 while the array counts from 0: "aux1Row" belongs to auxRow[0].
        // The part names below count from 0 in both.
        names.push_back("aux" + juce::String(i + 1) + "Row");
        keys.push_back(rowids::auxRow[i]);
        names.push_back("aux" + juce::String(i + 1) + "TriggerRow");
        keys.push_back(rowids::auxTriggerRow[i]);
    }
    for (int part = 0; part < 8; ++part)
    {
        names.push_back("velocity" + juce::String(part) + "Row");
        keys.push_back(rowids::partVelocityRow[part]);
        names.push_back("gate" + juce::String(part) + "Row");
        keys.push_back(rowids::partGateRow[part]);
        names.push_back("probability" + juce::String(part) + "Row");
        keys.push_back(rowids::partProbabilityRow[part]);
    }

    // 15 single rows, 3 x 2 aux rows and 8 x 3 part rows make 45.
    ASSERT_EQ(names.size(), 45u);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(keys[i], rowIdOf(names[i])) << names[i];
    // A set drops duplicates, so it keeps the full size only if all keys differ.
    EXPECT_EQ(std::set<RowId>(keys.begin(), keys.end()).size(), 45u);

    std::set<RowId> arpeggiator(std::begin(rowids::arpeggiatorRows), std::end(rowids::arpeggiatorRows));
    EXPECT_EQ(arpeggiator.size(), 19u);
}

TEST(RowIds, KnownKeys)
{
    EXPECT_EQ(rowids::multiplyRow, 563034390);
    EXPECT_EQ(rowids::auxRow[0], -644480851);
    EXPECT_EQ(rowIdOf(""), 0);
    EXPECT_EQ(rowids::partVelocityRow[1] - rowids::partVelocityRow[0], 29791);
    EXPECT_EQ(rowids::partGateRow[1] - rowids::partGateRow[0], 29791);
}
