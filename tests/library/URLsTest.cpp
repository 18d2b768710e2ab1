/*
 * Checks a comma-separated list whose entries are unique regardless of letter case, and the
 * stepping from one entry to its neighbours.
 */
#include "foundation/files/URLs.h"

#include <gtest/gtest.h>

TEST(URLsTest, TextDropsEmptyEntriesAndLaterDuplicatesOfAnyCase)
{
    // The second field repeats the first, and the empty and blank fields are dropped, which leaves
    // a and b.
    URLs list("a,A,,b, ");
    EXPECT_EQ(list.toString(), "a,b");
    EXPECT_TRUE(list.contains("B"));
    EXPECT_FALSE(URLs().contains(""));
}

TEST(URLsTest, AddAndRemoveIgnoreLetterCase)
{
    URLs list("[User]/x.xml");
    list.add("[USER]/X.XML");
    list.add("[Fact]/3");
    EXPECT_EQ(list.toString(), "[User]/x.xml,[Fact]/3");

    list.remove("[fact]/3");
    EXPECT_EQ(list.toString(), "[User]/x.xml");
    list.remove("missing");
    EXPECT_EQ(list.size(), 1);
}

TEST(URLsTest, NextAndPreviousWrapAndFallBackToTheEnds)
{
    const URLs list("a,b,c");

    struct Case
    {
        const char* from;
        const char* next;
        const char* previous;
    };

    // "B" finds b. An unknown entry steps forward to the first and backward to the last.
    for (auto [from, next, previous] :
         {Case{"a", "b", "c"}, Case{"B", "c", "a"}, Case{"c", "a", "b"}, Case{"elsewhere", "a", "c"}})
    {
        SCOPED_TRACE(from);
        EXPECT_EQ(list.next(from), next);
        EXPECT_EQ(list.previous(from), previous);
    }

    EXPECT_EQ(URLs().next("a"), "");
    EXPECT_EQ(URLs().previous("a"), "");
}
