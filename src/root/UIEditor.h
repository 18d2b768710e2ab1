#pragma once

#include "editor/window/EditorBaseImpl.h"

#include <memory>

class Operator;
class PluginProcess;
class SheetLookup;

namespace ui
{
class StatusBar;

/** What the graph page offers the rest of the window: bringing a module's box into view. */
class GraphLocator
{
public:
    virtual ~GraphLocator() = default;
    virtual void scrollToModule(Operator& module) = 0;
};
} // namespace ui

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

    /** The graph page registers itself here while it exists; null without one. */
    void setGraphLocator(ui::GraphLocator* locator) noexcept { graphLocator = locator; }
    ui::GraphLocator* getGraphLocator() const noexcept { return graphLocator; }

    ui::StatusBar& getStatusBar() noexcept { return *statusBar; }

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

    /** The frame's layout, then the status bar along the bottom of the main component. */
    void resized() override;

    static constexpr int statusBarHeight = 22;

private:
    static Options makeOptions();

    PluginProcess& core;
    std::unique_ptr<library::Library> library;
    std::unique_ptr<SheetLookup> sheets;
    juce::Array<juce::KeyPress> pressedKeys;
    ui::GraphLocator* graphLocator = nullptr;
    std::unique_ptr<ui::StatusBar> statusBar;
};

namespace ui
{
/** Scrolls the window's graph page to the module; nothing while the window has no graph page. Pages that
    reveal a module first show the graph beside themselves (UiState::showPageBeside), then call this. */
void locateInGraph(UIEditor& editor, Operator& module);
} // namespace ui
