#pragma once

#include "foundation/files/URLs.h"
#include "foundation/notification/Broadcaster.h"
#include "widgets/controls/SearchComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DocumentState;
class FactoryPresets;
class FoundPresetsList;
class PresetReader;
class PresetService;
class PresetTreeView;
namespace components
{
class Block;
}
namespace filesystem
{
class FileSystem;
}
namespace keyboard
{
class Shortcuts;
}
namespace presetfinder
{
class FindPresets;
class Presets;
class RecentPresets;
struct PresetEntry;
} // namespace presetfinder

/** Told once that a save the manager performed has succeeded; the manager owns it. */
class PresetSavedCallback
{
public:
    virtual ~PresetSavedCallback() = default;
    virtual void presetSaved() = 0;
};

/**
    The preset manager, shown over the whole editor window. In open mode the
    user picks a preset from the library's tree and the found presets and OK
    loads it; in save mode the user picks a user folder and edits the name,
    author, notes and tags, and OK saves the document there.

    It owns the search (a finder thread filling the found presets), the
    details pane and, through it, the tree and the found-presets list. It
    reaches the editor only through Host, so that the window above it can show
    it without this library knowing the window. Built anew for each use and
    never reused. Message thread.
*/
class PresetManagerComponent : public juce::Component,
                               private juce::Button::Listener,
                               private SearchComponent::Listener
{
public:
    static constexpr int openMode = 0;
    static constexpr int saveMode = 1;

    /** What the manager needs of the editor window that shows it. */
    class Host
    {
    public:
        virtual ~Host() = default;
        virtual keyboard::Shortcuts& getShortcuts() = 0;
        /** The component alerts and pop-ups of the manager belong to. */
        virtual juce::Component& getMainComponent() = 0;
        /** Loads the preset as the window loads any (asking about unsaved changes where it does). */
        virtual void requestLoadPreset(const juce::String& path, bool addToRecent) = 0;
        /** Puts the path first in the recent presets. */
        virtual void addRecentPreset(const juce::String& path) = 0;
        /** The scale the name dialogs are shown at. */
        virtual double getUiScale() const { return 1.0; }
    };

    /** Runs once when the manager closes; the manager owns it. */
    class CloseCallback
    {
    public:
        virtual ~CloseCallback() = default;
        virtual void closed(bool accepted) = 0;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Once, when the manager closes; accepted when a preset was loaded or saved. */
        virtual void presetManagerClosed(PresetManagerComponent& manager, bool accepted) = 0;
    };

    /** The found presets' view (0 grid, 1 list), kept in "PresetBrowserMode" across openings. */
    class UiState : public Broadcaster
    {
    public:
        static constexpr int gridView = 0;
        static constexpr int listView = 1;

        /** Reads "PresetBrowserMode" (0 without settings); settings may be null. */
        explicit UiState(juce::PropertySet* settings);
        /** Writes "PresetBrowserMode" when there are settings. */
        ~UiState() override;

        int getViewMode() const noexcept { return viewMode; }
        /** Broadcasts only when the mode changes; values other than 0 and 1 are taken as 1. */
        void setViewMode(int mode);

    private:
        juce::PropertySet* settings;
        int viewMode = gridView;
    };

    class Contents;

    /** Nothing is owned but the close callback; settings may be null. currentLocation is the tagged location
        of the current preset ("" for one never saved); detailsWidth the width of the details pane. */
    PresetManagerComponent(Host& host, int mode, DocumentState& document, PresetReader& presetStore,
                           PresetService& loader, FactoryPresets& factoryPresets,
                           const filesystem::FileSystem& fileSystem, const juce::String& currentLocation,
                           juce::PropertySet* settings, int detailsWidth,
                           std::unique_ptr<CloseCallback> closeCallback,
                           presetfinder::RecentPresets& recentPresets);
    /** Closes unaccepted when not closed yet, writes "Favourites" and stops the search, waiting for it. */
    ~PresetManagerComponent() override;

    int getMode() const noexcept { return mode; }
    /** The tagged path of the tree's selected item, or "". */
    juce::String getSelectedFolder() const;
    /** Save mode: whether the user typed into the author field, and its text. */
    bool isAuthorEdited() const;
    juce::String getAuthorText() const;
    /** The found presets' paths in the order they were found, each once. */
    URLs getFoundPresetPaths() const;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** Open mode: loads the shown preset and closes; save mode: savePreset, closing once the file is written.
        The OK button, Return and command 0. */
    void ok();
    /** Runs the close callback, then tells the listeners; once for the manager's life. Either may destroy the
        manager. */
    void close(bool accepted);
    /**
        The save flow: checks the name, asks before replacing a file, then saves. The callback hears of a
        successful save only; a refused, declined or failed save leaves the manager open and the document's
        name and location as they were.
    */
    void savePreset(std::unique_ptr<PresetSavedCallback> callback);
    /** Closes accepted, then asks the editor to load the path; the manager may be gone when this returns.
        The path is taken by value: closing may destroy the manager, and with it the path postLoad kept. */
    void loadAndClose(juce::String path);
    /** loadAndClose from the message loop, so that the caller's own handling is over before the manager may
        go; the found presets' views load through it. */
    void postLoad(const juce::String& path);
    /** Searches factory, bank and library for presets holding every word of the text. */
    void startSearch(const juce::String& text);
    void markPresetLoaded() noexcept { loadRequested = true; }
    void updateOkButton();

    /** The details pane. */
    void setPresetName(const juce::String& name);
    void showPresetDetails(const presetfinder::PresetEntry& preset);
    void clearPresetDetails();
    void showDocumentDetails();

    /** Empties "DeletedFactoryPresets". */
    void restoreDeletedFactoryPresets();

    Host& getEditor() noexcept { return host; }
    juce::PropertySet* getSettings() const noexcept { return settings; }
    const filesystem::FileSystem& getFileSystem() const noexcept { return fileSystem; }
    URLs& getFavourites() noexcept { return favourites; }
    PresetReader& getPresetStore() noexcept { return presetStore; }
    presetfinder::Presets& getFoundPresets() noexcept { return *presets; }
    presetfinder::FindPresets& getFinder() noexcept { return *finder; }
    presetfinder::RecentPresets& getRecentPresets() noexcept { return recentPresets; }
    FoundPresetsList& getFoundPresetsList();
    PresetTreeView& getTree();
    UiState& getUiState() noexcept { return *uiState; }

    void paint(juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    /** Consumes every key, so none reaches the editor behind: Escape cancels, Return is ok(), the view keys
        switch between grid and list. */
    bool keyPressed(const juce::KeyPress&) override;
    /** acceptCommand runs ok(), cancelCommand close(false); the details rows post them, so that a manager
        destroyed by its closing is never inside one of its own widgets' handlers then. */
    void handleCommandMessage(int commandId) override;

    static constexpr int acceptCommand = 0;
    static constexpr int cancelCommand = 1;
    /** Loads the path postLoad was given. */
    static constexpr int loadCommand = 2;
    static constexpr int bottomBarHeight = 36;

private:
    class ConfirmPresetOverwriteCallback;

    void buttonClicked(juce::Button*) override;
    void searchReturnKeyPressed(SearchComponent*) override;
    void searchEscapeKeyPressed(SearchComponent*) override;
    void searchButtonClicked(SearchComponent*) override;

    juce::String chooseStartFolder(const juce::String& currentLocation) const;
    std::unique_ptr<juce::PropertySet> makeSaveProperties(const juce::String& folder) const;
    void performSave(const juce::PropertySet& properties, std::unique_ptr<PresetSavedCallback> callback);

    juce::ListenerList<Listener> listeners;
    std::unique_ptr<UiState> uiState;
    Host& host;
    const int mode;
    std::unique_ptr<presetfinder::Presets> presets;
    std::unique_ptr<presetfinder::FindPresets> finder;
    DocumentState& document;
    PresetReader& presetStore;
    PresetService& loader;
    const filesystem::FileSystem& fileSystem;
    FactoryPresets& factoryPresets;
    presetfinder::RecentPresets& recentPresets;
    juce::PropertySet* settings;
    const juce::String currentLocation;
    URLs favourites;
    bool closed = false;
    bool loadRequested = false;
    std::unique_ptr<CloseCallback> closeCallback;
    std::unique_ptr<presetfinder::PresetEntry> shownPreset;
    juce::String pathToLoad;

    std::unique_ptr<components::Block> bottomBar;
    std::unique_ptr<Contents> contents;
    std::unique_ptr<juce::TextButton> okButton, cancelButton;
    std::unique_ptr<SearchComponent> searchField;

    JUCE_DECLARE_NON_COPYABLE(PresetManagerComponent)
};

/** Closes the manager accepted once its save succeeded. */
class PresetSavedCallbackImpl : public PresetSavedCallback
{
public:
    explicit PresetSavedCallbackImpl(PresetManagerComponent& m) : manager(&m) {}
    void presetSaved() override
    {
        if (manager != nullptr)
            manager->close(true);
    }

private:
    juce::Component::SafePointer<PresetManagerComponent> manager;
};
