/*
 * Tests the key bindings page and its shortcut editor over a small command table built by the
 * fixture. Tests act on the page through the filter, tree selection, dialog and buttons, then read
 * the result back from the table, or change the table and look at the rows. Clicks and layout
 * partly go through the message queue, so the dispatch loop is run briefly before such results are
 * checked. Tests that look at row components first put the page on the desktop.
 */
#include "OptionsRig.h"

#include "foundation/settings/Shortcuts.h"
#include "ui/options/KeyBindingsDialog.h"
#include "ui/options/ShortcutEditor.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/KeyMapDisplay.h"
#include "widgets/lookandfeel/RYNTreeView.h"

#include <gtest/gtest.h>

namespace
{
const juce::KeyPress ctrlS('s', juce::ModifierKeys::ctrlModifier, 0);
const juce::KeyPress ctrlF('f', juce::ModifierKeys::ctrlModifier, 0);
const juce::KeyPress keyF2(juce::KeyPress::F2Key);
const juce::KeyPress deleteKey(juce::KeyPress::deleteKey);

/** A table of the tests' own: "File" (save, save as, quit), "Edit" (delete, select all, find), "View" (zoom).
 */
class KeyBindingsTest : public editorrig::WindowTest
{
protected:
    void SetUp() override
    {
        editorrig::WindowTest::SetUp();
        const int file = table.addGroup("File");
        // The last argument decides what a user may change. Extendable commands keep their default
        // keys but can gain others, free commands can lose every key, and fixed commands can't be
        // given new ones. The table has each kind, and "Save As" starts with no key at all.
        table.addCommand("file--save", "Save", {ctrlS}, file, keyboard::Shortcuts::extendableKeys);
        table.addCommand("file--save-as", "Save As", {}, file, keyboard::Shortcuts::freeKeys);
        table.addCommand("file--quit", "Quit", {juce::KeyPress('q', juce::ModifierKeys::ctrlModifier, 0)},
                         file, keyboard::Shortcuts::fixedKeys);
        const int edit = table.addGroup("Edit");
        table.addCommand("edit--delete", "Delete", {deleteKey}, edit, keyboard::Shortcuts::fixedKeys);
        table.addCommand("edit--select-all", "Select All",
                         {juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0)}, edit,
                         keyboard::Shortcuts::fixedKeys);
        table.addCommand("edit--find", "Find", {ctrlF}, edit, keyboard::Shortcuts::freeKeys);
        const int view = table.addGroup("View");
        table.addCommand("view--zoom", "Zoom", {keyF2}, view, keyboard::Shortcuts::freeKeys);

        // The page is built after the table is filled, so its first rows already show every
        // command.
        page = std::make_unique<ui::KeyBindingsDialog>(table);
        page->setSize(468, 640);
    }

    void TearDown() override
    {
        // The page works on the table and is a component, so it goes before the base fixture is
        // torn down.
        page.reset();
        editorrig::WindowTest::TearDown();
    }

    comp::ShortcutEditor& editor() { return page->getEditor(); }

    /** The tree's rows as "Group" and "  id", in display order. */
    std::vector<juce::String> rows()
    {
        std::vector<juce::String> out;
        // The root is invisible to the result: its children are the groups and their children the
        // commands, so two levels cover the tree.
        auto* root = editor().getTree().getRootItem();
        for (int g = 0; g < root->getNumSubItems(); ++g)
        {
            out.push_back(root->getSubItem(g)->getUniqueName());
            for (int i = 0; i < root->getSubItem(g)->getNumSubItems(); ++i)
                out.push_back("  " + root->getSubItem(g)->getSubItem(i)->getUniqueName());
        }
        return out;
    }

    // Finds a row at any depth by its group name or command id. It returns null when the filter
    // has removed the row.
    juce::TreeViewItem* item(const juce::String& name)
    {
        juce::TreeViewItem* found = nullptr;
        // A std::function and not a plain lambda, because the walk has to call itself by name.
        std::function<void(juce::TreeViewItem&)> walk = [&](juce::TreeViewItem& at)
        {
            for (int i = 0; i < at.getNumSubItems(); ++i)
            {
                if (at.getSubItem(i)->getUniqueName() == name)
                    found = at.getSubItem(i);
                walk(*at.getSubItem(i));
            }
        };
        walk(*editor().getTree().getRootItem());
        return found;
    }

    void filter(const juce::String& text)
    {
        // Applies the filter directly after setting the text, so the rows can be read without
        // waiting for the search field's own notification.
        page->getSearch().setText(text);
        page->applyFilter();
    }

    // Returns the command's keys in table order, with defaults ahead of keys added later; an empty
    // result means it has none.
    std::vector<juce::KeyPress> keysOf(const juce::String& id)
    {
        std::vector<juce::KeyPress> keys;
        for (int i = 0; i < table.getNumKeys(id); ++i)
            keys.push_back(table.getKeyPress(id, i));
        return keys;
    }

    // Declared before the page, so the table is also destroyed after it.
    keyboard::Shortcuts table;
    std::unique_ptr<ui::KeyBindingsDialog> page;
};

