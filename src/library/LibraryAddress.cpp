/*
 * Turns a library item into a text address and back, finds an item by key press and puts an item
 * into the patch. makeUrl climbs from the item to the root, and findFragment walks down again by
 * the same names, so escaping and unescaping must stay a matching pair. In instantiateFragment a
 * runtime_error thrown by an item's create becomes a message and an empty result.
 */
#include "library/LibraryAddress.h"

#include "foundation/settings/Shortcuts.h"
#include "library/Library.h"

#include <stdexcept>

namespace library
{
namespace
{
const juce::String scheme = "lib://";
// makeUrl writes the root folder's actual name, so its addresses resolve only while that name is
// Library.
const juce::String rootPrefix = "lib://Library/";

juce::String escape(const juce::String& name)
{
    // A slash inside a name is escaped too: "a/b" becomes "a%2Fb" and does not split into two
    // levels.
    return juce::URL::addEscapeChars(name, false, true);
}
} // namespace

juce::String makeUrl(Library&, const LibFragment& fragment)
{
    juce::StringArray names(escape(fragment.getName()));

    for (auto* folder = fragment.getParent(); folder != nullptr; folder = folder->getParent())
        names.insert(0, escape(folder->getName()));

    return scheme + names.joinIntoString("/");
}

LibFragment* findFragment(Library& library, const juce::String& url)
{
    if (!url.startsWith(rootPrefix))
        return nullptr;

    const auto parts = juce::StringArray::fromTokens(url.substring(rootPrefix.length()), "/", {});
    if (parts.isEmpty())
        return nullptr;

    LibFolder* folder = &library;

    // The last part names the item, so only the parts before it are folders: "Built-in/Maths/add"
    // descends twice. A name that is not found leaves folder null, which ends the loop.
    for (int i = 0; i < parts.size() - 1 && folder != nullptr; ++i)
    {
        const auto name = juce::URL::removeEscapeChars(parts[i]);
        LibFolder* next = nullptr;

        for (int f = 0; f < folder->getNumFolders() && next == nullptr; ++f)
            if (folder->getFolder(f)->getName() == name)
                next = folder->getFolder(f);

        folder = next;
    }

    if (folder == nullptr)
        return nullptr;

    const auto name = juce::URL::removeEscapeChars(parts[parts.size() - 1]);

    for (int i = 0; i < folder->getNumFragments(); ++i)
        if (folder->getFragment(i)->getName() == name)
            return folder->getFragment(i);

    return nullptr;
}

LibFragment* findFragmentForKey(keyboard::Shortcuts& shortcuts, const juce::KeyPress& key, LibFolder& folder)
{
    for (int i = 0; i < folder.getNumFragments(); ++i)
    {
        auto* fragment = folder.getFragment(i);
        // Asking hasCommand first keeps items without an add command away from the shortcut
        // lookup.
        if (fragment->hasCommand() && shortcuts.matches(fragment->getCommandId(), key))
            return fragment;
    }

    for (int i = 0; i < folder.getNumFolders(); ++i)
        if (auto* found = findFragmentForKey(shortcuts, key, *folder.getFolder(i)))
            return found;

    return nullptr;
}

module::InsertResult instantiateFragment(const LibFragment* fragment, const module::Placement& placement,
                                         Patch& patch, arrange::Lanes& lanes, pattern::Playlist& playlist,
                                         int parentId, ActionHandler& actions, OperatorSelection& selection,
                                         SelectedCables& cables, const module::FailureAlert& alert)
{
    if (fragment == nullptr || !fragment->canCreateIn(parentId))
        return {};

    try
    {
        return fragment->create(placement, patch, lanes, playlist, parentId, actions, selection, cables);
    }
    catch (const std::runtime_error& e)
    {
        if (alert != nullptr)
            alert(e.what());
        else
            module::showFailureAlert(e.what());
        return {};
    }
}

} // namespace library
