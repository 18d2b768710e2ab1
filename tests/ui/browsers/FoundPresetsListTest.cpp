/*
 * Checks the list of found presets inside an open preset manager: its menu, favourites, selection,
 * drag text and deletion. Most tests open the manager on an empty list and hand it made-up entries
 * through arrive, then act on the table or the list and compare paths, settings, alerts and files.
 * Entries need no file behind them, which lets a test mix real files with missing ones. Work that
 * passes through messages or alerts is waited for with the fixture's helpers before results are
 * read.
 */
#include "ManagerFixture.h"

#include "foundation/files/Locations.h"

namespace
{
// Makes an entry from its path and kind alone; the folder is derived from the path, and no file is
// looked up.
presetfinder::PresetEntry entry(const juce::String& path, int kind, const juce::String& name = "P")
{
    presetfinder::PresetEntry e;
    e.path = path;
    e.place = filesystem::getContainingFolder(path);
    e.name = name;
    e.kind = kind;
    // These three kinds are programs inside a bank. Kind 5, used below for "Single.fxb", is not
    // among them.
    e.inBank = kind == presetfinder::PresetEntry::hostBankProgram ||
               kind == presetfinder::PresetEntry::userBankProgram ||
               kind == presetfinder::PresetEntry::fxbBankProgram;
    return e;
}

// Adds to the manager fixture the means to fill the list by hand and to read its menu as text.
class FoundPresetsListTest : public ManagerFixture
{
protected:
    /** Opens a manager whose list is filled by the test, batch by batch, as the finder fills it. */
    void openEmpty(int mode = PresetManagerComponent::openMode)
    {
        open(mode);
        // This folder lists nothing here, so the rows a test sees are the ones it sends, at the
        // indexes it expects.
        selectFolder("[Ctgr]");
        ASSERT_EQ(manager->getFoundPresets().size(), 0);
    }

    void arrive(std::vector<presetfinder::PresetEntry> batch)
    {
        auto& presets = manager->getFoundPresets();
        // The batch goes in first and the broadcast follows, so listeners find the new entries
        // when they are told.
        presets.append(std::move(batch));
        presets.broadcast();
    }

    // Writes the menu as one string: each item as its id and text, with the shortcut in brackets
    // if it has one, each separator as "-", and ";" after both. An item 2 with a shortcut reads "2
    // Delete [key];".
    juce::String menuOf(const presetfinder::PresetEntry& preset)
    {
        juce::String text;
        const auto menu = found().makeMenu(preset);
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            text << (item.isSeparator ? juce::String("-")
                                      : juce::String(item.itemID) + " " + item.text +
                                            (item.shortcutKeyDescription.isEmpty()
                                                 ? ""
                                                 : " [" + item.shortcutKeyDescription + "]"))
                 << ";";
        }
        return text;
    }
};
} // namespace

TEST_F(FoundPresetsListTest, TheMenuOffersWhatThePresetAllows)
{
    host.bind("edit--delete", juce::KeyPress(juce::KeyPress::deleteKey));
    openEmpty();
    manager->getFavourites().add("[User]/Fav.xml");
    // Taken from the shortcuts rather than written out, so the expected menus hold whatever name
    // the key is given.
    const auto key = host.shortcuts.getKeyDescription("edit--delete");

    struct Case
    {
        presetfinder::PresetEntry preset;
        juce::String menu;
    };
    // What an entry is decides its menu: a factory program can be deleted but has no directory to
    // show, host and user bank programs offer favourites alone, and a user preset offers
    // everything. The last case differs from the one before it by being a favourite already.
    for (const auto& c :
         {Case{entry("[Fact]/2", presetfinder::PresetEntry::factoryProgram),
               "3 Add to Favourites;-;2 Delete [" + key + "];"},
          Case{entry("[BkCk]/1", presetfinder::PresetEntry::hostBankProgram), "3 Add to Favourites;"},
          Case{entry("[UsBk]/B.xml/1", presetfinder::PresetEntry::userBankProgram), "3 Add to Favourites;"},
          Case{entry("[User]/A.xml", presetfinder::PresetEntry::userPreset),
               "3 Add to Favourites;-;2 Delete [" + key + "];-;5 Show Directory;"},
          Case{entry("[User]/Fav.xml", presetfinder::PresetEntry::userPreset),
               "4 Remove from Favourites;-;2 Delete [" + key + "];-;5 Show Directory;"}})
        EXPECT_EQ(menuOf(c.preset), c.menu) << c.preset.path;

    // A file gone from disk is not shown, and nothing complains.
    found().menuItemChosen(FoundPresetsList::showDirectoryItem, entry("[User]/Gone.xml", 2));
    EXPECT_EQ(currentAlert(), nullptr);
}

