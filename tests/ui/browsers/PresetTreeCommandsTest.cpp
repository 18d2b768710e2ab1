/*
 * Tests the commands that the tree items offer in their menus, and what these do to folders,
 * settings and the selection. A command is started by calling menuItemChosen on an item, so no
 * menu has to be shown. Commands that need a name open a modal dialog, which submitName fills in,
 * and deletions ask through an alert, which answerAlert closes. Items are looked up by path again
 * after a change, because renaming or deleting alters which paths exist. The name validators are
 * also tested directly, without a dialog.
 */
#include "ManagerFixture.h"

#include "ui/browsers/PresetNameValidators.h"
#include "widgets/lookandfeel/RYNModalDialogWindow.h"

namespace
{
class PresetTreeCommandsTest : public ManagerFixture
{
protected:
    // Flattens a menu into one string, with "id text;" for a command and "-;" for a separator, so
    // that one comparison covers ids, wording and order. An item without commands gives "". The
    // path must exist, since the item is used unchecked.
    juce::String menuOf(const juce::String& path)
    {
        juce::String text;
        const auto menu = item(path)->makeMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& entry = it.getItem();
            text << (entry.isSeparator ? juce::String("-") : juce::String(entry.itemID) + " " + entry.text)
                 << ";";
        }
        return text;
    }

    // Reaches the dialog through the current modal window, as the first child of its content. The
    // result is null when nothing is modal or when something else is, which submitName uses to
    // tell that the dialog has closed.
    GenericNameDialog* nameDialog()
    {
        auto* window = dynamic_cast<RYNModalDialogWindow*>(juce::Component::getCurrentlyModalComponent());
        return window == nullptr
                   ? nullptr
                   : dynamic_cast<GenericNameDialog*>(window->getContentComponent()->getChildComponent(0));
    }

    /** Types into the open name dialog and presses OK; the warning that refused it, or "". */
    juce::String submitName(const juce::String& name)
    {
        auto* dialog = nameDialog();
        // The ASSERT macros need a function returning void, so the failure is recorded with EXPECT
        // and the function is left by hand.
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr)
            return "no dialog";
        dialog->getEditor().setText(name, false);
        dialog->buttonClicked(&dialog->getOkButton());
        settle();
        // A refused name raises an alert over the dialog. Once that is answered the dialog can
        // still be used, so a test may call submitName again with another name.
        if (auto* alert = currentAlert())
        {
            const auto message = messageOf(*alert);
            answerAlert("OK");
            return message;
        }
        // An accepted name closes the dialog. Waiting for that, and settling afterwards, lets the
        // command take effect before the caller checks it.
        loop.runUntil([this] { return nameDialog() == nullptr; });
        settle();
        return {};
    }
};
} // namespace

TEST_F(PresetTreeCommandsTest, EachKindOffersItsCommands)
{
    settings.setValue("PresetCategories", "pads");
    open(PresetManagerComponent::openMode);
    // Opened so that the items below these two roots can be looked up.
    item("[User]")->setOpen(true);
    item("[Ctgr]")->setOpen(true);

    EXPECT_EQ(menuOf("[Fact]"), "1 Restore Factory Presets;");
    EXPECT_EQ(menuOf("[User]"), "2 New Folder;-;5 Show Directory;");
    EXPECT_EQ(menuOf("[User]/Drums"), "2 New Folder;3 Rename Folder;4 Delete Folder;-;5 Show Directory;");
    EXPECT_EQ(menuOf("[Ctgr]"), "6 New Category;");
    EXPECT_EQ(menuOf("[Ctgr]/pads"), "7 Rename Category;8 Delete Category;");
    for (const auto* path : {"[Fvrt]", "[Rcnt]"})
        EXPECT_EQ(menuOf(path), "") << path;
}

