/*
 * Steps from the current preset path to the next or previous one, wrapping at both ends. Both
 * directions go through listFor, which reuses the cached list while it contains the current path
 * and otherwise builds a new one from the user folder or the factory bank. setList puts a
 * ready-made list into that cache, where it lasts under the same condition.
 */
#include "library/PresetNavigator.h"

#include "core/presets/FactoryPresets.h"
#include "foundation/files/Locations.h"
#include "foundation/files/URLs.h"
#include "foundation/settings/Settings.h"
#include "library/FolderPresets.h"

namespace presetfinder
{
namespace
{
bool isInUserLibrary(const juce::String& path)
{
    return filesystem::isUserPath(path) || filesystem::isUserBankPath(path) ||
           filesystem::isUserFxpPath(path) || filesystem::isUserFxbPath(path);
}

bool contains(const URLs& list, const juce::String& path)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.get(i).equalsIgnoreCase(path))
            return true;

    return false;
}

void addOnce(juce::StringArray& list, const juce::String& path)
{
    // The true ignores case, as the searches below do, so paths that differ only in case count as
    // one.
    list.addIfNotAlreadyThere(path, true);
}
} // namespace

std::optional<juce::StringArray> createPresetList(const juce::String& path,
                                                  const filesystem::FileSystem& fileSystem,
                                                  FactoryPresets& factoryPresets, const URLs* deleted)
{
    juce::StringArray list;

    if (isInUserLibrary(path))
    {
        std::vector<PresetEntry> entries;
        addFolderPresets(filesystem::getContainingFolder(path), fileSystem, entries);

        for (auto& entry : entries)
            addOnce(list, entry.path);

        return list;
    }

    auto* bank = factoryPresets.getRoot();

    // No bank answers nullopt, whereas a bank with all presets deleted answers an empty list; next
    // and previous return an empty path for both.
    if (bank == nullptr)
        return std::nullopt;

    int number = 0;

    for (auto* child : bank->getChildIterator())
    {
        juce::ignoreUnused(child);
        // Counted before deleted presets are left out, so the numbers stay with their presets: of
        // four presets with "[Fact]/2" deleted, 1, 3 and 4 remain.
        const auto factoryPath = "[Fact]/" + juce::String(++number);

        if (deleted == nullptr || !contains(*deleted, factoryPath))
            addOnce(list, factoryPath);
    }

    return list;
}

PresetNavigator::PresetNavigator(const filesystem::FileSystem& f, FactoryPresets& p,
                                 const juce::PropertySet* s)
    : fileSystem(f), factoryPresets(p), settings(s)
{
}

void PresetNavigator::setList(const URLs& list)
{
    juce::StringArray copy;

    for (int i = 0; i < list.size(); ++i)
        addOnce(copy, list.get(i));

    cached = copy;
}

juce::String PresetNavigator::next(const juce::String& currentPath)
{
    auto* list = listFor(currentPath);

    if (list == nullptr || list->isEmpty())
        return {};

    const auto index = list->indexOf(currentPath, true);
    // In a list of three, index 2 gives (2 + 1) % 3 = 0, the first entry. A path that is not
    // listed starts at the first too.
    return index < 0 ? (*list)[0] : (*list)[(index + 1) % list->size()];
}

juce::String PresetNavigator::previous(const juce::String& currentPath)
{
    auto* list = listFor(currentPath);

    if (list == nullptr || list->isEmpty())
        return {};

    const auto index = list->indexOf(currentPath, true);
    // Index 0 and the -1 of an unlisted path both lead to the last entry.
    return index <= 0 ? (*list)[list->size() - 1] : (*list)[index - 1];
}

// The returned pointer refers to cached, so it holds only until the next call of listFor or
// setList.
const juce::StringArray* PresetNavigator::listFor(const juce::String& currentPath)
{
    if (!cached.has_value() || !cached->contains(currentPath, true))
    {
        // Read afresh each time: the preset manager changes the list while the editor runs.
        const auto deleted = settings::getDeletedFactoryPresets(settings);
        cached = createPresetList(currentPath, fileSystem, factoryPresets,
                                  settings != nullptr ? &deleted : nullptr);
    }

    return cached.has_value() ? &*cached : nullptr;
}

} // namespace presetfinder
