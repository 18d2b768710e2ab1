#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ActionHandler;

namespace arrange
{
class Lanes;
}

namespace filesystem
{
class FileSystem;
}

namespace pattern
{
class Playlist;
}

namespace module
{

/**
    What the fragment export needs of the editor window it runs in: the
    document objects the fragment is written from and edits go through, where
    its description dialog shows, the save dialog and the failure alert. The
    editor implements it; tests put their own in. Message thread.
*/
class ExportHost
{
public:
    virtual ~ExportHost() = default;

    virtual ActionHandler& getActionHandler() = 0;
    virtual arrange::Lanes& getLanes() = 0;
    virtual pattern::Playlist& getPlaylist() = 0;
    virtual const filesystem::FileSystem& getFileSystem() = 0;

    /** The editor's main component, over which the description dialog is centred. */
    virtual juce::Component& getMainComponent() = 0;

    /** Shows the content, which it takes, in a hover box at target (relative to the main component);
        the library GUI's hover box by default. */
    virtual void showHoverBox(juce::Component* content, juce::Rectangle<int> target);

    /**
        A save dialog titled title, starting on initialFile, offering files of the pattern and warning
        before it overwrites one. Calls chosen once, later, with the file or, when the user cancels, with
        no file (juce::File()). JUCE's native dialog by default.
    */
    virtual void chooseFileToSave(const juce::String& title, const juce::File& initialFile,
                                  const juce::String& pattern, std::function<void(const juce::File&)> chosen);

    /** The warning alert titled with the product name (showFailureAlert) by default. */
    virtual void showFailure(const juce::String& message);

private:
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace module
