/*
 * Checks a list of category names read from comma-separated text, and the comparison that orders
 * preset paths by file name. Sorting, contains and remove ignore case, while parsing and rename
 * tell spellings apart.
 */
#include "core/presets/PresetCategoryList.h"

#include <gtest/gtest.h>

TEST(PresetCategoryList, ParsingDropsEmptyBlankAndExactDuplicatesAndSortsIgnoringCase)
{
    struct Case
    {
        const char* text;
        const char* joined;
    };
    // An entry made only of spaces is dropped, but a leading space in a name is kept.
    const Case cases[] = {
        {"", ""},
        {"Pads,,  ,bass,Bass,Pads", "bass,Bass,Pads"},
        {"zeta,Alpha,beta", "Alpha,beta,zeta"},
        {" Keys", " Keys"},
    };
    for (auto& c : cases)
        EXPECT_EQ(PresetCategoryList::parse(c.text).join(), c.joined) << c.text;
}

TEST(PresetCategoryList, EditsKeepTheOrderAndFollowTheirRules)
{
    auto list = PresetCategoryList::parse("Pads,Leads");

    list.add("bass");
    EXPECT_EQ(list.join(), "bass,Leads,Pads");
    EXPECT_TRUE(list.contains("PADS"));
    EXPECT_FALSE(PresetCategoryList().contains("Pads"));

    // Renaming a category to itself succeeds, a name already taken is refused, and "pads" fails
    // because the old name must match exactly.
    EXPECT_TRUE(list.rename("Pads", "Pads"));
    EXPECT_FALSE(list.rename("Pads", "Leads"));
    EXPECT_FALSE(list.rename("pads", "Strings"));
    EXPECT_TRUE(list.rename("Pads", "Arps"));
    EXPECT_EQ(list.join(), "Arps,bass,Leads");

    list.add("LEADS");
    // Neither "Leads" nor "LEADS" is left after this call.
    list.remove("leads");
    EXPECT_EQ(list.join(), "Arps,bass");
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.get(1), "bass");
    // An index past the end gives an empty string.
    EXPECT_EQ(list.get(5), "");
}

TEST(PresetNameOrder, PathsSortByTheirFileNameIgnoringCaseAndFolder)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"[User]/A/Lead.xml", "[User]/B/Lead.xml", 0},
        {"[User]/lead.xml", "[Fact]/LEAD.xml", 0},
        {"[User]/Z/Alpha.xml", "[User]/A/beta.xml", -1},
        {"[User]/beta.xml", "[User]/Alpha.xml", 1},
        {"Pad", "[User]/pad", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(comparePresetPaths(c.a, c.b), c.order) << c.a << " " << c.b;
}
