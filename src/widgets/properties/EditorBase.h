#pragma once

#include <memory>

class ActionHandler;

namespace pattern
{
class Playlist;
}

namespace juce
{
class Component;
}
namespace keyboard
{
class Shortcuts;
}

/**
    What sheets and dialogs use of the editor window they are shown in: the
    action handler through which every edit is performed and recorded, the
    main component inside which pop-ups such as colour pickers open, the key
    bindings, the full-window view that a dialog such as the script editor
    puts in place of the main content until it is closed, and the playlist
    whose scenes have sheets.

    Declared here, below the editor, so that sheets of lower libraries can be
    built; the editor window implements it. Message thread.
*/
class EditorBase
{
public:
    virtual ~EditorBase() = default;

    virtual ActionHandler& getActionHandler() = 0;
    virtual juce::Component& getMainComponent() = 0;
    virtual keyboard::Shortcuts& getShortcuts() = 0;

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

    /** The processor core's playlist, whose scenes have sheets; null in an editor without one. */
    virtual pattern::Playlist* getPlaylist() { return nullptr; }
};
