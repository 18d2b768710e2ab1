#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace scale
{
/**
    The file dialogs of the scales window. The program's form shows JUCE's
    native dialogs; tests answer in place. Each returns at once and answers
    later on the message thread with the chosen files (empty when the user
    cancelled); the caller guards against being gone by then.
*/
class ScaleFileChooser
{
public:
    using FilesChosen = std::function<void(const juce::Array<juce::File>& files)>;

    virtual ~ScaleFileChooser() = default;

    /** Several existing files, starting in the folder. */
    virtual void chooseFilesToOpen(const juce::String& title, const juce::File& folder,
                                   const juce::String& patterns, FilesChosen chosen) = 0;
    /** One file to write, starting at `initial`; the dialog warns before an existing file is overwritten. */
    virtual void chooseFileToSave(const juce::String& title, const juce::File& initial,
                                  const juce::String& patterns, FilesChosen chosen) = 0;
};

/** The program's chooser: JUCE's native dialogs, one open at a time. Deleted at shutdown. */
ScaleFileChooser& getJuceScaleFileChooser();

} // namespace scale