TEST_F(PresetTreeCommandsTest, TheNameChecksRefuseWhatWouldBreakTheListOrTheFolder)
{
    // An empty message means that the name is accepted.
    struct Case
    {
        juce::String name, message;
    };
    const juce::String taken = "A category with that name already exists. Please choose another name.";
    const juce::String invalid = "This name cannot be used because it contains invalid letters.";
    const juce::StringArray categories{"Bass", "pads"};

    // Names are compared without letter case, so "bass" collides with "Bass". A comma is refused
    // because the setting stores the categories as one comma-separated list.
    NewGroupNameValidator fresh(categories);
    for (const auto& c :
         {Case{"", "Please specify a name for this category."}, Case{"bass", taken}, Case{"a,b", invalid},
          Case{"..", invalid}, Case{"tab\there", invalid}, Case{"Keys", ""}})
        EXPECT_EQ(fresh.check(c.name), c.message) << c.name;

    // Only the exact old name passes as unchanged. "BASS" differs from it in case and is then
    // found to be taken by "Bass" itself.
    RenameGroupNameValidator rename("Bass", categories);
    for (const auto& c :
         {Case{"Bass", ""}, Case{"BASS", taken}, Case{"", "Please specify a new name for this category."},
          Case{"Pads", taken}, Case{"Sub", ""}})
        EXPECT_EQ(rename.check(c.name), c.message) << c.name;

    rig.presets.getChildFile("Keys").createDirectory();
    // This check looks at the disk: the file Alpha.xml blocks the name just as the folder Keys
    // does, while the folder's own name passes although it exists.
    RenameFolderNameValidator folder("Drums", rig.presets.getFullPathName());
    for (const auto& c :
         {Case{"Drums", ""}, Case{"", "Please specify a new name for this folder."},
          Case{"Keys", "A folder with that name already exists. Please choose another name."},
          Case{"Alpha.xml", "A folder with that name already exists. Please choose another name."},
          Case{"Beats", ""}})
        EXPECT_EQ(folder.check(c.name), c.message) << c.name;
    // Here only the refusal counts, whatever its wording.
    EXPECT_NE(folder.check(".."), "");
    EXPECT_NE(folder.check("a/b"), "");
}

TEST_F(PresetTreeCommandsTest, CategoriesAreCreatedRenamedAndDeletedInTheSettingsOnly)
{
    settings.setValue("PresetCategories", "pads");
    open(PresetManagerComponent::openMode);
    item("[Ctgr]")->setOpen(true);

    item("[Ctgr]")->menuItemChosen(PresetTreeViewItem::newCategoryItem);
    EXPECT_EQ(submitName("  Bass  "), "");
    EXPECT_EQ(settings.getValue("PresetCategories"), "Bass,pads") << "trimmed and sorted";
    ASSERT_NE(item("[Ctgr]/Bass"), nullptr);

    item("[Ctgr]/Bass")->menuItemChosen(PresetTreeViewItem::renameCategoryItem);
    // The refusal leaves the dialog open, and the next line enters "Sub" into the same one.
    EXPECT_EQ(submitName("bass"), "A category with that name already exists. Please choose another name.");
    EXPECT_EQ(submitName("Sub"), "");
    // The order ignores letter case: with it, "Sub" would come before "pads".
    EXPECT_EQ(settings.getValue("PresetCategories"), "pads,Sub");
    EXPECT_EQ(manager->getSelectedFolder(), "[Ctgr]/Sub");

    item("[Ctgr]/Sub")->menuItemChosen(PresetTreeViewItem::deleteCategoryItem);
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(messageOf(*currentAlert()), "Would you like to delete this category?");
    answerAlert("No");
    EXPECT_EQ(settings.getValue("PresetCategories"), "pads,Sub");

    // The first deletion was declined and changed nothing, so the command is given again. After
    // "Yes" the selection falls back to the parent, as the selected item is gone.
    item("[Ctgr]/Sub")->menuItemChosen(PresetTreeViewItem::deleteCategoryItem);
    answerAlert("Yes");
    EXPECT_EQ(settings.getValue("PresetCategories"), "pads");
    EXPECT_EQ(item("[Ctgr]/Sub"), nullptr);
    EXPECT_EQ(manager->getSelectedFolder(), "[Ctgr]");
    // The four files are Alpha, Kick, Snare and Tom, counted through all subfolders.
    EXPECT_EQ(rig.presets.findChildFiles(juce::File::findFiles, true, "*.xml").size(), 4)
        << "no preset touched";
}

TEST_F(PresetTreeCommandsTest, FoldersAreRenamedAndARenameToTheOwnNameChangesNothing)
{
    open(PresetManagerComponent::openMode);
    selectFolder("[User]/Drums");

    item("[User]/Drums")->menuItemChosen(PresetTreeViewItem::renameFolderItem);
    ASSERT_NE(nameDialog(), nullptr);
    EXPECT_EQ(nameDialog()->getEditor().getText(), "Drums");
    // The old name is accepted and nothing is renamed, so the files and the selection stay as they
    // were.
    EXPECT_EQ(submitName("Drums"), "");
    EXPECT_TRUE(rig.presets.getChildFile("Drums/Kick.xml").existsAsFile());
    EXPECT_EQ(manager->getSelectedFolder(), "[User]/Drums");

    item("[User]/Drums")->menuItemChosen(PresetTreeViewItem::renameFolderItem);
    EXPECT_EQ(submitName("Beats"), "");
    EXPECT_TRUE(rig.presets.getChildFile("Beats/Kick.xml").existsAsFile());
    EXPECT_FALSE(rig.presets.getChildFile("Drums").exists());
    EXPECT_EQ(manager->getSelectedFolder(), "[User]/Beats");
    // The selection follows the renamed folder, and its presets are searched for again under the
    // new path, so the result has to be awaited.
    waitForSearch();
    EXPECT_EQ(foundPaths(), "[User]/Beats/Kick.xml,[User]/Beats/Snare.xml");
}

