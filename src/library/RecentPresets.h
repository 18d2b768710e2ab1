#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace presetfinder
{

/**
    The most recently loaded presets, most recent first, at most `capacity`
    tagged paths, each listed once (paths compare exactly). Persisted by the
    processor core under "RecentPresets" as the text of toString().

    Message thread only.
*/
class RecentPresets
{
public:
    /** A capacity of 0 or less keeps nothing. */
    explicit RecentPresets(int capacity);

    /** Puts the path first, dropping its older entry and, when full, the oldest one. */
    void add(const juce::String& path);

    /**
        Refills the list from comma-separated, double-quoted entries, keeping
        the first `capacity`. Each entry loses its first and last character
        (its quotes), so an entry may hold a comma.
    */
    void restore(const juce::String& text);

    /** Each entry in double quotes, joined with ","; "" for an empty list. */
    juce::String toString() const;

    int size() const noexcept { return (int)paths.size(); }
    /** The entry at an index in range. */
    juce::String get(int index) const { return paths[(size_t)index]; }

private:
    const int capacity;
    std::vector<juce::String> paths;
};

} // namespace presetfinder
