/*
 * Runs a QuickDialog over the fragments of a real library and checks which rows it lists, how tall
 * it gets, how keys move and confirm the selection, and what a row paints. The tests go through
 * open(), which builds a dialog, fills it, sets the text and runs the message loop until the
 * result is laid out. Choices listens to the dialog and keeps its records across several calls of
 * open(), so tests reset it where old counts would matter. Children of the dialog are reached by
 * component ID, and painting is judged by counting pixels in an image of row 0.
 */
#include "support/MessageLoop.h"
#include "support/TempFolder.h"
#include "support/XErrors.h"

#include "foundation/settings/Shortcuts.h"
#include "library/Library.h"
#include "ui/library/QuickDialog.h"
#include "widgets/controls/SearchComponent.h"
#include "widgets/popup/HoverBox.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Searches depth first: a child's whole subtree is looked through before its next sibling. The
// parent itself is not compared, and nullptr means that no descendant has the ID.
juce::Component* findInDialog(juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* found = findInDialog(*child, id))
            return found;
    }
    return nullptr;
}

// Visits a folder's own fragments before those of its subfolders, which is also the order in which
// open() adds them to the dialog.
void visitFragments(library::LibFolder& folder, const std::function<void(library::LibFragment&)>& visit)
{
    for (int i = 0; i < folder.getNumFragments(); ++i)
        visit(*folder.getFragment(i));
    for (int i = 0; i < folder.getNumFolders(); ++i)
        visitFragments(*folder.getFolder(i), visit);
}

struct Choices : library::QuickDialog::Listener
{
    // Appends the name but overwrites the place, so after several choices "where" describes the
    // last one. The fragment must not be null.
    void fragmentChosen(library::QuickDialog&, const library::LibFragment* fragment, int parentId,
                        const juce::Point<int>& position) override
    {
        chosen.add(fragment->getName());
        where = {parentId, position};
    }

    void dialogClosed(library::QuickDialog&) override { ++closed; }

    juce::StringArray chosen;
    std::pair<int, juce::Point<int>> where;
    int closed = 0;
};

class QuickDialogTest : public ::testing::Test
{
protected:
    QuickDialogTest()
    {
        library = library::createLibrary(home.get().getFullPathName());
        const int group = shortcuts.addGroup("Modules");
        shortcuts.addCommand("modules--add-add", "Add add",
                             {juce::KeyPress('a', juce::ModifierKeys::altModifier, 0)}, group,
                             keyboard::Shortcuts::freeKeys);
    }

    /** A dialog over the built-in items that can go to the top level of the patch, listing the text. */
    library::QuickDialog& open(const juce::String& text)
    {
        // Replaces the dialog of an earlier call, which leaves references to that one dangling.
        // The 3 and {40, 50} come back unchanged as parentId and position when an item is chosen.
        dialog = library::QuickDialog::create(shortcuts, 3, {40, 50});
        dialog->addListener(&choices);
        visitFragments(*library->getFolder(0),
                       [this](library::LibFragment& fragment)
                       {
                           if (fragment.canCreateIn(0))
                               dialog->addFragment(&fragment);
                       });
        dialog->setText(text);
        // The list is filled from the message loop, not inside setText(). A height of 32 means it
        // has not happened yet; even a text without matches ends at 33, so the wait finishes for
        // it too.
        loop.runUntil([this] { return dialog->getHeight() != 32; });
        return *dialog;
    }

    juce::ListBox& list() { return *dynamic_cast<juce::ListBox*>(findInDialog(*dialog, "list")); }
    SearchComponent& search() { return *dynamic_cast<SearchComponent*>(findInDialog(*dialog, "search")); }

    /** Every row's item, chosen one after the other. */
    juce::StringArray listed()
    {
        choices.chosen.clear();
        // Return leaves the dialog in place, so the rows can be chosen one after the other from
        // the same list.
        for (int row = 0; row < list().getModel()->getNumRows(); ++row)
        {
            list().selectRow(row);
            dialog->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        }
        return choices.chosen;
    }

    /** Row 0 as the list paints it. */
    juce::Image paintRow(bool selected = false)
    {
        // The image starts out transparent, so pixels the row does not paint count neither as
        // white nor as highlight.
        juce::Image image(juce::Image::ARGB, 320, 58, true);
        juce::Graphics g(image);
        list().getModel()->paintListBoxItem(0, g, 320, 58, selected);
        return image;
    }

    static int countPixels(const juce::Image& image, juce::Rectangle<int> area,
                           const std::function<bool(juce::Colour)>& wanted)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += wanted(image.getPixelAt(x, y)) ? 1 : 0;
        return count;
    }

    // Accepts less than 8 of difference per channel, for example green from 177 to 191 around 0xb8
    // (184). Blends with the background at the edges of letters mostly fall outside.
    static bool isHighlight(juce::Colour c)
    {
        return std::abs(c.getRed() - 0xff) < 8 && std::abs(c.getGreen() - 0xb8) < 8 &&
               std::abs(c.getBlue() - 0x6c) < 8;
    }

    testsupport::MessageLoop loop;
    testsupport::TempFolder home;
    std::unique_ptr<library::Library> library;
    keyboard::Shortcuts shortcuts;
    // Declared after the library and the shortcuts, so it is destroyed before the objects it was
    // given.
    std::unique_ptr<library::QuickDialog> dialog;
    Choices choices;
};

} // namespace

