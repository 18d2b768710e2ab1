/*
 * Fills the editor with its background, the product name and a status line read from the core's
 * audio config at each repaint, and on request ends the modal components nested inside it.
 */
#include "core/root/UIEditor.h"

#include "core/PluginCore.h"
#include "foundation/ProductInfo.h"

UIEditor::UIEditor(PluginCore& owner) : juce::AudioProcessorEditor(owner), core(owner)
{
    setSize(800, 500);
}

bool UIEditor::tryToQuitApplication()
{
    return false;
}

void UIEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff2b2f33));
    g.setColour(juce::Colours::white);
    g.setFont(28.0f);
    g.drawText(product::name, getLocalBounds().removeFromTop(getHeight() / 2),
               juce::Justification::centredBottom);
    g.setFont(15.0f);
    const auto& config = core.getAudioConfig();
    // The status takes a 40-pixel strip directly below the middle: at 800 by 500 it covers y 250
    // to 290.
    g.drawText(
        config.prepared.load() ? "Audio running at " + juce::String(config.sampleRate.load(), 0) + " Hz"
                               : juce::String("Audio not running"),
        getLocalBounds().removeFromBottom(getHeight() / 2).removeFromTop(40), juce::Justification::centred);
}

bool UIEditor::handleCommand(int, int)
{
    return false;
}

void UIEditor::cancelAllModalComponents()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Counts down because ending one modal component lowers the count and shifts the indices above
    // it.
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* component = modal.getModalComponent(i); component != nullptr && isParentOf(component))
            component->exitModalState(0);
}
