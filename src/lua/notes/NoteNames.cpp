/*
 * Turns a pitch-class name into its semitone by a linear search of a fixed table, which lists each
 * note twice, once per letter case.
 */
#include "lua/notes/NoteNames.h"

#include <cstring>

namespace
{

struct NoteName
{
    const char* name;
    int semitone;
};

constexpr NoteName noteNames[] = {{"C", 0},  {"c", 0},  {"C#", 1},  {"c#", 1},  {"D", 2},  {"d", 2},
                                  {"D#", 3}, {"d#", 3}, {"E", 4},   {"e", 4},   {"F", 5},  {"f", 5},
                                  {"F#", 6}, {"f#", 6}, {"G", 7},   {"g", 7},   {"G#", 8}, {"g#", 8},
                                  {"A", 9},  {"a", 9},  {"A#", 10}, {"a#", 10}, {"B", 11}, {"b", 11}};

} // namespace

std::optional<int> noteNameToSemitone(const char* name) noexcept
{
    // strcmp must not be given a null pointer, so this test comes before the search.
    if (name == nullptr)
        return std::nullopt;

    for (const auto& entry : noteNames)
        if (std::strcmp(entry.name, name) == 0)
            return entry.semitone;

    return std::nullopt;
}