TEST_F(QuickDialogTest, ListsTheBestMatchesFirstWhateverTheLetterCase)
{
    // Names with the text as a whole word come first, then those with it inside a longer word,
    // alphabetically in both groups: "uncouple note" precedes "distinguish notes". For "ran" there
    // is no whole word, so "data branch" leads and letter case does not affect the order.
    const struct
    {
        const char* text;
        juce::StringArray names;
    } cases[] = {
        {"note",
         {"couple note", "give note id", "note priority", "pack note", "uncouple note", "distinguish notes",
          "pack noteoff", "pack noteon", "unpack noteoff", "unpack noteon"}},
        {"ran", {"data branch", "MIDI branch", "random", "random list", "transpose"}},
        {"add", {"add"}},
        {"ADD", {"add"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        open(c.text);
        EXPECT_EQ(list().getSelectedRow(), 0);
        EXPECT_EQ(listed(), c.names);
        EXPECT_EQ(choices.where, std::make_pair(3, juce::Point<int>(40, 50)));
    }
}

TEST_F(QuickDialogTest, TheDialogGrowsWithItsMatchesUpTo533Pixels)
{
    const struct
    {
        const char* text;
        // A row takes 58 pixels and the rest of the dialog 33: 32 above the list and 1 below. Five
        // matches give 5 * 58 + 33 = 323; the ten of "note" would need 613 and are cut to 533.
        int height;
    } cases[] = {{"note", 533}, {"ran", 5 * 58 + 33}, {"add", 58 + 33}, {"no such thing", 33}};

    for (auto c : cases)
    {
        SCOPED_TRACE(c.text);
        open(c.text);
        EXPECT_EQ(dialog->getBounds(), juce::Rectangle<int>(0, 0, 320, c.height));
        EXPECT_EQ(list().getBounds(), juce::Rectangle<int>(1, 32, 318, c.height - 33));
    }

    // The last case left the list empty, so Return has no row to choose but still closes the
    // dialog.
    choices = {};
    search().textEditorReturnKeyPressed(search().getEditor());
    EXPECT_TRUE(choices.chosen.isEmpty()) << "nothing to choose";
    EXPECT_EQ(choices.closed, 1);
}

TEST_F(QuickDialogTest, UpAndDownMoveTheSelectionWithinTheList)
{
    open("ran");
    auto& editor = search().getEditor();
    editor.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(list().getSelectedRow(), 0) << "up on the first row";

    // Five rows match, so six steps down from row 0 would pass the end; the selection stops at row
    // 4. One step up then gives row 3, "random list".
    for (int i = 0; i < 6; ++i)
        editor.keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(list().getSelectedRow(), 4) << "down on the last row";

    editor.keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    search().textEditorReturnKeyPressed(editor);
    EXPECT_EQ(choices.chosen, juce::StringArray("random list"));
    EXPECT_EQ(choices.closed, 1);

    search().textEditorEscapeKeyPressed(editor);
    EXPECT_EQ(choices.chosen.size(), 1) << "escape chooses nothing";
    EXPECT_EQ(choices.closed, 2);
}

TEST_F(QuickDialogTest, ReturnTypedRightAfterLettersChoosesTheBestMatchOfTheWholeText)
{
    open("ran");
    auto& editor = search().getEditor();
    // No messages are handled between these keys, so the list can still be the one for "ran",
    // headed by "data branch". Return has to wait for the matches of "random".
    for (const auto c : juce::String("dom"))
        editor.keyPressed(juce::KeyPress((int)c, 0, c));
    editor.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));

    ASSERT_TRUE(loop.runUntil([this] { return choices.closed == 1; }, 2000));
    EXPECT_EQ(choices.chosen, juce::StringArray("random"));
}

TEST_F(QuickDialogTest, TheSearchTextIsHighlightedInTheNames)
{
    for (auto text : {"add", "ADD"})
    {
        SCOPED_TRACE(text);
        open(text);
        EXPECT_GT(countPixels(paintRow(), {22, 2, 60, 16}, isHighlight), 20);
    }

    open("");
    EXPECT_EQ(countPixels(paintRow(), {0, 0, 320, 58}, isHighlight), 0) << "no text, no highlight";
}

TEST_F(QuickDialogTest, AnAddCommandsKeysShowAtTheRightOfItsRow)
{
    const auto white = [](juce::Colour c) { return c.getBrightness() > 0.9f; };
    const juce::Rectangle<int> keyArea(240, 2, 80, 16);

    open("add");
    EXPECT_GT(countPixels(paintRow(), keyArea, white), 10);

    // The same dialog is painted again without a new open(), so the row must take its keys from
    // the shortcuts' current state.
    shortcuts.clearKeys("modules--add-add");
    EXPECT_EQ(countPixels(paintRow(), keyArea, white), 0);
}

TEST_F(QuickDialogTest, ChoosingInAHoverBoxClosesIt)
{
    testsupport::ignoreXErrors();
    juce::Component window;
    window.setSize(800, 700);
    window.addToDesktop(0);
    window.setVisible(true);

    auto& shown = open("ran");
    // Gives up ownership before the box gets the component, or the fixture would delete it a
    // second time. From here on list() and search() cannot be used, as they go through the now
    // empty pointer.
    dialog.release();
    auto box = HoverBox::show(&shown, &window, {100, 100, 322, shown.getHeight() + 2}, false);
    ASSERT_NE(box.getComponent(), nullptr);
    loop.runUntil([] { return false; }, 100);
    EXPECT_TRUE(box->isVisible());

    shown.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(choices.chosen, juce::StringArray("data branch"));
    EXPECT_EQ(choices.closed, 1);
    EXPECT_TRUE(loop.runUntil([&box] { return box == nullptr || !box->isVisible(); }));
    // Allows the box up to 500 ms to be deleted before the window it was shown over goes out of
    // scope.
    loop.runUntil([&box] { return box == nullptr; }, 500);
}