const std::vector<juce::String> everyRow{"File", "  file--save",   "  file--save-as",    "  file--quit",
                                         "Edit", "  edit--delete", "  edit--select-all", "  edit--find",
                                         "View", "  view--zoom"};
} // namespace

TEST_F(KeyBindingsTest, TheFilterMatchesGroupNamesDescriptionsAndKeyTextsAndClearsBackToTableOrder)
{
    EXPECT_EQ(rows(), everyRow);

    struct Case
    {
        const char* text;
        std::vector<juce::String> shown;
    };
    // The rows cover each source of a match. "edit" matches a group name and brings all its
    // commands, "save" matches two descriptions, and the last two hits come from key texts. Case
    // is ignored, and a group with no matching command disappears along with its heading.
    const Case cases[] = {
        {"edit", {"Edit", "  edit--delete", "  edit--select-all", "  edit--find"}},
        {"save", {"File", "  file--save", "  file--save-as"}},
        {"F2", {"View", "  view--zoom"}},
        {"CTRL + F", {"Edit", "  edit--find"}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases)
    {
        filter(c.text);
        EXPECT_EQ(rows(), c.shown) << c.text;
    }
    filter({});
    EXPECT_EQ(rows(), everyRow);
}

TEST_F(KeyBindingsTest, RowsKeepTheirSelectionWhileTheFilterNarrows)
{
    item("file--save")->setSelected(true, true);
    filter("save");
    // The row is looked up again instead of keeping the earlier pointer, since filtering may
    // replace the tree's items. The selection therefore has to be tied to the command id.
    ASSERT_NE(item("file--save"), nullptr);
    EXPECT_TRUE(item("file--save")->isSelected());
    EXPECT_EQ(editor().getSelectedCommandIds(), std::vector<juce::String>{"file--save"});
}

TEST_F(KeyBindingsTest, CapturingAKeyInUseListsItsCommandsAndOkAddsItForAllThree)
{
    table.addKey("view--zoom", ctrlF); // ctrl+F now on Find and Zoom
    editor().showNewShortcutDialog("file--save-as");
    auto* dialog = editor().getNewShortcutDialog();
    ASSERT_NE(dialog, nullptr);
    auto* capture = optionsrig::findChild<components::KeyMapDisplay>(*dialog);
    // Picks the button by its text, as the dialog may hold other text buttons.
    auto* ok = optionsrig::findChild<juce::TextButton>(*dialog, [](juce::TextButton& b)
                                                       { return b.getButtonText() == "OK"; });
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(dialog->getWidth(), 400);
    const int heightBefore = dialog->getHeight();

    // OK with nothing captured: the dialog stays and nothing changes.
    ok->triggerClick();
    // triggerClick only posts the click, so the loop has to run before its effect, or the lack of
    // one, can be seen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(editor().getNewShortcutDialog(), dialog);
    EXPECT_TRUE(keysOf("file--save-as").empty());

    capture->setKeyPress(ctrlF, true);
    // The dialog grows to make room for the list of commands that already use the key.
    EXPECT_GT(dialog->getHeight(), heightBefore);
    EXPECT_EQ(comp::shortcutConflictText(table, ctrlF),
              "Key binding is already assigned to the following function(s):\n\nEdit > Find\nView > Zoom\n");

    ok->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(editor().getNewShortcutDialog(), nullptr);
    // Adding the key takes it from nobody: "Save As" gains ctrl+F while Find and Zoom keep it.
    for (const char* id : {"file--save-as", "edit--find", "view--zoom"})
        EXPECT_EQ(table.getCommandsUsingKey(ctrlF).contains(id), true) << id;
}

TEST_F(KeyBindingsTest, TheInstructionsNameTheCommandAndAFixedCommandGetsNoDialog)
{
    EXPECT_EQ(comp::newShortcutInstructions(table, "file--save"),
              "Press the key or combination of keys that will be assigned to the \"File > Save\" function.");
    editor().showNewShortcutDialog("file--quit");
    EXPECT_EQ(editor().getNewShortcutDialog(), nullptr);
    // A key that no command uses gives an empty text and not a heading with an empty list.
    EXPECT_EQ(comp::shortcutConflictText(table, juce::KeyPress('z', juce::ModifierKeys::altModifier, 0)), "");
}

TEST_F(KeyBindingsTest, DeleteOverAGroupAndTwoCommandsClearsOnlyTheCommandsKeepingDefaultsOfKindOne)
{
    const juce::KeyPress ctrlR('r', juce::ModifierKeys::ctrlModifier, 0);
    table.addKey("file--save", ctrlR);
    // The second argument says whether other rows are deselected first. Only the first call does
    // so, which leaves the group and both commands selected together.
    item("File")->setSelected(true, true);
    item("file--save")->setSelected(true, false);
    item("view--zoom")->setSelected(true, false);

    // Save goes from ctrl+S and ctrl+R back to ctrl+S, because its default can't be removed. Zoom
    // is free and loses F2, its only key. Find wasn't selected and stays as it was.
    EXPECT_TRUE(editor().keyPressed(deleteKey));
    EXPECT_EQ(keysOf("file--save"), std::vector<juce::KeyPress>{ctrlS});
    EXPECT_TRUE(keysOf("view--zoom").empty());
    EXPECT_EQ(keysOf("edit--find"), std::vector<juce::KeyPress>{ctrlF});

    // This button restores the defaults, so Zoom gets F2 back. Its click is posted too, hence the
    // loop.
    page->getSetAllButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(keysOf("view--zoom"), std::vector<juce::KeyPress>{keyF2});
    EXPECT_EQ(keysOf("file--save"), std::vector<juce::KeyPress>{ctrlS});
}

TEST_F(KeyBindingsTest, ChipsStartAt148AndOnlyAssignableCommandsHaveAnAddButton)
{
    page->addToDesktop(0);
    page->setVisible(true);
    // Lets the tree lay itself out, so that the rows have components and positions to measure.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    struct Case
    {
        const char* id;
        int chips;
        bool addButton;
    };
    for (auto c : {Case{"file--save", 1, true}, Case{"file--save-as", 0, true}, Case{"file--quit", 1, false}})
    {
        SCOPED_TRACE(c.id);
        auto* row = editor().getRowComponent(c.id);
        ASSERT_NE(row, nullptr);
        std::vector<juce::Component*> chips;
        mivo::SvgPushButton* add = nullptr;
        // Only direct children are looked at. A push button at this level is the add button and
        // anything else is a chip; a chip's own close button sits one level deeper and isn't
        // counted.
        for (auto* child : row->getChildren())
            if (auto* button = dynamic_cast<mivo::SvgPushButton*>(child))
                add = button;
            else
                chips.push_back(child);
        EXPECT_EQ((int)chips.size(), c.chips);
        EXPECT_EQ(add != nullptr, c.addButton);
        // Measures whatever comes first in the row: a chip, else the add button. "Save As" has no
        // chips, so there its add button must start at 148. With neither, the value is 148 and the
        // check passes.
        const int firstX = !chips.empty() ? chips.front()->getX() : (add != nullptr ? add->getX() : 148);
        EXPECT_EQ(firstX, 148);
        if (add != nullptr && !chips.empty())
        {
            EXPECT_EQ(add->getX(), chips.back()->getRight() + 4);
        }
    }

    // A key added elsewhere appears as a chip at the row's end at once.
    table.addKey("file--save", juce::KeyPress('r', juce::ModifierKeys::ctrlModifier, 0));
    // Tells the listeners about the change; the row is then fetched anew without running the
    // message loop. Its three children are two chips and the add button.
    table.broadcast();
    auto* row = editor().getRowComponent("file--save");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getNumChildComponents(), 3);
    page->removeFromDesktop();
}