TEST_F(FoundPresetsListTest, AddingToTheFavouritesAddsOnlyThoseNotThereAndRemovingTakesThemAway)
{
    openEmpty();
    arrive({entry("[User]/A.xml", 2), entry("[User]/B.xml", 2), entry("[Fact]/1", 1)});
    // Differs from the listed "[User]/B.xml" in case alone and must count as the same preset, so
    // adding later leaves this spelling in place and makes no second entry.
    manager->getFavourites().add("[user]/b.XML");
    table().selectRangeOfRows(0, 2);
    ASSERT_EQ(found().getView().getNumSelected(), 3);

    // The menu was opened on A, yet the command works on the three selected rows: B is there
    // already, so A and the factory preset are appended.
    found().menuItemChosen(FoundPresetsList::addToFavouritesItem, entry("[User]/A.xml", 2));
    EXPECT_EQ(manager->getFavourites().toString(), "[user]/b.XML,[User]/A.xml,[Fact]/1");

    // Selecting row 1 drops the other rows, so the removal concerns B alone, again matched
    // regardless of case.
    table().selectRow(1);
    found().menuItemChosen(FoundPresetsList::removeFromFavouritesItem, entry("[User]/B.xml", 2));
    EXPECT_EQ(manager->getFavourites().toString(), "[User]/A.xml,[Fact]/1");

    manager.reset();
    EXPECT_EQ(settings.getValue("Favourites"), "[User]/A.xml,[Fact]/1") << "kept when the manager goes";
}

TEST_F(FoundPresetsListTest, SelectingShowsTheDetailsInOpenModeAndNamesTheSaveInSaveMode)
{
    auto preset = entry("[User]/A.xml", 2, "Alpine");
    preset.author = "Ann";
    preset.notes = "n";
    preset.tags = "t";

    openEmpty();
    arrive({preset});
    table().selectRow(0);
    EXPECT_EQ(row("name").getText(), "Alpine");
    EXPECT_EQ(row("author").getText(), "Ann");
    EXPECT_EQ(row("modified").getText(), "-") << "no file time";
    EXPECT_TRUE(child<juce::Button>("accept").isEnabled());

    // Save mode shows the document's own attributes, so this author has to survive the selection
    // of Ann's preset.
    rig.document.getPresetAttributes().setAuthor("Me");
    open(PresetManagerComponent::saveMode);
    // Drops what the manager's own search found, so that row 0 is the preset sent next.
    manager->getFinder().stopAndClear();
    arrive({preset});
    table().selectRow(0);
    EXPECT_EQ(row("name").getText(), "Alpine");
    EXPECT_EQ(row("author").getText(), "Me") << "only the name is taken";
}

TEST_F(FoundPresetsListTest, APendingPathIsSelectedWhenItArrivesAndDroppedByTheUsersChoice)
{
    openEmpty();
    // The path is remembered until a batch brings it: the first batch lacks C and selects nothing,
    // the second has it, and the wait is over.
    found().selectWhenFound("[User]/C.xml");
    arrive({entry("[User]/A.xml", 2), entry("[User]/B.xml", 2)});
    EXPECT_TRUE(selectedPaths().isEmpty());
    arrive({entry("[User]/C.xml", 2)});
    EXPECT_EQ(selectedPaths(), juce::StringArray("[User]/C.xml"));
    EXPECT_FALSE(found().hasPendingSelection());

    // Going to another folder and back empties the list, so the second half starts afresh.
    selectFolder("[Fvrt]");
    selectFolder("[Ctgr]");
    found().selectWhenFound("[User]/C.xml");
    arrive({entry("[User]/A.xml", 2)});
    // A choice made by hand ends the wait, so C arriving afterwards must not take the selection
    // from A.
    table().selectRow(0);
    arrive({entry("[User]/C.xml", 2)});
    EXPECT_EQ(selectedPaths(), juce::StringArray("[User]/A.xml"));
}

