/*
 * Keeps a bounded list with the newest path at the front and converts it to and from one line of
 * quoted text.
 */
#include "library/RecentPresets.h"

#include <algorithm>

namespace presetfinder
{

RecentPresets::RecentPresets(int c) : capacity(c) {}

void RecentPresets::add(const juce::String& path)
{
    if (capacity <= 0)
        return;

    // Erasing first means that re-adding a listed path to a full list pushes no other path out.
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());

    // Leaves room for the insertion below: with a capacity of 5, five paths shrink to four.
    if ((int)paths.size() >= capacity)
        paths.resize((size_t)capacity - 1);

    paths.insert(paths.begin(), path);
}

void RecentPresets::restore(const juce::String& text)
{
    const auto tokens = juce::StringArray::fromTokens(text, ",", "\"");
    paths.clear();

    for (auto& token : tokens)
    {
        if ((int)paths.size() >= capacity)
            break;

        paths.push_back(token.substring(1, token.length() - 1));
    }
}

juce::String RecentPresets::toString() const
{
    juce::StringArray quoted;

    for (auto& path : paths)
        quoted.add("\"" + path + "\"");

    return quoted.joinIntoString(",");
}

} // namespace presetfinder
