/*
 * Lays the script editor above a toolbar and turns keys, button clicks and the editor's Escape
 * callback into actions on them. Every request to close becomes a posted command, whose handler
 * calls closeRequested. Requests to show or hide the console are written to the editor's UiLayout
 * and committed; the broadcast that follows sets the toggle, so the layout is the one place that
 * holds this state. The constructor turns off the listed shortcuts and registers the dialog as a
 * listener, and the destructor undoes both.
 */
#include "ui/script/LuaEditorDlg.h"

#include "foundation/settings/Shortcuts.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
constexpr juce::uint32 dialogBackground = 0xff101010;
constexpr int toggleSize = 22;
constexpr int buttonWidth = 64;
constexpr int buttonHeight = 24;

const char* const toggleTip = "Show or hide the console";
} // namespace

const char* const LuaEditorDlg::disabledCommands[8] = {"file--save", "file--save-as", "file--open",
                                                       "file--new",  "file--prev",    "file--next",
                                                       "edit--undo", "edit--redo"};

// Needs a toggle that is not null, as it is dereferenced here. The editor takes the clear button
// and the adaptor; the dialog keeps the toggle itself.
LuaEditorDlg::LuaEditorDlg(keyboard::Shortcuts& shortcutsToUse, std::unique_ptr<mivo::PushButton> clearButton,
                           std::unique_ptr<LuaEditorComp::Adaptor> adaptor, lua::PrinterStack* printerStack,
                           std::unique_ptr<mivo::ToggleButton> toggle)
    : shortcuts(shortcutsToUse),
      editor(std::make_unique<LuaEditorComp>(shortcuts, std::move(clearButton), std::move(adaptor),
                                             printerStack)),
      toolbar(std::make_unique<components::Block>(getStyleColour(0))), consoleToggle(std::move(toggle)),
      runButton(std::make_unique<juce::TextButton>("Run")), closeButton(std::make_unique<juce::TextButton>("Close"))
{
    // Opaque promises JUCE that paint covers every pixel, which the fillAll there does.
    setOpaque(true);
    runButton->setWantsKeyboardFocus(true);
    closeButton->setWantsKeyboardFocus(true);

    runButton->setTooltip(keyboard::appendKeyDescription("Run the script inside the owning Lua Script module.",
                                                         shortcuts, "edit--alt-activate"));
    closeButton->setTooltip(keyboard::appendKeyDescription("Close the dialog, keeping the changes to the script.",
                                                           shortcuts, "edit--cancel"));
    refreshToggleTooltip();

    runButton->addListener(this);
    closeButton->addListener(this);
    consoleToggle->addListener(this);

    addAndMakeVisible(*editor);
    addAndMakeVisible(*toolbar);
    toolbar->addAndMakeVisible(*consoleToggle);
    toolbar->addAndMakeVisible(*runButton);
    toolbar->addAndMakeVisible(*closeButton);

    // Their keys would act on the document behind the dialog; while it is open they belong to the code.
    for (auto* command : disabledCommands)
        shortcuts.setEnabled(command, false);

    consoleToggle->setToggleState(editor->getUiLayout().isConsoleVisible(), false);
    editor->addCallback(this);
    editor->getUiLayout().addListener(this);
    // Registered after the commands are turned off, so the dialog does not hear of its own changes
    // to them.
    shortcuts.addListener(this);
}

LuaEditorDlg::~LuaEditorDlg()
{
    // Listeners go first, while the members they refer to still exist and before the commands are
    // turned on again below. The shortcuts are held by reference and must outlive the dialog.
    shortcuts.removeListener(this);
    editor->getUiLayout().removeListener(this);
    editor->removeCallback(this);
    consoleToggle->removeListener(this);
    closeButton->removeListener(this);
    runButton->removeListener(this);

    for (auto* command : disabledCommands)
        shortcuts.setEnabled(command, true);
}

void LuaEditorDlg::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(dialogBackground));
}

// At 600 by 400 the toolbar takes y 364 to 400 and the editor the top 363 rows, leaving one row of
// background as a dividing line. Run then spans x 456 to 520 and Close 528 to 592. Button
// positions are relative to the toolbar, which is as wide as the dialog. The jmin calls keep
// heights from going negative: at a height of 20 the toolbar gets all 20 and the editor none.
void LuaEditorDlg::resized()
{
    auto area = getLocalBounds();
    const auto bar = area.removeFromBottom(juce::jmin(toolbarHeight, area.getHeight()));
    toolbar->setBounds(bar);
    editor->setBounds(area.withTrimmedBottom(juce::jmin(1, area.getHeight())));

    const auto w = getWidth();
    consoleToggle->setBounds(8, 6, toggleSize, toggleSize);
    runButton->setBounds(w - 144, 5, buttonWidth, buttonHeight);
    closeButton->setBounds(w - 72, 5, buttonWidth, buttonHeight);
}

bool LuaEditorDlg::keyPressed(const juce::KeyPress& key)
{
    // Tested before the configurable shortcuts, so Escape closes even if one of them is mapped to
    // it.
    if (keyboard::isEscapeKey(key))
    {
        postCommandMessage(closeCommand);
        return true;
    }

    if (shortcuts.matches("windows--toggle-console", key))
    {
        flipConsole();
        return true;
    }

    if (shortcuts.matches("debugger--clear-console", key))
    {
        editor->clearConsole();
        return true;
    }

    if (shortcuts.matches("edit--alt-activate", key))
    {
        editor->run();
        return true;
    }

    return false;
}

// JUCE drops a posted command whose component is gone, so a second close request still queued
// after the dialog's destruction does nothing. closeRequested may destroy this object, so no
// member may be used after it.
void LuaEditorDlg::handleCommandMessage(int commandId)
{
    // Posted, so that the key or click that asked has been handled before the dialog goes away.
    if (commandId == closeCommand)
        closeRequested();
}

void LuaEditorDlg::buttonClicked(juce::Button* button)
{
    if (button == runButton.get())
        editor->run();
    else if (button == closeButton.get())
        postCommandMessage(closeCommand);
}

void LuaEditorDlg::escapePressed(LuaEditorComp&)
{
    postCommandMessage(closeCommand);
}

// The source is told apart by address, as both broadcasters call this one method. Following the
// layout here keeps the toggle right however the visibility was changed, by click, by key or by
// the editor itself.
void LuaEditorDlg::broadcasterChanged(Broadcaster& source)
{
    if (&source == &editor->getUiLayout())
        consoleToggle->setToggleState(editor->getUiLayout().isConsoleVisible(), false);
    else if (&source == &shortcuts)
        refreshToggleTooltip();
}

void LuaEditorDlg::toggleStateChanged(mivo::ToggleButton*, bool on)
{
    editor->getUiLayout().setConsoleVisible(on);
    editor->getUiLayout().commit();
}

// Leaves the toggle alone: with the console visible, this stores false, commit broadcasts, and
// broadcasterChanged switches the toggle off.
void LuaEditorDlg::flipConsole()
{
    auto& layout = editor->getUiLayout();
    layout.setConsoleVisible(!layout.isConsoleVisible());
    layout.commit();
}

void LuaEditorDlg::refreshToggleTooltip()
{
    consoleToggle->setTooltip(keyboard::appendKeyDescription(toggleTip, shortcuts, "windows--toggle-console"));
}