TEST_F(FoundPresetsListTest, SwitchingBetweenGridAndListKeepsTheSelection)
{
    openEmpty();
    arrive({entry("[User]/A.xml", 2), entry("[User]/B.xml", 2), entry("[User]/C.xml", 2)});
    table().setSelectedRows(juce::SparseSet<int>(), juce::dontSendNotification);
    table().selectRow(0);
    // The last argument keeps row 0 selected, so A and C are selected with B left out between
    // them.
    table().selectRow(2, false, false);
    table().getHeader().setSortColumnId(ListWrapper::nameColumn, false);
    settle();

    // Mode 0 is the grid and 1 the list, so this crosses over in both directions.
    for (int mode : {0, 1, 0})
    {
        manager->getUiState().setViewMode(mode);
        settle();
        auto selected = selectedPaths();
        // The views may order the rows differently; sorting the paths makes this a test of which
        // presets are selected, not of their order.
        selected.sort(false);
        EXPECT_EQ(selected, juce::StringArray({"[User]/A.xml", "[User]/C.xml"})) << mode;
    }
}

TEST_F(FoundPresetsListTest, ADragCarriesTheFirstLocationThenEachPathAndWhetherItIsCopiedOrMoved)
{
    auto factory = entry("[Fact]/2", presetfinder::PresetEntry::factoryProgram);
    factory.place = "[Fact]";
    auto user = entry("[User]/Drums/Kick.xml", presetfinder::PresetEntry::userPreset);
    auto bank = entry("[UsBk]/B.xml/3", presetfinder::PresetEntry::userBankProgram);

    // The first line is the place of the first preset alone; then come two lines for each preset,
    // its path and what a drop does. The user's file is moved, while factory and bank programs are
    // copied.
    EXPECT_EQ(makeDragDescription({factory, user}), "[Fact]\n[Fact]/2\ncopy\n[User]/Drums/Kick.xml\nmove\n");
    EXPECT_EQ(makeDragDescription({user, bank}),
              "[User]/Drums\n[User]/Drums/Kick.xml\nmove\n[UsBk]/B.xml/3\ncopy\n");
    EXPECT_EQ(makeDragDescription({}), "");

    bank.name = "Deep";
    // The label tells the bank kinds apart by a suffix, while a user preset shows its bare name.
    EXPECT_EQ(getPresetLabel(bank), "Deep (xml bank)");
    EXPECT_EQ(getPresetLabel(entry("[UsFb]/F.fxb/2", 4, "F")), "F (fxb)");
    EXPECT_EQ(getPresetLabel(entry("[BkCk]/1", 0, "H")), "H (bank)");
    EXPECT_EQ(getPresetLabel(user), "P");
}

TEST_F(FoundPresetsListTest, DeletingAsksFirstAndNoChangesNothing)
{
    openEmpty();
    arrive({entry("[Fact]/1", 1), entry("[Fact]/2", 1)});

    // One row, then two, to see the question in the singular and the plural.
    for (int count : {1, 2})
    {
        table().selectRangeOfRows(0, count - 1);
        found().deleteSelected();
        ASSERT_NE(currentAlert(), nullptr);
        EXPECT_EQ(messageOf(*currentAlert()), count == 1
                                                  ? "Are you sure you want to remove the selected preset?"
                                                  : "Are you sure you want to remove the selected presets?");
        answerAlert("No");
        EXPECT_EQ(manager->getFoundPresets().size(), 2);
        // Deleting a factory preset is recorded under this key, so its absence shows that "No" hid
        // nothing.
        EXPECT_FALSE(settings.containsKey("DeletedFactoryPresets"));
    }
}

