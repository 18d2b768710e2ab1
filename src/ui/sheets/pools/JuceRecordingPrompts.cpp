/*
 * Asks the recording questions through JUCE dialogs, and lets the record buttons arm a pool by
 * passing such prompts to the other setRecording() overload. The message box returns at once and
 * answers through a callback, while the directory chooser blocks until the user has answered.
 */
#include "ui/sheets/pools/JuceRecordingPrompts.h"

#include "foundation/settings/ProductInfo.h"
#include "timing/pools/AudioPool.h"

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
    // Null when no shared pointer holds this object. The callback uses its captured copies alone,
    // so it works in that case too.
    std::shared_ptr<JuceRecordingPrompts> keepAlive = weak_from_this().lock();

    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::NoIcon, product::name, message, "OK",
                                           parent.getComponent(),
                                           juce::ModalCallbackFunction::create(
                                               [safeParent, needsParent, dismissed, keepAlive](int)
                                               {
                                                   // A SafePointer is null both for a parent never
                                                   // given and for one since deleted; the flag tells
                                                   // the two apart.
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

    if (chooser.browseForDirectory())
        return chooser.getResult();
#else
    // Without modal loops the result is the same as for a cancelled chooser.
    juce::ignoreUnused(title, start);
#endif
    return std::nullopt;
}

void setRecording(bool on, AudioPool& pool, juce::Component* parent)
{
    setRecording(on, pool, *std::make_shared<JuceRecordingPrompts>(parent));
}
} // namespace audio
