/*
 * Sits between the found presets, the view that shows them and the preset manager. The view
 * reports gestures through the PresetView listener methods, which act on the manager according to
 * its mode; batches of results arrive through broadcasterChanged and may complete a pending
 * selection. Presets are tracked by path, because positions shift as results arrive or are
 * removed. Deleting runs in stages: the selection is copied, the question is asked, and
 * deletePresets does the work when the answer comes back.
 */
#include "ui/browsers/FoundPresetsList.h"

#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/Shortcuts.h"
#include "library/FindPresets.h"
#include "library/LibFolder.h"
#include "ui/browsers/ListWrapper.h"
#include "ui/browsers/PresetManagerComponent.h"
#include "ui/browsers/TiledListWrapper.h"
#include "widgets/popup/ShowAlertMessage.h"

#include <algorithm>

namespace
{
constexpr int questionIcon = 1;
constexpr int warningIcon = 2;

/** The answer to the delete question, with the presets that were selected when it was asked. */
class DeletePresetCallback : public PopupAlertDialogCallback
{
public:
    DeletePresetCallback(FoundPresetsList& l, std::vector<presetfinder::PresetEntry> p)
        : list(&l), presets(std::move(p))
    {
    }

    void callback(int result) override
    {
        // Result 1 is the yes; with another answer nothing is deleted. The dialog can outlive the
        // list, in which case the pointer has become null and the answer is dropped.
        if (result == 1 && list != nullptr)
            list->deletePresets(std::move(presets));
    }

private:
    juce::Component::SafePointer<FoundPresetsList> list;
    std::vector<presetfinder::PresetEntry> presets;
};

// Returns the first position with that path, or -1 when the list doesn't hold it. The search is
// linear and its result holds only until the list changes.
int findPosition(const presetfinder::Presets& presets, const juce::String& path)
{
    for (int i = 0; i < presets.size(); ++i)
        if (presets.getPreset(i).path == path)
            return i;
    return -1;
}
} // namespace

FoundPresetsList::FoundPresetsList(presetfinder::Presets& p, PresetManagerComponent& m, juce::PropertySet* s,
                                   keyboard::Shortcuts& keys, bool listView)
    : shortcuts(keys), presets(p), manager(m), settings(s)
{
    view = makeView(listView);
    addAndMakeVisible(*view);
    view->addListener(this);
    // After the view (which registers with the found presets as it is made): a batch reaches the view first.
    presets.addListener(this);
}

FoundPresetsList::~FoundPresetsList()
{
    // Both registrations end while the view still exists, so no callback can reach this list while
    // its view is being taken down.
    view->removeListener(this);
    presets.removeListener(this);
    pending.reset();
    view.reset();
}

// The list view also gets the settings, where it keeps its column layout; the grid view is made
// without them.
std::unique_ptr<PresetView> FoundPresetsList::makeView(bool listView)
{
    if (listView)
        return makeListView(presets, manager.getFavourites(), shortcuts, manager, settings);
    return makeGridView(presets, manager.getFavourites(), shortcuts, manager);
}

void FoundPresetsList::setListView(bool listView)
{
    // The selection is saved as paths, since the new view may place the same presets at other
    // indices. This has to happen before the old view is replaced.
    std::vector<juce::String> selected;
    if (view != nullptr)
    {
        view->removeListener(this);
        for (int i = 0; i < view->getNumSelected(); ++i)
            selected.push_back(view->getSelectedPreset(i).path);
    }

    // The found presets' listeners keep their order: the new view comes after this list, so it leaves and
    // joins again behind the view.
    presets.removeListener(this);
    // The new view is complete before the assignment destroys the old one, so for a moment both
    // exist.
    auto newView = makeView(listView);
    view = std::move(newView);
    presets.addListener(this);

    view->addListener(this);
    addAndMakeVisible(*view);
    resized();
    view->selectPresets(selected);
}

void FoundPresetsList::resized()
{
    if (view != nullptr)
        view->setBounds(getLocalBounds());
}

//==============================================================================
void FoundPresetsList::selectWhenFound(const juce::String& path)
{
    // No preset has the empty path: it only drops a pending selection.
    pending.reset();
    if (path.isEmpty())
        return;
    pending = path;
    pendingSearchedUpTo = 0;
    // The preset may be in the list already, so the search runs at once instead of waiting for the
    // next batch.
    applyPending();
}

