#include "browsers/FoundPresetsList.h"

#include "browsers/ListWrapper.h"
#include "browsers/PresetManagerComponent.h"
#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"
#include "foundation/settings/Shortcuts.h"
#include "library/FindPresets.h"
#include "library/LibFolder.h"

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
    view->removeListener(this);
    presets.removeListener(this);
    pending.reset();
    view.reset();
}

std::unique_ptr<PresetView> FoundPresetsList::makeView(bool)
{
    // The grid shows the list until it has a view of its own.
    return makeListView(presets, manager.getFavourites(), shortcuts, manager, settings);
}

void FoundPresetsList::setListView(bool listView)
{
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
    applyPending();
}

void FoundPresetsList::applyPending()
{
    if (!pending.has_value())
        return;

    // Only the presets that arrived since the last look: a batch is appended, so the earlier ones were seen.
    if (pendingSearchedUpTo > presets.size())
        pendingSearchedUpTo = 0;

    for (int i = pendingSearchedUpTo; i < presets.size(); ++i)
    {
        if (presets.getPreset(i).path != *pending)
            continue;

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
}

void FoundPresetsList::addSelectedToFavourites()
{
    auto& favourites = manager.getFavourites();
    for (int i = 0; i < view->getNumSelected(); ++i)
    {
        const auto preset = view->getSelectedPreset(i);
        // add() looks for the path itself: a change of size tells whether it was missing.
        const int before = favourites.size();
        favourites.add(preset.path);
        if (favourites.size() != before)
            view->repaintPreset(preset);
    }
}

void FoundPresetsList::removeSelectedFromFavourites()
{
    auto& favourites = manager.getFavourites();
    for (int i = 0; i < view->getNumSelected(); ++i)
    {
        const auto preset = view->getSelectedPreset(i);
        const int before = favourites.size();
        favourites.remove(preset.path);
        if (favourites.size() != before)
            view->repaintPreset(preset);
    }
}

//==============================================================================
void FoundPresetsList::presetSelected(PresetView&, const PresetDescriptor& preset)
{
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

void FoundPresetsList::presetClicked(PresetView&, const PresetDescriptor& preset, const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;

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
        manager.setPresetName(preset.name);
        manager.postCommandMessage(PresetManagerComponent::acceptCommand);
    }
}

void FoundPresetsList::returnKeyPressed(PresetView& source)
{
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
    if (manager.getFavourites().contains(preset.path))
        menu.addItem(removeFromFavouritesItem, "Remove from Favourites");
    else
        menu.addItem(addToFavouritesItem, "Add to Favourites");

    if (!preset.inBank)
    {
        menu.addSeparator();
        keyboard::addMenuItem(menu, deleteItem, "Delete", shortcuts.getKeyDescription("edit--delete"), true, false);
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
