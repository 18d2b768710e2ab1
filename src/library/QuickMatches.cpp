/*
 * Filters candidates by a search text and ranks the hits. Each hit goes into a temporary record
 * with its sort keys worked out once, so sorting compares stored values; the caller's own pointers
 * are then returned in the sorted order.
 */
#include "library/QuickMatches.h"

#include "library/LibFolder.h"

#include <algorithm>
#include <tuple>

namespace library
{
namespace
{

// Both strings must already be lower case, because the comparisons are exact. For the key "verb",
// "verb" gives 0, "big verb" gives 1 and "reverb" gives 2; lower sorts first.
int matchGrade(const juce::String& lowerName, const juce::String& key)
{
    if (lowerName == key)
        return 0;

    for (const auto& word : juce::StringArray::fromTokens(lowerName, " \n\r\t", {}))
        if (word == key)
            return 1;

    return 2;
}

} // namespace

std::vector<const LibFragment*> findQuickMatches(const std::vector<const LibFragment*>& candidates,
                                                 const juce::String& text)
{
    struct Match
    {
        const LibFragment* fragment;
        bool external;
        int grade;
        juce::String lowerName;
    };

    const auto key = text.toLowerCase();
    std::vector<Match> matches;

    for (auto* candidate : candidates)
    {
        const auto name = candidate->getName();
        if (text.isEmpty() || name.containsIgnoreCase(text))
        {
            const auto lowerName = name.toLowerCase();
            matches.push_back({candidate, candidate->isExternal(), matchGrade(lowerName, key), lowerName});
        }
    }

    // Stable, so hits equal in all three keys keep their order from the candidate list.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b)
                     {
                         if (a.external != b.external)
                             return !a.external;
                         if (a.grade != b.grade)
                             return a.grade < b.grade;
                         // Compares the lower-case copies, so the order does not depend on letter
                         // case.
                         return a.lowerName.compare(b.lowerName) < 0;
                     });

    std::vector<const LibFragment*> result;
    result.reserve(matches.size());
    for (const auto& match : matches)
        result.push_back(match.fragment);
    return result;
}

} // namespace library
