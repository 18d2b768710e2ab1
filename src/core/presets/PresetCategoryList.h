#pragma once

#include <juce_core/juce_core.h>

/**
    The user's preset categories, kept sorted without regard to case; the
    settings hold them as one comma-separated text ("PresetCategories").
    A plain value; any thread that owns it.
*/
class PresetCategoryList
{
public:
    PresetCategoryList() = default;

    /** Split at ",", exact duplicates and empty or blank entries dropped, sorted ignoring case. */
    static PresetCategoryList parse(const juce::String& text);

    /** The names joined with "," and no spaces. */
    juce::String join() const;

    /** Appends and sorts; no duplicate test (callers ask contains() first). */
    void add(const juce::String& name);

    /** Removes every entry equal to the name, ignoring case. */
    void remove(const juce::String& name);

    /** True at once for equal names; false when the new name is an entry or the old one is not (exact). */
    bool rename(const juce::String& oldName, const juce::String& newName);

    /** Whether an entry equals the name, ignoring case. */
    bool contains(const juce::String& name) const;

    int size() const noexcept { return names.size(); }
    bool isEmpty() const noexcept { return names.isEmpty(); }

    /** Empty text outside the list. */
    juce::String get(int index) const { return names[index]; }

private:
    void sort() { names.sort(true); }

    juce::StringArray names;
};

/** The display order of preset paths: by the text after the last "/", ignoring
    case; -1, 0 or 1.
*/
int comparePresetPaths(const juce::String& a, const juce::String& b);
