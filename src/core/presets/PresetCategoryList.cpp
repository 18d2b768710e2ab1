/*
 * Turns the comma-separated settings text into a sorted list and back, and gives preset paths
 * their display order. Adding or renaming sorts the list again, while removal keeps the order as
 * it is.
 */
#include "core/presets/PresetCategoryList.h"

PresetCategoryList PresetCategoryList::parse(const juce::String& text)
{
    PresetCategoryList list;
    if (text.isEmpty())
        return list;

    list.names.addTokens(text, ",", {});
    list.names.removeDuplicates(false);
    // Runs backwards so that removing an entry does not shift those still to be tested.
    for (int i = list.names.size(); --i >= 0;)
        if (list.names[i].trim().isEmpty())
            list.names.remove(i);
    list.sort();
    return list;
}

juce::String PresetCategoryList::join() const
{
    return names.joinIntoString(",");
}

void PresetCategoryList::add(const juce::String& name)
{
    names.add(name);
    sort();
}

void PresetCategoryList::remove(const juce::String& name)
{
    names.removeString(name, true);
}

bool PresetCategoryList::rename(const juce::String& oldName, const juce::String& newName)
{
    if (oldName == newName)
        return true;

    // Both tests respect case, so "bass" can become "Bass" although contains() would call them
    // equal.
    if (names.contains(newName, false) || !names.contains(oldName, false))
        return false;

    names.set(names.indexOf(oldName, false), newName);
    sort();
    return true;
}

bool PresetCategoryList::contains(const juce::String& name) const
{
    return names.contains(name, true);
}

int comparePresetPaths(const juce::String& a, const juce::String& b)
{
    // "A/Zed" and "B/alpha" compare as "zed" and "alpha", giving 1; folders play no part.
    const auto nameA = a.fromLastOccurrenceOf("/", false, false).toLowerCase();
    const auto nameB = b.fromLastOccurrenceOf("/", false, false).toLowerCase();
    const auto order = nameA.compare(nameB);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
