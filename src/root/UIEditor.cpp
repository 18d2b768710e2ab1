#include "root/UIEditor.h"

#include "foundation/files/FileSystemImpl.h"
#include "foundation/settings/ProductInfo.h"
#include "library/Library.h"
#include "mappings/ControllerMappings.h"
#include "operators/KeyIdentity.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyStates.h"
#include "properties/catalog/SheetCatalog.h"
#include "root/PluginProcess.h"

UIEditor::UIEditor(PluginProcess& owner) : juce::AudioProcessorEditor(owner), core(owner)
{
    auto* fileSystem = core.getFileSystem();
    library =
        library::createLibrary(fileSystem != nullptr ? fileSystem->getFolder("Fragments") : juce::String());
    // No page offers the module, plug-in or curve sheets' editors yet: those objects show their titles.
    sheets = std::make_unique<SheetCatalog>(SheetCatalog::Editors{});

    setSize(800, 500);
    setWantsKeyboardFocus(true);
}

UIEditor::~UIEditor() = default;

bool UIEditor::keyPressed(const juce::KeyPress& key)
{
    const int identity = keyIdentity::of(key);

    // Each of the three hears every key, whatever the others made of it.
    const bool pressed = core.getRuntime().getKeyPressEvents().keyPressed(identity);
    const bool held = core.getRuntime().getKeyStates().keyPressed(key);
    const bool mapped = core.getDocumentParts().getControllerMappings().handleKeyDown(key);
    pressedKeys.add(key);

    if (pressed || held || mapped)
        return true;
    return juce::AudioProcessorEditor::keyPressed(key);
}

bool UIEditor::keyStateChanged(bool isKeyDown)
{
    if (isKeyDown || isCurrentlyBlockedByAnotherModalComponent())
        return false;

    for (int i = 0; i < pressedKeys.size();)
    {
        if (pressedKeys.getReference(i).isCurrentlyDown())
        {
            ++i;
            continue;
        }
        core.getDocumentParts().getControllerMappings().handleKeyUp(pressedKeys.getReference(i));
        pressedKeys.remove(i);
    }

    core.getRuntime().getKeyStates().keyStateChanged();
    return false;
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
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* component = modal.getModalComponent(i); component != nullptr && isParentOf(component))
            component->exitModalState(0);
}
