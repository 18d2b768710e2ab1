#pragma once

#include "editor/window/EditorBaseImpl.h"

#include <memory>

class PluginProcess;
class SheetLookup;

namespace library
{
class Library;
}

/**
    The processor core's editor window: the editor frame (header, toolbar,
    frame tick, UI scale, commands) with the services the pages reach the
    core through. The pages join it later.

    Keys go first to the key operators, the held keys and the controller
    mappings; a key none of them takes goes to the frame's file, edit and
    menu keys. Message thread.
*/
class UIEditor : public EditorBaseImpl
{
public:
    static constexpr int headerHeight = 48;

    explicit UIEditor(PluginProcess& core);
    ~UIEditor() override;

    /** The building-blocks library, built with the editor over the user's "Fragments" folder. */
    library::Library& getLibrary() noexcept { return *library; }

    /** The sheet catalogue that the sidebar's sources ask for each object's sheet; built with the editor. */
    SheetLookup& getSheets() noexcept { return *sheets; }

    /** The editor has no commands of its own beyond the frame's yet: false. */
    bool performEditorCommand(int commandId, int argument) override;
    void editorParameterChanged(int index, float value) override;
    void documentChanged() override;
    /** The core's asynchronous subjects whose counts moved; true when any was delivered. */
    bool dispatchAsyncChanges() override;

    presetfinder::PresetNavigator& getPresetNavigator() override;
    presetfinder::RecentPresets& getRecentPresets() override;

    /** A key goes to the key operators, the held keys and the controller mappings (all three are told);
        when none took it, to the frame's keys. True when anybody took it.
    */
    bool keyPressed(const juce::KeyPress& key) override;
    /** When a key went up: the keys this editor saw go down and that are no longer
        held are released to the mappings, then the held keys are refreshed. Always false.
    */
    bool keyStateChanged(bool isKeyDown) override;

private:
    static Options makeOptions();

    PluginProcess& core;
    std::unique_ptr<library::Library> library;
    std::unique_ptr<SheetLookup> sheets;
    juce::Array<juce::KeyPress> pressedKeys;
};
