/*
 * Connects the editor window to the processor core: it builds the window's own services from what
 * the core hands out, places a status bar over the bottom of the frame's main area and passes keys
 * on. A key press is offered to the core's listeners and remembered in pressedKeys; a later key-up
 * compares that list with the keyboard to find which keys ended. Preset and asynchronous-change
 * calls are forwarded to objects reached through the core, so the editor holds no state for them.
 */
#include "root/UIEditor.h"

#include "editor/window/StatusBar.h"

#include "foundation/files/FileSystemImpl.h"
#include "foundation/notification/AsyncButler.h"
#include "library/Library.h"
#include "mappings/ControllerMappings.h"
#include "operators/KeyIdentity.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyStates.h"
#include "properties/catalog/SheetCatalog.h"
#include "root/PluginProcess.h"

EditorBaseImpl::Options UIEditor::makeOptions()
{
    return Options()
        .setShowFooter(false)
        .setHeaderHeight(headerHeight)
        .setHeaderShadow(false)
        .setBackgroundColour(juce::Colour(0xff101010));
}

UIEditor::UIEditor(PluginProcess& owner)
    : EditorBaseImpl(owner, owner.getInstanceLog(), makeOptions()), core(owner)
{
    // The core may have no file system, so the pointer is tested before a folder is asked of it.
    auto* fileSystem = core.getFileSystem();
    library =
        library::createLibrary(fileSystem != nullptr ? fileSystem->getFolder("Fragments") : juce::String());
    // No page offers the module, plug-in or curve sheets' editors yet: those objects show their titles.
    sheets = std::make_unique<SheetCatalog>(SheetCatalog::Editors{});

    auto& editorState = core.getEditorState();
    statusBar =
        std::make_unique<ui::StatusBar>(*this, editorState.getUiState(), editorState.getConsoleEntries(),
                                        core.getDocumentState(), &core.getHosting().getPluginScanner());
    getMainComponent().addAndMakeVisible(*statusBar);

    showPreferencesItem = true;
    // Comes after the bar is in place, so that a layout it may set off positions the bar too.
    restoreUiSize();
}

UIEditor::~UIEditor()
{
    // The bar listens to the frame tick and the MIDI activity the frame owns.
    statusBar.reset();
}

void UIEditor::resized()
{
    EditorBaseImpl::resized();

    // The bar is null until the constructor makes it and again once the destructor drops it; a
    // layout then arranges the frame alone.
    if (statusBar != nullptr)
    {
        auto& main = getMainComponent();
        // A main component 600 high puts the bar at y 578 with its full 22; one only 10 high gives
        // y 0 and height 10, so the bar stays inside.
        statusBar->setBounds(0, juce::jmax(0, main.getHeight() - statusBarHeight), main.getWidth(),
                             juce::jmin(statusBarHeight, main.getHeight()));
    }
}

void ui::locateInGraph(UIEditor& editor, Operator& module)
{
    if (auto* graph = editor.getGraphLocator())
        graph->scrollToModule(module);
}

bool UIEditor::performEditorCommand(int, int)
{
    return false;
}

void UIEditor::editorParameterChanged(int, float) {}

void UIEditor::documentChanged() {}

bool UIEditor::dispatchAsyncChanges()
{
    return core.getDocumentParts().getAsyncButler().dispatchChanges();
}

presetfinder::PresetNavigator& UIEditor::getPresetNavigator()
{
    return core.getEditorState().getPresetNavigator();
}

presetfinder::RecentPresets& UIEditor::getRecentPresets()
{
    return core.getEditorState().getRecentPresets();
}

bool UIEditor::keyPressed(const juce::KeyPress& key)
{
    const int identity = keyIdentity::of(key);

    // Each of the three hears every key, whatever the others made of it.
    const bool pressed = core.getRuntime().getKeyPressEvents().keyPressed(identity);
    const bool held = core.getRuntime().getKeyStates().keyPressed(key);
    const bool mapped = core.getDocumentParts().getControllerMappings().handleKeyDown(key);
    // Recorded whoever took the key, because JUCE's key-up callback does not say which key was
    // released.
    pressedKeys.add(key);

    if (pressed || held || mapped)
        return true;
    return EditorBaseImpl::keyPressed(key);
}

bool UIEditor::keyStateChanged(bool isKeyDown)
{
    if (isKeyDown || isCurrentlyBlockedByAnotherModalComponent())
        return false;

    // The index advances only past keys still down; removing an entry moves the next one into the
    // same place.
    for (int i = 0; i < pressedKeys.size();)
    {
        if (pressedKeys.getReference(i).isCurrentlyDown())
        {
            ++i;
            continue;
        }
        // The mappings get a reference into the array, so the entry is removed only after the
        // call.
        core.getDocumentParts().getControllerMappings().handleKeyUp(pressedKeys.getReference(i));
        pressedKeys.remove(i);
    }

    core.getRuntime().getKeyStates().keyStateChanged();
    return false;
}
