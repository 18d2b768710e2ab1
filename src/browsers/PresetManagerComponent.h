#pragma once

#include "foundation/files/URLs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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
class PresetManagerComponent : public juce::Component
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
                           juce::PropertySet* settings, int panelWidth, std::unique_ptr<CloseCallback> closeCallback,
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

private:
    Host& host;
    const int mode;
    juce::ListenerList<Listener> listeners;
};
