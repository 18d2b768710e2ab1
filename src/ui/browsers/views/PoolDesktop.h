#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    What the pool views ask of the desktop: file dialogs, message boxes, the
    file manager and the trash. The program's form shows JUCE's dialogs and
    starts the file manager directly (no shell); tests answer in place.

    Dialogs return at once and answer later on the message thread; a view
    that may be gone by then guards its callback itself. Message thread.
*/
class PoolDesktop
{
public:
    /** The chosen files; empty when the user cancelled. */
    using FilesChosen = std::function<void(const juce::Array<juce::File>& files)>;

    virtual ~PoolDesktop() = default;

    /** Several existing files, from no particular folder. */
    virtual void chooseFilesToOpen(const juce::String& title, const juce::String& patterns,
                                   FilesChosen chosen) = 0;
    /** One file to write, starting at `initial`; the dialog warns before an existing file is overwritten. */
    virtual void chooseFileToSave(const juce::String& title, const juce::File& initial,
                                  const juce::String& patterns, FilesChosen chosen) = 0;

    /** One "OK" button, information icon; `about` is held weakly (may be null). */
    virtual void showMessage(const juce::String& message, juce::Component* about) = 0;
    /** "Yes" and "No"; the answer is given only while `about` exists. */
    virtual void askYesNo(const juce::String& message, juce::Component* about,
                          std::function<void(bool yes)> answered) = 0;

    /** Shows the folder, or the folder that holds the file, in the system's file manager. */
    virtual void reveal(const juce::File& fileOrFolder) = 0;
    /** True when the file is in the user's trash now (a file that does not exist counts). */
    virtual bool moveToTrash(const juce::File& file) = 0;
};

/** JUCE's native dialogs and message boxes, xdg-open started with the path as its one argument, JUCE's trash.
 */
std::unique_ptr<PoolDesktop> makeJucePoolDesktop();

/** The program's one desktop of that kind, deleted at shutdown. */
PoolDesktop& getJucePoolDesktop();
