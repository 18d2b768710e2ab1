#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/script/LuaEditorComp.h"
#include "widgets/buttons/Block.h"
#include "widgets/buttons/ToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The full-window script editor: the code editor and its console above a
    toolbar with a console toggle and the buttons "Run" and "Close".

    It covers the whole editor window while it exists, and turns off the main
    window's commands that would act behind it (save, open, new, preset
    stepping, undo, redo), so that their keys reach the code editor only; its
    destructor turns them on again. Escape and Close ask the derived class to
    close the dialog (closeRequested), always after the key or click that
    asked has been handled. Message thread.
*/
class LuaEditorDlg : public juce::Component,
                     public juce::Button::Listener,
                     public LuaEditorComp::Callback,
                     public Broadcaster::Listener,
                     public mivo::ToggleButton::Listener
{
public:
    /** The commands of the main window that are off while a dialog exists, in the order they are turned off.
     */
    static const char* const disabledCommands[8];

    static constexpr int toolbarHeight = 36;
    static constexpr int closeCommand = 16;

    LuaEditorDlg(keyboard::Shortcuts& shortcuts, std::unique_ptr<mivo::PushButton> clearButton,
                 std::unique_ptr<LuaEditorComp::Adaptor> adaptor, lua::PrinterStack* printerStack,
                 std::unique_ptr<mivo::ToggleButton> consoleToggle);
    ~LuaEditorDlg() override;

    LuaEditorComp& getEditor() noexcept { return *editor; }
    void setText(const juce::String& text) { editor->setText(text); }
    juce::String getText() const { return editor->getText(); }

    mivo::ToggleButton& getConsoleToggle() noexcept { return *consoleToggle; }
    juce::TextButton& getRunButton() noexcept { return *runButton; }
    juce::TextButton& getCloseButton() noexcept { return *closeButton; }

    // juce::Component
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void handleCommandMessage(int commandId) override;

    // juce::Button::Listener
    void buttonClicked(juce::Button* button) override;

    // LuaEditorComp::Callback
    void escapePressed(LuaEditorComp&) override;

    // Broadcaster::Listener
    void broadcasterChanged(Broadcaster& source) override;

    // mivo::ToggleButton::Listener
    void toggleStateChanged(mivo::ToggleButton*, bool on) override;

protected:
    /** Escape or Close: the derived dialog closes itself (usually by putting the main content back). */
    virtual void closeRequested() = 0;

private:
    void flipConsole();
    void refreshToggleTooltip();

    keyboard::Shortcuts& shortcuts;
    std::unique_ptr<LuaEditorComp> editor;
    std::unique_ptr<components::Block> toolbar;
    std::unique_ptr<mivo::ToggleButton> consoleToggle;
    std::unique_ptr<juce::TextButton> runButton;
    std::unique_ptr<juce::TextButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE(LuaEditorDlg)
};
