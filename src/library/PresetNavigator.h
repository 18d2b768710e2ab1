#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class FactoryPresets;
class URLs;

namespace filesystem
{
class FileSystem;
}

namespace presetfinder
{

/**
    The neighbours of a preset that "next" and "previous" step through: for a
    user preset ("[User]", "[UsBk]", "[UsFp]", "[UsFb]") every preset of its
    folder in listing order; for any other path the factory bank's children as
    "[Fact]/N" (N counting every child from 1), leaving out those in
    `deleted` when given. None when there is no factory bank. Duplicates
    (letter case ignored) are listed once.
*/
std::optional<juce::StringArray> createPresetList(const juce::String& path,
                                                  const filesystem::FileSystem& fileSystem,
                                                  FactoryPresets& factoryPresets, const URLs* deleted);

/**
    Steps from the current preset to the next or previous one, wrapping at the
    ends. Walks the list the user last loaded from (setList) while it holds
    the current preset; otherwise the current preset's neighbours, listed
    afresh and kept for the next step.

    Owned by the processor core; borrows the library and the factory presets.
    Message thread only; listing reads the folder synchronously.
*/
class PresetNavigator
{
public:
    /** Factory presets named in the settings' "DeletedFactoryPresets" are stepped over; settings may be null.
     */
    PresetNavigator(const filesystem::FileSystem& fileSystem, FactoryPresets& factoryPresets,
                    const juce::PropertySet* settings = nullptr);

    /** The list to walk from now on (a copy). */
    void setList(const URLs& list);

    /** The path to load; "" when there is none. A path outside the list gives its first entry. */
    juce::String next(const juce::String& currentPath);
    /** The path to load; "" when there is none. A path outside the list gives its last entry. */
    juce::String previous(const juce::String& currentPath);

private:
    const juce::StringArray* listFor(const juce::String& currentPath);

    const filesystem::FileSystem& fileSystem;
    FactoryPresets& factoryPresets;
    const juce::PropertySet* settings;
    std::optional<juce::StringArray> cached;

    JUCE_DECLARE_NON_COPYABLE(PresetNavigator)
};

} // namespace presetfinder