void FoundPresetsList::applyPending()
{
    if (!pending.has_value())
        return;

    // Only the presets that arrived since the last look: a batch is appended, so the earlier ones were seen.
    if (pendingSearchedUpTo > presets.size())
        pendingSearchedUpTo = 0;

    // With 200 presets already searched and a batch of 50 appended, this looks at positions 200 to
    // 249. If none matches, the mark moves up to 250 and the path stays pending.
    for (int i = pendingSearchedUpTo; i < presets.size(); ++i)
    {
        if (presets.getPreset(i).path != *pending)
            continue;

        // The path is copied because the reset destroys the pending string. Clearing it before the
        // view is touched means that nothing called from there finds the selection still waiting.
        const auto path = *pending;
        pending.reset();
        view->selectPresets({path});
        view->scrollToPreset(i);
        // Selected, so shown: OK then opens it, as it opens any preset the list shows selected.
        if (manager.getMode() == PresetManagerComponent::openMode)
            manager.showPresetDetails(presets.getPreset(i));
        return;
    }
    pendingSearchedUpTo = presets.size();
}

void FoundPresetsList::broadcasterChanged(Broadcaster& source)
{
    if (&source == &presets && pending.has_value())
        applyPending();
}

void FoundPresetsList::deselectAll()
{
    view->deselectAll();
    // Nothing selected, nothing shown: OK would otherwise open a preset that may have just left its folder.
    manager.clearPresetDetails();
}

void FoundPresetsList::addSelectedToFavourites()
{
    juce::StringArray selected;
    for (int i = 0; i < view->getNumSelected(); ++i)
        selected.add(view->getSelectedPreset(i).path);

    // All at once: one by one, each would be compared with every favourite before it.
    if (manager.getFavourites().addAll(selected) > 0)
        view->repaint();
}

void FoundPresetsList::removeSelectedFromFavourites()
{
    auto& favourites = manager.getFavourites();
    for (int i = 0; i < view->getNumSelected(); ++i)
    {
        const auto preset = view->getSelectedPreset(i);
        // The size tells whether the path was a favourite at all; presets that weren't need no
        // repaint.
        const int before = favourites.size();
        favourites.remove(preset.path);
        if (favourites.size() != before)
            view->repaintPreset(preset);
    }
}

void FoundPresetsList::deleteSelected()
{
    // Copies are taken now because the found presets and the selection can change while the
    // question is open.
    std::vector<PresetDescriptor> selected;
    for (int i = 0; i < view->getNumSelected(); ++i)
        selected.push_back(view->getSelectedPreset(i));
    confirmDelete(std::move(selected));
}

void FoundPresetsList::confirmDelete(std::vector<PresetDescriptor> presetsToDelete)
{
    if (presetsToDelete.empty())
        return;

    // The wording is chosen before the vector is moved into the callback below, which leaves it
    // without its contents.
    const auto question = presetsToDelete.size() == 1
                              ? "Are you sure you want to remove the selected preset?"
                              : "Are you sure you want to remove the selected presets?";
    showYesNoAlert(questionIcon, question, new DeletePresetCallback(*this, std::move(presetsToDelete)), this);
}

void FoundPresetsList::deletePresets(std::vector<PresetDescriptor> presetsToDelete)
{
    std::vector<std::pair<int, PresetDescriptor>> ordered;
    // The position is worked out from the path before emplace_back moves the preset, so the path
    // is still intact. Presets no longer in the list get -1: they sort first and are still
    // processed, but have nothing to remove from the list.
    for (auto& preset : presetsToDelete)
        ordered.emplace_back(findPosition(presets, preset.path), std::move(preset));
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    auto deletedFactory = settings::getDeletedFactoryPresets(settings);
    auto& favourites = manager.getFavourites();
    juce::StringArray failedPaths;
    juce::String failedFiles;

    for (const auto& [position, preset] : ordered)
    {
        juce::ignoreUnused(position);
        if (preset.inBank)
            continue;

        // A factory preset's file is not touched. Its path joins the set of hidden presets, which
        // is written back once after the loops.
        if (filesystem::isFactoryPath(preset.path))
        {
            deletedFactory.add(preset.path);
            favourites.remove(preset.path);
            continue;
        }

        // A single-program FXB file is addressed as its first entry.
        auto location = preset.path;
        // "Lead.fxb/0" becomes "Lead.fxb", the path of the file itself. Entries inside a bank were
        // skipped above, so this can't send a whole bank to the trash for one of its programs.
        if (location.endsWithIgnoreCase("/0"))
            location = location.dropLastCharacters(2);

        const auto resolved = manager.getFileSystem().resolve(location);
        const juce::File file(resolved);
        // A path that resolves to nothing, or a file that has already gone, doesn't count as a
        // failure: it is left out of the warning, and its entry still leaves the list below.
        if (resolved.isEmpty() || !file.existsAsFile())
            continue;

        if (file.moveToTrash())
        {
            favourites.remove(preset.path);
        }
        else
        {
            failedPaths.add(preset.path);
            // Named as it is on disk: presets are ".xml", ".fxp" and ".fxb" files.
            failedFiles << file.getFileName() << "\n";
        }
    }

    // Removal goes from the back of the list to the front: presets found at 2 and 7 go as 7, then
    // 2. Each position is looked up again, so an entry that has gone meanwhile is skipped. Bank
    // entries and files the trash refused stay listed.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
    {
        const auto& preset = it->second;
        if (preset.inBank || failedPaths.contains(preset.path))
            continue;
        if (const int position = findPosition(presets, preset.path); position >= 0)
            presets.remove(position);
    }

    // The selection is emptied before the broadcast, so the listeners refresh with no selected row
    // that could now stand for a different preset.
    deselectAll();
    presets.broadcast();
    settings::setDeletedFactoryPresets(settings, deletedFactory);

    if (failedFiles.isNotEmpty())
        showAlertMessage(warningIcon, "The following files could not be deleted:\n" + failedFiles, nullptr,
                         this);
}

