#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/browsers/PresetView.h"

#include <memory>
#include <optional>

class PresetManagerComponent;
namespace keyboard
{
class Shortcuts;
}
namespace presetfinder
{
class Presets;
}

/**
    The preset manager's results pane: one view (list or grid) of the found
    presets, and what the view's gestures mean in the manager's mode. In open
    mode a selection shows the preset's details and a double click or Return
    loads it; in save mode a selection gives the name field the preset's name
    and a double click or Return saves. A right click offers the favourites,
    deleting and revealing the file. A path given to selectWhenFound is
    selected as soon as a batch of results brings it. Message thread (and the
    finder's thread while it holds the message-manager lock).
*/
class FoundPresetsList : public juce::Component, private PresetView::Listener, private Broadcaster::Listener
{
public:
    using PresetDescriptor = presetfinder::PresetEntry;

    /** The context menu's result numbers. */
    enum MenuItem
    {
        deleteItem = 2,
        addToFavouritesItem = 3,
        removeFromFavouritesItem = 4,
        showDirectoryItem = 5
    };

    FoundPresetsList(presetfinder::Presets& presets, PresetManagerComponent& manager,
                     juce::PropertySet* settings, keyboard::Shortcuts& shortcuts, bool listView);
    ~FoundPresetsList() override;

    /** Replaces the view by a new one of that kind, keeping the selected presets. */
    void setListView(bool listView);
    PresetView& getView() noexcept { return *view; }

    /** Selects the preset with that path once it is found; "" drops a pending one. */
    void selectWhenFound(const juce::String& path);
    bool hasPendingSelection() const noexcept { return pending.has_value(); }

    /** Empties the view's selection and, in open mode, the details pane. */
    void deselectAll();
    void addSelectedToFavourites();
    void removeSelectedFromFavourites();
    /** Asks whether to delete the selected presets (what is deleted is fixed now), then deletePresets. */
    void deleteSelected();
    void confirmDelete(std::vector<PresetDescriptor> presetsToDelete);
    /**
        Hides factory presets from then on ("DeletedFactoryPresets"), moves user files to the trash and leaves
        bank entries alone; the deleted presets leave the list and the favourites, nothing stays selected,
        and the files the trash refused are named in one warning.
    */
    void deletePresets(std::vector<PresetDescriptor> presetsToDelete);

    /** The context menu for a preset: favourites, "Delete" unless it is a bank entry, "Show Directory" for a
        user preset file. */
    juce::PopupMenu makeMenu(const presetfinder::PresetEntry& preset) const;
    void menuItemChosen(int result, const presetfinder::PresetEntry& preset);

    void resized() override;

private:
    std::unique_ptr<PresetView> makeView(bool listView);
    void applyPending();

    void presetSelected(PresetView&, const PresetDescriptor&) override;
    void presetClicked(PresetView&, const PresetDescriptor&, const juce::MouseEvent&) override;
    void presetDoubleClicked(PresetView&, const PresetDescriptor&, const juce::MouseEvent&) override;
    void returnKeyPressed(PresetView&) override;
    void deleteKeyPressed(PresetView&) override;
    void broadcasterChanged(Broadcaster&) override;

    keyboard::Shortcuts& shortcuts;
    presetfinder::Presets& presets;
    PresetManagerComponent& manager;
    juce::PropertySet* settings;
    std::unique_ptr<PresetView> view;
    std::optional<juce::String> pending;
    /** The found presets already looked through for the pending path. */
    int pendingSearchedUpTo = 0;

    JUCE_DECLARE_NON_COPYABLE(FoundPresetsList)
};
