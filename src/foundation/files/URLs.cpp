/*
 * Keeps an ordered list of locations in which no two added ones differ only in case. Text and
 * single or bulk additions fill it, and next() and previous() step through it as a ring. The
 * lookups search and pick the neighbour under one hold of the lock, so the index can't go stale in
 * between.
 */
#include "foundation/files/URLs.h"

#include <unordered_set>

URLs::URLs(const juce::String& text)
{
    // Only the blank test trims, so "a,A, ,b" gives "a" and "b".
    for (auto& entry : juce::StringArray::fromTokens(text, ",", {}))
        if (entry.trim().isNotEmpty() && !entries.contains(entry, true))
            entries.add(entry);
}

URLs::URLs(const URLs& other) : entries(other.entries) {}

URLs& URLs::operator=(const URLs& other)
{
    if (this != &other)
    {
        const juce::StringArray copy(other.entries);
        // Only this list's lock is held, and only while the entries are replaced.
        const juce::ScopedLock sl(lock);
        entries = copy;
    }

    return *this;
}

int URLs::size() const
{
    const juce::ScopedLock sl(lock);
    return entries.size();
}

juce::String URLs::get(int index) const
{
    const juce::ScopedLock sl(lock);
    return entries[index];
}

juce::String URLs::toString() const
{
    const juce::ScopedLock sl(lock);
    return entries.joinIntoString(",");
}

juce::String URLs::previous(const juce::String& location) const
{
    const juce::ScopedLock sl(lock);

    if (entries.isEmpty())
        return {};

    const auto index = entries.indexOf(location, true);
    // Index 0 and the -1 of an unknown location both wrap to the end: in [a, b, c], previous(a)
    // takes entries[2], c.
    return index > 0 ? entries[index - 1] : entries[entries.size() - 1];
}

void URLs::add(const juce::String& location)
{
    const juce::ScopedLock sl(lock);
    entries.addIfNotAlreadyThere(location, true);
}

int URLs::addAll(const juce::StringArray& locations)
{
    const juce::ScopedLock sl(lock);

    // One pass with a set of the lower-cased entries: adding one by one compares each with all before it.
    std::unordered_set<juce::String> present;
    present.reserve((size_t)(entries.size() + locations.size()));
    for (const auto& entry : entries)
        present.insert(entry.toLowerCase());

    int added = 0;
    // The insertion fails for a key already in the set, which also catches repeats within
    // locations: adding [a, B, b] to [A] appends only B and returns 1.
    for (const auto& location : locations)
        if (present.insert(location.toLowerCase()).second)
        {
            entries.add(location);
            ++added;
        }
    return added;
}

void URLs::remove(const juce::String& location)
{
    const juce::ScopedLock sl(lock);
    entries.removeString(location, true);
}

bool URLs::contains(const juce::String& location) const
{
    const juce::ScopedLock sl(lock);
    return entries.contains(location, true);
}

juce::String URLs::next(const juce::String& location) const
{
    const juce::ScopedLock sl(lock);

    if (entries.isEmpty())
        return {};

    const auto index = entries.indexOf(location, true);
    // In [a, b, c], next(c) has index 2, and 3 < 3 fails, so it wraps to a.
    return index >= 0 && index + 1 < entries.size() ? entries[index + 1] : entries[0];
}
