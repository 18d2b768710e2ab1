/*
 * Wires a search field and two buttons to the shortcut editor and the shortcut table. Text changes
 * go through an async update that hands the current text to the editor as its filter, while the up
 * and down keys in the field move the editor's row selection. The buttons change the table itself
 * and then broadcast it.
 */
#include "ui/options/KeyBindingsDialog.h"

#include "foundation/settings/Shortcuts.h"
#include "ui/options/ShortcutEditor.h"

namespace ui
{
KeyBindingsDialog::KeyBindingsDialog(keyboard::Shortcuts& shortcutsToUse)
    : shortcuts(shortcutsToUse), search(std::make_unique<SearchComponent>()),
      shortcutEditor(std::make_unique<comp::ShortcutEditor>(shortcutsToUse)),
      setAllButton(std::make_unique<juce::TextButton>("Set All to Default")),
      setSelectedButton(std::make_unique<juce::TextButton>("Set Selected to Default"))
{
    search->addListener(this);
    setAllButton->addListener(this);
    setSelectedButton->addListener(this);
    addAndMakeVisible(*search);
    addAndMakeVisible(*shortcutEditor);
    addAndMakeVisible(*setAllButton);
    addAndMakeVisible(*setSelectedButton);
}

KeyBindingsDialog::~KeyBindingsDialog()
{
    // A text change may have left an update pending, and its handler uses the search field and the
    // editor, which are about to be destroyed.
    cancelPendingUpdate();
    search->removeListener(this);
    setAllButton->removeListener(this);
    setSelectedButton->removeListener(this);
}

void KeyBindingsDialog::searchUpKeyPressed(SearchComponent*)
{
    shortcutEditor->selectPreviousRow();
}

void KeyBindingsDialog::searchDownKeyPressed(SearchComponent*)
{
    shortcutEditor->selectNextRow();
}

void KeyBindingsDialog::handleAsyncUpdate()
{
    shortcutEditor->setFilter(search->getText());
}

void KeyBindingsDialog::buttonClicked(juce::Button* button)
{
    if (button == setAllButton.get())
    {
        for (int group = 0; group < shortcuts.getNumGroups(); ++group)
            for (int i = 0; i < shortcuts.getNumCommandsInGroup(group); ++i)
                shortcuts.resetToDefault(shortcuts.getCommandInGroup(group, i));
        // One broadcast after the loops announces the whole batch.
        shortcuts.broadcast();
    }
    else if (button == setSelectedButton.get())
    {
        for (const auto& id : shortcutEditor->getSelectedCommandIds())
            shortcuts.resetToDefault(id);
        shortcuts.broadcast();
    }
}

void KeyBindingsDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    search->setBounds(8, 8, w - 16, 24);
    // Ends 8 pixels above the buttons: at a height of 640 it spans 36 to 600 and they start at
    // 608.
    shortcutEditor->setBounds(8, 36, w - 16, h - 76);
    setAllButton->setBounds(8, h - 32, 128, 24);
    setSelectedButton->setBounds(144, h - 32, 148, 24);
}
} // namespace ui
