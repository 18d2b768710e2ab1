/*
 * Supplies the default dialogs of an export host: the hover box through the library GUI, JUCE's
 * asynchronous file chooser, and the failure alert.
 */
#include "library/ExportHost.h"

#include "library/FragmentImport.h"
#include "library/LibraryGui.h"

namespace module
{

void ExportHost::showHoverBox(juce::Component* content, juce::Rectangle<int> target)
{
    // Taken either way: without a GUI nobody shows it, and it goes here.
    std::unique_ptr<juce::Component> shown(content);
    // Ownership passes on only when a GUI is there to take it; otherwise the unique_ptr deletes
    // the content on return.
    if (auto* gui = library::LibraryGui::get())
        gui->showHoverBox(shown.release(), getMainComponent(), target);
}

void ExportHost::chooseFileToSave(const juce::String& title, const juce::File& initialFile,
                                  const juce::String& pattern, std::function<void(const juce::File&)> chosen)
{
    // Kept in a member because launchAsync() returns at once and the chooser must live until the
    // user answers. A further call replaces the previous chooser.
    chooser = std::make_unique<juce::FileChooser>(title, initialFile, pattern);
    chooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [done = std::move(chosen)](const juce::FileChooser& dialog)
                         { done(dialog.getResult()); });
}

void ExportHost::showFailure(const juce::String& message)
{
    showFailureAlert(message);
}

} // namespace module