//==============================================================================
void FoundPresetsList::presetSelected(PresetView&, const PresetDescriptor& preset)
{
    // In save mode the details pane is left alone and just the name field changes.
    if (manager.getMode() == PresetManagerComponent::openMode)
    {
        // The user's choice wins over a selection still waiting for its preset.
        pending.reset();
        manager.showPresetDetails(preset);
    }
    else
    {
        manager.setPresetName(preset.name);
    }
}

void FoundPresetsList::presetClicked(PresetView&, const PresetDescriptor& preset,
                                     const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;

    // The menu answers later, when this list may be gone and the reference to the preset may no
    // longer hold. Hence the safe pointer, and the preset captured by value.
    juce::Component::SafePointer<FoundPresetsList> self(this);
    makeMenu(preset).showMenuAsync(juce::PopupMenu::Options().withMousePosition(),
                                   [self, preset](int result)
                                   {
                                       if (self != nullptr)
                                           self->menuItemChosen(result, preset);
                                   });
}

void FoundPresetsList::presetDoubleClicked(PresetView&, const PresetDescriptor& preset,
                                           const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown())
        return;

    // Both go through the manager's message loop: a load or a save may take the manager (and this view)
    // away, and the view is still inside its own mouse handling now.
    if (manager.getMode() == PresetManagerComponent::openMode)
    {
        manager.postLoad(preset.path);
    }
    else
    {
        // The name is set before the accept command is posted, so the command finds the clicked
        // preset's name in the field.
        manager.setPresetName(preset.name);
        manager.postCommandMessage(PresetManagerComponent::acceptCommand);
    }
}

void FoundPresetsList::returnKeyPressed(PresetView& source)
{
    // Opening needs a selection and takes the first selected preset; without one Return does
    // nothing. Saving needs none, since it goes by the name field, which may hold a name typed by
    // the user.
    if (manager.getMode() == PresetManagerComponent::openMode)
    {
        if (source.getNumSelected() > 0)
            manager.postLoad(source.getSelectedPreset(0).path);
    }
    else
    {
        manager.postCommandMessage(PresetManagerComponent::acceptCommand);
    }
}

void FoundPresetsList::deleteKeyPressed(PresetView&)
{
    deleteSelected();
}

//==============================================================================
juce::PopupMenu FoundPresetsList::makeMenu(const PresetDescriptor& preset) const
{
    juce::PopupMenu menu;
    // The clicked preset alone decides which of the two favourites items is offered, although the
    // chosen one is applied to the whole selection.
    if (manager.getFavourites().contains(preset.path))
        menu.addItem(removeFromFavouritesItem, "Remove from Favourites");
    else
        menu.addItem(addToFavouritesItem, "Add to Favourites");

    // Bank entries get no "Delete", in line with deletePresets, which skips them.
    if (!preset.inBank)
    {
        menu.addSeparator();
        keyboard::addMenuItem(menu, deleteItem, "Delete", shortcuts.getKeyDescription("edit--delete"), true,
                              false);
    }

    if (filesystem::isUserPath(preset.path))
    {
        menu.addSeparator();
        menu.addItem(showDirectoryItem, filesystem::showDirectoryLabel());
    }
    return menu;
}

void FoundPresetsList::menuItemChosen(int result, const PresetDescriptor& preset)
{
    // Deleting and the favourites items work on the view's current selection; the clicked preset
    // matters only for showing its directory. A dismissed menu gives 0, which ends in the default
    // case.
    switch (result)
    {
    case deleteItem:
        deleteSelected();
        break;
    case addToFavouritesItem:
        addSelectedToFavourites();
        break;
    case removeFromFavouritesItem:
        removeSelectedFromFavourites();
        break;
    case showDirectoryItem:
        if (filesystem::isUserPath(preset.path))
        {
            // The file is checked again here because it can vanish while the menu is open.
            const auto resolved = manager.getFileSystem().resolve(preset.path);
            const juce::File file(resolved);
            if (resolved.isNotEmpty() && file.existsAsFile())
                library::revealInFileManager(file);
        }
        break;
    default:
        break;
    }
}
