#pragma once

#include <juce_core/juce_core.h>

/** A list of preset locations guarded by its own lock, so that the preset
    finder's background thread may read it while the message thread keeps it
    ("Favourites", "DeletedFactoryPresets" in the settings).

    Locations compare ignoring case. Every operation takes the list's lock;
    copying reads the source without it.
*/
class URLs
{
public:
    URLs() = default;

    /** Splits at every ",", dropping later duplicates (case ignored; the first
        stays) and empty or blank entries. Entries are not trimmed.
    */
    explicit URLs(const juce::String& text);

    URLs(const URLs& other);
    URLs& operator=(const URLs& other);

    int size() const;
    /** A copy of the entry; the index must be valid. */
    juce::String get(int index) const;

    /** Appends the location unless an equal one (case ignored) is present. */
    void add(const juce::String& location);
    /** add() for each location in order; linear in the sizes of both lists. Returns how many were added. */
    int addAll(const juce::StringArray& locations);
    /** Removes every entry equal to the location (case ignored). */
    void remove(const juce::String& location);
    /** Case ignored; false for an empty list. */
    bool contains(const juce::String& location) const;

    /** The entries joined with ",". */
    juce::String toString() const;

    /** The entry after the first one equal to location (case ignored); the
        first entry when location is the last or not in the list; "" for an
        empty list.
    */
    juce::String next(const juce::String& location) const;

    /** The entry before the first one equal to location (case ignored); the
        last entry when location is the first or not in the list; "" for an
        empty list.
    */
    juce::String previous(const juce::String& location) const;

private:
    juce::StringArray entries;
    juce::CriticalSection lock;
};
