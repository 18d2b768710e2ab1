/*
 * Turns key presses and command ids into editor actions. keyPressed matches the shortcuts and
 * either acts directly or sends an id to the command handler; performCommand carries out the ids
 * it knows and passes the rest, along with those refused while a modal component is up, to
 * performEditorCommand. Saving depends on the preset's location: only a user path is written in
 * place. The remaining functions find the manual, start outside programs and switch full screen.
 */
#include "ui/window/EditorBaseImpl.h"

#include "core/document/UndoHandler.h"
#include "foundation/files/Locations.h"
#include "foundation/settings/ProductInfo.h"
#include "library/PresetNavigator.h"

namespace
{
constexpr const char* documentationRoot = "/usr/share/doc";

bool isModalComponentActive()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

// Shift, Ctrl or Alt together with Delete or Backspace does not count, so such combinations pass
// on.
bool isBareDeleteKey(const juce::KeyPress& key)
{
    return (key.getKeyCode() == juce::KeyPress::deleteKey ||
            key.getKeyCode() == juce::KeyPress::backspaceKey) &&
           !key.getModifiers().isAnyModifierKeyDown();
}

void startDirectly(const juce::StringArray& command)
{
    // The target is one argument of the program itself, never a shell's text.
    juce::ChildProcess process;
    // With flags of 0 no output is captured. Destroying the ChildProcess afterwards does not end
    // the program it started, so the viewer stays open.
    process.start(command, 0);
}
} // namespace

bool EditorBaseImpl::isMouseButtonHeld()
{
    // Asks for the buttons' state at this moment instead of the state recorded with the last
    // event.
    return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
}

bool EditorBaseImpl::keyPressed(const juce::KeyPress& key)
{
    // A key pressed during a drag belongs to the drag's target, not to the editor's commands.
    if (isMouseButtonHeld())
        return false;

    const auto& keys = getShortcuts();
    // Answers true whatever the handler returns, so a matched shortcut is consumed even when its
    // command is refused.
    const auto perform = [this](int command)
    {
        getCommandHandler().handleCommand(command, 0);
        return true;
    };

    if (keys.matches("menu--reset-ui-size", key))
    {
        resetUiSize();
        return true;
    }
    // In the plug-in this test fails and the key goes on to the comparisons below.
    if (isStandalone() && keys.matches("menu--toggle-full-screen", key))
    {
        toggleFullScreen();
        return true;
    }
    // Save As before Save: their keys differ only by Shift, and the bindings compare modifiers exactly.
    if (keys.matches("file--save-as", key))
        return perform(savePresetAs);
    if (keys.matches("file--save", key))
        return perform(savePresetInPlace);
    if (keys.matches("file--open", key))
        return perform(openPresetManager);
    if (keys.matches("edit--undo", key))
    {
        getUndoHandler().undo();
        return true;
    }
    if (keys.matches("edit--redo", key))
    {
        getUndoHandler().redo();
        return true;
    }
    if (keys.matches("file--new", key))
    {
        // Calls the virtual method, so a concrete window that overrides it also governs this key.
        doRequestNewPreset();
        return true;
    }
    if (keys.matches("file--prev", key))
        return perform(loadPrevious);
    if (keys.matches("file--next", key))
        return perform(loadNext);
    if (keys.matches("menu--options", key))
        return perform(openOptions);

    // Swallowed so that a delete meant for the editor never reaches the host or the window.
    return isBareDeleteKey(key);
}

bool EditorBaseImpl::performCommand(int commandId, int argument)
{
    // Read once, before any case closes modal components. Cases that break on it fall through to
    // performEditorCommand instead of answering false at once.
    const bool modal = isModalComponentActive();
    const auto launch = [this](const juce::StringArray& command)
    {
        if (programLauncher)
            programLauncher(command);
        else
            startDirectly(command);
    };

    switch (commandId)
    {
    case loadPrevious:
    case loadNext:
    {
        // Stepping is not blocked by a dialog: it closes the views and modal components first,
        // then loads.
        showMainContent();
        cancelAllModalComponents();
        const auto current = core.getDocumentState().getPresetAttributes().getLocation();
        auto& navigator = getPresetNavigator();
        const auto path = commandId == loadPrevious ? navigator.previous(current) : navigator.next(current);
        // An empty path means there is no neighbour to load, yet the command still counts as
        // handled. Passing false keeps presets that are merely stepped through out of the recent
        // list.
        if (path.isNotEmpty())
            doRequestLoadPreset(path, false);
        return true;
    }
    case openOptions:
        if (modal)
            break;
        showOptions();
        return true;
    case openAbout:
        if (modal)
            break;
        showAboutBox();
        return true;
    case openManual:
        // The program and its target are separate list entries, so spaces in the manual's file
        // name need no quoting.
        launch({"xdg-open", findUserManual(juce::File(documentationRoot)).getFullPathName()});
        return true;
    case openWebSite:
        launch({"xdg-open", product::webSite});
        return true;
    case openPresetManager:
    case savePresetAs:
        if (modal)
            break;
        showPresetManager(commandId == openPresetManager ? PresetManagerComponent::openMode
                                                         : PresetManagerComponent::saveMode,
                          nullptr);
        return true;
    case savePresetInPlace:
        // A preset outside the user path cannot be overwritten, so it goes to Save As, where the
        // modal check applies again.
        if (!filesystem::isUserPath(core.getDocumentState().getPresetAttributes().getLocation()))
            return performCommand(savePresetAs, 0);
        try
        {
            // A failed write has shown its warning and is a failure: it answers false rather than
            // hiding the failure behind the save dialog.
            return core.getPresetService().savePreset();
        }
        catch (const std::exception&)
        {
            // An exception, unlike a plain false, leads to the Save As dialog.
            return performCommand(savePresetAs, 0);
        }
    case openPartsetBrowser:
        if (modal)
            break;
        showPartsetBrowser(argument);
        return true;
    case savePartset:
        if (modal)
            break;
        savePartialPreset(argument);
        return true;
    default:
        break;
    }

    return performEditorCommand(commandId, argument);
}

// Unlike the savePresetInPlace command, this never opens the save dialog: a location outside the
// user path and an exception both give false.
bool EditorBaseImpl::saveCurrentPreset()
{
    if (!filesystem::isUserPath(core.getDocumentState().getPresetAttributes().getLocation()))
        return false;

    try
    {
        return core.getPresetService().savePreset();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

juce::File EditorBaseImpl::findUserManual(const juce::File& documentationRoot)
{
    const juce::String fileName = juce::String(product::name) + " Manual.pdf";
    const auto makers = documentationRoot.getChildFile(product::maker).getChildFile(fileName);
    // Only the maker's copy is checked for existence; the general path is returned even if no file
    // is there.
    return makers.existsAsFile() ? makers : documentationRoot.getChildFile(fileName);
}

void EditorBaseImpl::toggleFullScreen()
{
    auto& desktop = juce::Desktop::getInstance();
    auto* window = getTopLevelComponent();

    // Leaves full screen only if this editor's own top-level window holds it; otherwise that
    // window takes it over, with menus and bars still allowed.
    if (desktop.getKioskModeComponent() == window)
        desktop.setKioskModeComponent(nullptr);
    else
        desktop.setKioskModeComponent(window, true);
}

void EditorBaseImpl::leaveFullScreen()
{
    // Passing null ends kiosk mode without asking which component holds it.
    juce::Desktop::getInstance().setKioskModeComponent(nullptr);
}
