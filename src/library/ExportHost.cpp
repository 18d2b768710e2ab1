#include "library/ExportHost.h"

#include "widgets/popup/ShowAlertMessage.h"
#include "widgets/popup/HoverBox.h"

namespace module
{

void ExportHost::showHoverBox(juce::Component* content, juce::Rectangle<int> target)
{
    HoverBox::show(content, &getMainComponent(), target, false);
}

void ExportHost::chooseFileToSave(const juce::String& title, const juce::File& initialFile,
                                  const juce::String& pattern, std::function<void(const juce::File&)> chosen)
{
    chooser = std::make_unique<juce::FileChooser>(title, initialFile, pattern);
    chooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [done = std::move(chosen)](const juce::FileChooser& dialog)
                         { done(dialog.getResult()); });
}

void ExportHost::showFailure(const juce::String& message)
{
    constexpr int warningIcon = 2;
    showAlertMessage(warningIcon, message, nullptr, nullptr);
}

} // namespace module