TEST_F(PresetTreeCommandsTest, AFolderGoesToTheTrashOrStaysWithAWarningWhenThereIsNone)
{
    // Declared before the guard that uses it, so it is destroyed after it: locals go in reverse
    // order.
    testsupport::TempFolder home{"tav-home"};
    ScopedHome scopedHome(home.get());
    open(PresetManagerComponent::openMode);
    selectFolder("[User]/Drums/Deep");

    item("[User]/Drums/Deep")->menuItemChosen(PresetTreeViewItem::deleteFolderItem);
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(messageOf(*currentAlert()), "Would you like to delete this folder and all of its contents?");
    answerAlert("Yes");
    // The new home has no trash folder yet, so a second alert follows the confirmation and the
    // folder stays where it is.
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(
        messageOf(*currentAlert()),
        "The folder could not be deleted. Please ensure that you have permission to delete this folder.");
    answerAlert("OK");
    EXPECT_TRUE(rig.presets.getChildFile("Drums/Deep/Tom.xml").existsAsFile());
    EXPECT_NE(item("[User]/Drums/Deep"), nullptr);

    // With this folder in place the same command succeeds: Deep arrives there with its contents,
    // and the selection moves up to Drums.
    const auto trash = home.get().getChildFile(".local/share/Trash/files");
    ASSERT_TRUE(trash.createDirectory());
    item("[User]/Drums/Deep")->menuItemChosen(PresetTreeViewItem::deleteFolderItem);
    answerAlert("Yes");
    EXPECT_EQ(currentAlert(), nullptr);
    EXPECT_FALSE(rig.presets.getChildFile("Drums/Deep").exists());
    EXPECT_TRUE(trash.getChildFile("Deep/Tom.xml").existsAsFile());
    EXPECT_EQ(item("[User]/Drums/Deep"), nullptr);
    EXPECT_EQ(manager->getSelectedFolder(), "[User]/Drums");
}

TEST_F(PresetTreeCommandsTest, RestoringTheFactoryPresetsRelistsThemAtOnce)
{
    // Deleted factory presets are recorded as a list of paths in the settings. With 1 and 3 in it
    // only 2 is listed, and restoring empties the list.
    settings.setValue("DeletedFactoryPresets", "[Fact]/1,[Fact]/3");
    open(PresetManagerComponent::openMode);
    EXPECT_EQ(foundPaths(), "[Fact]/2");

    item("[Fact]")->menuItemChosen(PresetTreeViewItem::restoreFactoryPresetsItem);
    waitForSearch();
    EXPECT_EQ(foundPaths(), "[Fact]/1,[Fact]/2,[Fact]/3");
    EXPECT_EQ(settings.getValue("DeletedFactoryPresets"), "");
}

TEST_F(PresetTreeCommandsTest, AFolderNamedLikeAShellCommandIsListedAndShownWithoutAShell)
{
    // A shell given this name would run "touch x" and leave a file called x behind, which is the
    // trace the test looks for.
    const auto odd = rig.presets.getChildFile("$(touch x)");
    ASSERT_TRUE(odd.createDirectory());
    // A file x may already lie in the working directory, so the test compares before and after
    // instead of demanding that there is none.
    const auto before = juce::File::getCurrentWorkingDirectory().getChildFile("x").exists();

    open(PresetManagerComponent::openMode);
    item("[User]")->setOpen(true);
    ASSERT_NE(item("[User]/$(touch x)"), nullptr);
    item("[User]/$(touch x)")->menuItemChosen(PresetTreeViewItem::showDirectoryItem);
    // Gives a process started by the command time to leave its trace. The checks then cover the
    // folders it might have run in: the working directory, the preset folder and the odd folder
    // itself.
    juce::Thread::sleep(300);

    EXPECT_EQ(juce::File::getCurrentWorkingDirectory().getChildFile("x").exists(), before);
    EXPECT_FALSE(rig.presets.getChildFile("x").exists());
    EXPECT_FALSE(odd.getChildFile("x").exists());
}