TEST_F(KeyBindingsTest, AChipsCloseButtonRemovesItsKeyAndOnlyRemovableChipsHaveOne)
{
    const juce::KeyPress ctrlR('r', juce::ModifierKeys::ctrlModifier, 0);
    table.addKey("file--save", ctrlR);
    table.broadcast();
    page->addToDesktop(0);
    page->setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    // Save keeps its default key; the added one and every key of a free command can go.
    struct Case
    {
        const char* id;
        std::vector<bool> closable;
    };
    // The flags follow the order of the chips, so {false, true} means the default ctrl+S can't be
    // closed while the added ctrl+R can.
    for (const auto& c : {Case{"file--save", {false, true}}, Case{"edit--find", {true}}})
    {
        auto* row = editor().getRowComponent(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        std::vector<bool> closable;
        for (auto* chip : row->getChildren())
            if (dynamic_cast<mivo::SvgPushButton*>(chip) == nullptr)
                closable.push_back(optionsrig::findChild<mivo::SvgPushButton>(*chip) != nullptr);
        EXPECT_EQ(closable, c.closable) << c.id;
    }

    auto* row = editor().getRowComponent("file--save");
    // The loop keeps the last close button it meets. In this row only the ctrl+R chip has one, so
    // that is the one clicked.
    mivo::SvgPushButton* close = nullptr;
    for (auto* chip : row->getChildren())
        if (dynamic_cast<mivo::SvgPushButton*>(chip) == nullptr)
            if (auto* button = optionsrig::findChild<mivo::SvgPushButton>(*chip))
                close = button;
    ASSERT_NE(close, nullptr);
    // A click needs both the press and the release, here sent straight to the button at the same
    // point inside it. The click also selects the row.
    close->mouseDown(optionsrig::mouseEventAt(*close, {4, 4}));
    close->mouseUp(optionsrig::mouseEventAt(*close, {4, 4}));
    EXPECT_TRUE(item("file--save")->isSelected());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    EXPECT_EQ(keysOf("file--save"), std::vector<juce::KeyPress>{ctrlS});
    // The removal is complete only after the loop has run, and the row may have been rebuilt by
    // then, so it is fetched again instead of using the old pointer.
    row = editor().getRowComponent("file--save");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getNumChildComponents(), 2); // the default chip and the add button
    page->removeFromDesktop();
}
