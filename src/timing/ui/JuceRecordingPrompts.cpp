/*
 * Shows recording messages and picks folders through JUCE dialogs. A message returns to its caller
 * at once and reports its dismissal later through a callback, while the directory chooser, where
 * modal loops are permitted, blocks until the user answers. The callback works on copies, so it
 * never reaches back into the prompts object.
 */
#include "timing/ui/JuceRecordingPrompts.h"

#include "foundation/settings/ProductInfo.h"

namespace audio
{
JuceRecordingPrompts::JuceRecordingPrompts(juce::Component* parentComponent)
    : parent(parentComponent), hadParent(parentComponent != nullptr)
{
}

void JuceRecordingPrompts::showMessage(const juce::String& message, std::function<void()> dismissed)
{
    auto safeParent = parent;
    const auto needsParent = hadParent;

    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, product::name, message, "OK",
                                           parent.getComponent(),
                                           juce::ModalCallbackFunction::create(
                                               [safeParent, needsParent, dismissed](int)
                                               {
                                                   // A SafePointer is null both for no parent and for a
                                                   // deleted one; needsParent tells them apart, so a
                                                   // box without a parent still reports its dismissal.
                                                   if (needsParent && safeParent == nullptr)
                                                       return;

                                                   if (dismissed)
                                                       dismissed();
                                               }));
}

std::optional<juce::File> JuceRecordingPrompts::chooseDirectory(const juce::String& title,
                                                                const juce::File& start)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser(title, start, {}, true);

    // Cancelling falls through to the empty result, as does a build without modal loops.
    if (chooser.browseForDirectory())
        return chooser.getResult();
#else
    juce::ignoreUnused(title, start);
#endif
    return std::nullopt;
}
} // namespace audio
