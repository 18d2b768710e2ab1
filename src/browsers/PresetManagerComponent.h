#pragma once

#include "foundation/files/URLs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class DocumentState;
class PresetService;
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
class RecentPresets;
}

/**
    The preset manager, shown over the whole editor window: in open mode it
    lists the library's presets and loads the chosen one, in save mode it
    saves the document under the name and folder the user gives.

    It reaches the editor only through Host, so that the window above it can
    show it without this library knowing the window. Message thread.
*/
class PresetManagerComponent : public juce::Component, private juce::TextEditor::Listener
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

    PresetManagerComponent(Host& host, int mode, DocumentState& document, PresetService& loader,
                           const filesystem::FileSystem& fileSystem, const juce::String& currentLocation,
                           juce::PropertySet* settings, int panelWidth,
                           std::unique_ptr<CloseCallback> closeCallback,
                           presetfinder::RecentPresets& recentPresets);
    ~PresetManagerComponent() override;

    int getMode() const noexcept { return mode; }
    /** The folder selected in the manager's tree (a tagged path such as "[User]/Drums"). */
    juce::String getSelectedFolder() const;
    /** Save mode: whether the user changed the author field, and its text. */
    bool hasAuthorChanged() const;
    juce::String getAuthor() const;
    /** The presets the manager lists, in the order shown. */
    URLs getListedPresets() const;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** Open mode: loads the selected preset and closes; save mode: saves under the name and folder given,
        closing only when the file was written. The accept button and Return. */
    void ok();
    /** Runs the close callback, then tells the listeners, once for the manager's life; either may destroy
        the manager. */
    void close(bool accepted);

    void paint(juce::Graphics&) override;
    void resized() override;
    /** Consumes every key, so none reaches the editor behind: Escape cancels, Return is ok(). */
    bool keyPressed(const juce::KeyPress&) override;
    /** acceptCommand runs ok(), cancelCommand close(false): clicks and double clicks post them, so that a
        manager destroyed by its closing is never inside one of its own widgets' handlers then. */
    void handleCommandMessage(int commandId) override;

    static constexpr int acceptCommand = 0;
    static constexpr int cancelCommand = 1;

private:
    class FolderList;
    class PresetList;

    void listFolders(const juce::String& startFolder);
    void folderSelected();
    void presetSelected(int row);
    void saveAs(const juce::String& location);
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;

    Host& host;
    const int mode;
    juce::ListenerList<Listener> listeners;

    DocumentState& document;
    PresetService& loader;
    const filesystem::FileSystem& fileSystem;
    std::unique_ptr<CloseCallback> closeCallback;
    bool closed = false;
    juce::String initialAuthor;

    juce::StringArray folders; // tagged paths, in tree order
    std::vector<int> folderDepths;
    juce::StringArray presetPaths, presetNames, presetAuthors; // of the selected folder, in listing order

    std::unique_ptr<FolderList> folderModel;
    std::unique_ptr<PresetList> presetModel;
    std::unique_ptr<juce::ListBox> folderList, presetList;
    juce::Label nameLabel{{}, "Name"}, authorLabel{{}, "Author"};
    juce::TextEditor nameField, authorField;
    juce::TextButton acceptButton, cancelButton{"Cancel"};
    const int panelWidth;

    JUCE_DECLARE_NON_COPYABLE(PresetManagerComponent)
};
