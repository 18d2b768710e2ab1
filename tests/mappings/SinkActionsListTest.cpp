/*
 * Checks a fixed list of action names with three default values: a name index below 0 or past the
 * end reads as an empty text, and the defaults come back exactly as given.
 */
#include "mappings/sinks/FixedActionsList.h"

#include <gtest/gtest.h>

namespace
{

TEST(SinkActionsList, NamesOutsideTheListAreEmptyTexts)
{
    controller::FixedActionsList list({"Nothing", "Play"}, 1, 0, 1);
    EXPECT_EQ(list.getNumActions(), 2);
    EXPECT_EQ(list.getName(0), "Nothing");
    EXPECT_EQ(list.getName(1), "Play");
    EXPECT_EQ(list.getName(-1), "");
    EXPECT_EQ(list.getName(2), "");
}

TEST(SinkActionsList, DefaultsAreKeptAsGivenEvenWithoutNames)
{
    controller::FixedActionsList list(juce::StringArray(), 4, 7, 9);
    EXPECT_EQ(list.getNumActions(), 0);
    EXPECT_EQ(list.getDefault(0), 4);
    EXPECT_EQ(list.getDefault(1), 7);
    EXPECT_EQ(list.getDefault(2), 9);
}

} // namespace
