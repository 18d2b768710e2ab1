#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ActionHandler;

namespace pattern
{
class Playlist;
}

namespace keyboard
{
class Shortcuts;
}
namespace logging
{
class InstanceLog;
}

/**
    What sheets and dialogs use of the editor window they are shown in: the
    action handler through which every edit is performed and recorded, the
    main component inside which pop-ups such as colour pickers open, the key
    bindings, the UI scale that modal dialogs are shown at, the full-window
    view that a dialog such as the script editor puts in place of the main
    content until it is closed, the one hover box the window shows at a time,
    and the playlist whose scenes have sheets.

    Declared here, below the editor, so that sheets of lower libraries can be
    built; the editor window (EditorBaseImpl) implements it and adds what only
    pages above it use. Message thread.
*/
class EditorBase
{
public:
    virtual ~EditorBase() = default;

    virtual ActionHandler& getActionHandler() = 0;
    /** The parent of every page, and the anchor of call-outs, hover boxes and dialogs. */
    virtual juce::Component& getMainComponent() = 0;
    virtual keyboard::Shortcuts& getShortcuts() = 0;

    /** The scale every modal dialog of the window is shown at, 0.5 to 4. */
    virtual double getUiScale() const { return 1.0; }
    /** The program's settings; null when there is no settings file. */
    virtual juce::PropertySet* getSettings() { return nullptr; }
    /** The processor instance's log; null when there is none. */
    virtual logging::InstanceLog* getInstanceLog() { return nullptr; }

    /** Closes every modal component of the editor. */
    virtual void cancelAllModalComponents() = 0;

    /** Puts the main component back, dropping the full-window view (and the editor's pointer to it) if one is
        shown. The processor core calls it before it loads a preset and before undo and redo.
    */
    virtual void showMainContent() = 0;

    /** Shows `view` in place of the main component, sized to the content, with the keyboard focus when it is
        showing. The editor keeps the pointer until the main content comes back.
    */
    virtual void showFullWindowView(std::shared_ptr<juce::Component> view) = 0;

    /** Closes the hover box this editor still shows, then shows `content` (owned from now on) in a new one
        inside the main component at `target` (main-component coordinates). A non-zero `flags` lets a click
        outside the box dismiss it.
    */
    virtual void showHoverBox(juce::Component* content, juce::Rectangle<int> target, int flags);
    /** Deletes the hover box this editor shows, if it still exists. */
    virtual void closeHoverBox();

    /** The processor core's playlist, whose scenes have sheets; null in an editor without one. */
    virtual pattern::Playlist* getPlaylist() { return nullptr; }

private:
    juce::Component::SafePointer<juce::Component> hoverBox;
};