TEST_F(FoundPresetsListTest, DeletingHidesFactoryPresetsTrashesFilesAndLeavesBankEntries)
{
    testsupport::TempFolder home{"tav-home"};
    ScopedHome scopedHome(home.get());
    const auto trash = home.get().getChildFile(".local/share/Trash/files");
    // JUCE moves a file to the trash only if a trash folder exists, so the test has to make it
    // first.
    ASSERT_TRUE(trash.createDirectory());
    rig.presets.getChildFile("Single.fxb").replaceWithText("fxb");

    openEmpty();
    // One entry for each outcome: the factory preset gets hidden, Alpha and Single go to the
    // trash, the two bank entries stay, and Gone has no file but still leaves the list.
    arrive({entry("[Fact]/2", 1, "F"), entry("[User]/Alpha.xml", 2, "Alpha"), entry("[UsBk]/B.xml/1", 3),
            entry("[UsBk]/B.xml/2", 3), entry("[UsFb]/Single.fxb/0", 5, "Single"),
            entry("[User]/Gone.xml", 2, "Gone")});
    // The first three lose their place among the favourites with their presets; the last belongs
    // to no deleted entry and has to stay.
    for (const auto* path : {"[Fact]/2", "[User]/Alpha.xml", "[UsFb]/Single.fxb/0", "[Fvrt]/kept"})
        manager->getFavourites().add(path);
    table().selectRangeOfRows(0, 5);

    found().deleteSelected();
    answerAlert("Yes");

    EXPECT_EQ(currentAlert(), nullptr) << "a file already gone is no failure";
    EXPECT_EQ(foundPaths(), "[UsBk]/B.xml/1,[UsBk]/B.xml/2");
    EXPECT_EQ(settings.getValue("DeletedFactoryPresets"), "[Fact]/2");
    EXPECT_EQ(manager->getFavourites().toString(), "[Fvrt]/kept");
    EXPECT_TRUE(trash.getChildFile("Alpha.xml").existsAsFile());
    EXPECT_TRUE(trash.getChildFile("Single.fxb").existsAsFile());
    EXPECT_FALSE(rig.presets.getChildFile("Alpha.xml").exists());
    EXPECT_EQ(found().getView().getNumSelected(), 0);

    // Hidden in later searches too.
    selectFolder("[Fact]");
    EXPECT_EQ(foundPaths(), "[Fact]/1,[Fact]/3");
}

TEST_F(FoundPresetsListTest, FilesTheTrashRefusesAreNamedAsOnDiskAndStayListed)
{
    testsupport::TempFolder home{"tav-home"};
    // No trash folder is made in this home, so moving a file there fails. That is how the refusal
    // is brought about.
    ScopedHome scopedHome(home.get());
    rig.presets.getChildFile("Single.fxb").replaceWithText("fxb");

    openEmpty();
    arrive({entry("[User]/Drums/Kick.xml", 2, "Kick"), entry("[UsFb]/Single.fxb/0", 5, "Single"),
            entry("[Fact]/1", 1)});
    manager->getFavourites().add("[User]/Drums/Kick.xml");
    table().selectRangeOfRows(0, 2);

    found().deleteSelected();
    answerAlert("Yes");

    ASSERT_NE(currentAlert(), nullptr);
    // The names come from the files: the entry "Kick" is reported as "Kick.xml", and the program
    // number after "Single.fxb" is left out.
    EXPECT_EQ(messageOf(*currentAlert()),
              "The following files could not be deleted:\nKick.xml\nSingle.fxb\n");
    answerAlert("OK");
    // The factory preset needs no trash to be hidden, so it alone leaves the list.
    EXPECT_EQ(foundPaths(), "[User]/Drums/Kick.xml,[UsFb]/Single.fxb/0");
    EXPECT_TRUE(manager->getFavourites().contains("[User]/Drums/Kick.xml"));
    EXPECT_TRUE(rig.presets.getChildFile("Drums/Kick.xml").existsAsFile());
}
