/*
 * Checks that a bare natural or sharp name gives a semitone from 0 to 11, while flats, octaves and
 * stray spaces give none.
 */
#include "lua/notes/NoteNames.h"

#include <gtest/gtest.h>

TEST(NoteNames, SharpNamesInEitherCaseGiveTheirSemitone)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"C#", 1},  {"c#", 1}, {"b", 11},  {"C", 0},    {"a#", 10},
        {"Db", {}}, {"H", {}}, {"C4", {}}, {"C# ", {}}, {"", {}},
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ(noteNameToSemitone(name), expected) << '"' << name << '"';
}
