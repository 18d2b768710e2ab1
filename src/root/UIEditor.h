#pragma once

#include "core/PluginCore.h"

#include <memory>

class PluginProcess;
class SheetLookup;

namespace library
{
class Library;
}

/**
    The processor core's editor. For now it shows the product name and the
    engine's state; the editor pages join it later.
*/
class UIEditor : public juce::AudioProcessorEditor, public PluginCore::CommandEditor
{
public:
    explicit UIEditor(PluginProcess& core);
    ~UIEditor() override;

    /** The building-blocks library, built with the editor over the user's "Fragments" folder. */
    library::Library& getLibrary() noexcept { return *library; }

    /** The sheet catalogue that the sidebar's sources ask for each object's sheet; built with the editor. */
    SheetLookup& getSheets() noexcept { return *sheets; }

    /** True when the editor has taken over a quit request (it then asks about
        unsaved changes and quits or not by itself); false to quit at once.
    */
    bool tryToQuitApplication();

    void paint(juce::Graphics& g) override;

    /** The editor carries out none of the numeric commands yet: false. */
    bool handleCommand(int commandId, int argument) override;
    /** The main content is all there is to show. */
    void showMainContent() override {}
    /** Dismisses the modal components inside this editor, leaving other windows' alone. */
    void cancelAllModalComponents() override;

    /** A key the editor has no command for goes to the key operators, the held
        keys and the controller mappings (all three are told); true when any took it.
    */
    bool keyPressed(const juce::KeyPress& key) override;
    /** When a key went up: the keys this editor saw go down and that are no longer
        held are released to the mappings, then the held keys are refreshed. Always false.
    */
    bool keyStateChanged(bool isKeyDown) override;

private:
    PluginProcess& core;
    std::unique_ptr<library::Library> library;
    std::unique_ptr<SheetLookup> sheets;
    juce::Array<juce::KeyPress> pressedKeys;
};
