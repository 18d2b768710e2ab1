/*
 * Tests the tree of preset locations: which roots it has, how their children are read from the
 * disk and the settings, and which presets a selected location lists. Each path begins with a
 * bracketed tag for its root, as in "[User]/Drums/Deep". A test prepares files and settings,
 * builds the manager with open(), selects an item and reads the outcome through foundPaths() and
 * getSelectedFolder(). Tests of what is remembered destroy the manager first, then look at what
 * was kept or open it again.
 */
#include "ManagerFixture.h"

#include "core/document/HostState.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsFile.h"
#include "widgets/buttons/SvgRadioButton.h"

namespace
{
class PresetTreeTest : public ManagerFixture
{
protected:
    // The tree's own root item is only the container, so the visible roots are its children. Each
    // of them must be a PresetTreeViewItem, as the cast is not checked.
    juce::StringArray rootLabels()
    {
        juce::StringArray labels;
        auto* top = tree().getRootItem();
        for (int i = 0; i < top->getNumSubItems(); ++i)
            labels.add(dynamic_cast<PresetTreeViewItem*>(top->getSubItem(i))->getLabel());
        return labels;
    }

    // A path without an item gives an empty array, just like an item without children, so use
    // item() to tell the two apart.
    juce::StringArray childLabels(const juce::String& path)
    {
        juce::StringArray labels;
        auto* parent = item(path);
        for (int i = 0; parent != nullptr && i < parent->getNumSubItems(); ++i)
            labels.add(dynamic_cast<PresetTreeViewItem*>(parent->getSubItem(i))->getLabel());
        return labels;
    }
};
} // namespace

TEST_F(PresetTreeTest, TheRootsDependOnTheModeAndOnABankBeingHeld)
{
    struct Case
    {
        int mode;
        bool bank;
        juce::StringArray roots;
    };

    const juce::String bankState = "<?xml version=\"1.0\"?><Bank CurrentProgram=\"0\"><Program Name=\"B1\" "
                                   "Application=\"Tavrelion\" Version=\"1\"><Parameters/></Program></Bank>";

    // The order of the cases matters. A restored bank stays in the rig's reader for the rest of
    // the test, so the cases without one come first.
    for (const auto& c : {Case{PresetManagerComponent::openMode,
                               false,
                               {"Favourites", "Recents", "Factory", "User", "Categories"}},
                          Case{PresetManagerComponent::saveMode, false, {"User"}},
                          Case{PresetManagerComponent::openMode,
                               true,
                               {"Favourites", "Recents", "Factory", "Bank", "User", "Categories"}},
                          Case{PresetManagerComponent::saveMode, true, {"Bank", "User"}}})
    {
        SCOPED_TRACE(juce::String(c.mode) + (c.bank ? " bank" : ""));
        if (c.bank)
        {
            juce::MemoryBlock block;
            hoststate::encode(*juce::parseXML(bankState), block);
            ASSERT_NE(rig.reader.restoreHostState(block.getData(), block.getSize()), nullptr);
        }
        open(c.mode);
        EXPECT_EQ(rootLabels(), c.roots);
    }

    // The manager is still the one from the last case, in save mode with a bank held. The bank's
    // programs are listed, but the location cannot be saved to.
    selectFolder("[BkCk]");
    EXPECT_EQ(foundPaths(), "[BkCk]/1");
    EXPECT_FALSE(child<juce::Button>("accept").isEnabled()) << "saving goes into user folders only";
}

TEST_F(PresetTreeTest, UserFoldersAndCategoriesAreListedAsTheyAreWhenOpened)
{
    open(PresetManagerComponent::openMode);
    EXPECT_FALSE(item("[Ctgr]")->mightContainSubItems()) << "no categories, no open button";
    item("[Ctgr]")->setOpen(true);
    EXPECT_EQ(item("[Ctgr]")->getNumSubItems(), 0);

    // Empty and blank entries are dropped and the second "Bass" is merged with the first, while
    // "bass" counts as a category of its own. Six entries thus become Bass, bass and pads.
    settings.setValue("PresetCategories", "pads,Bass,,  ,bass,Bass");
    // refresh() reads the setting again, so the tree shows the change without a new manager.
    item("[Ctgr]")->refresh();
    EXPECT_TRUE(item("[Ctgr]")->mightContainSubItems());
    EXPECT_EQ(childLabels("[Ctgr]"), juce::StringArray({"Bass", "bass", "pads"}));

    item("[User]")->setOpen(true);
    EXPECT_EQ(childLabels("[User]"), juce::StringArray("Drums"));
    EXPECT_TRUE(item("[User]/Drums")->mightContainSubItems());

    // One folder appears and another vanishes on disk behind the open item, and a single refresh
    // must show both.
    rig.presets.getChildFile("Keys").createDirectory();
    rig.presets.getChildFile("Drums").deleteRecursively();
    item("[User]")->refresh();
    EXPECT_EQ(childLabels("[User]"), juce::StringArray("Keys"));
    EXPECT_FALSE(item("[User]/Keys")->mightContainSubItems()) << "files do not count";
}

TEST_F(PresetTreeTest, SelectingAnItemListsThePresetsOfItsLocation)
{
    struct Case
    {
        juce::String path, found;
    };

    settings.setValue("PresetCategories", "bass");
    // Favourites are stored with the user preset first but expected in path order. The settings
    // also give one category and mark factory preset 3 as deleted, so "[Fact]" lists only 1 and 2.
    settings.setValue("Favourites", "[User]/Alpha.xml,[Fact]/2");
    settings.setValue("DeletedFactoryPresets", "[Fact]/3");
    open(PresetManagerComponent::openMode);

    // A folder lists its own presets and not those of its subfolders: "[User]" gives Alpha alone.
    // A category collects from factory and user presets alike, while the root of the categories
    // lists nothing.
    for (const auto& c :
         {Case{"[Fact]", "[Fact]/1,[Fact]/2"}, Case{"[User]", "[User]/Alpha.xml"},
          Case{"[User]/Drums/Deep", "[User]/Drums/Deep/Tom.xml"}, Case{"[Fvrt]", "[Fact]/2,[User]/Alpha.xml"},
          Case{"[Ctgr]/bass", "[Fact]/1,[User]/Drums/Kick.xml"}, Case{"[Ctgr]", ""}})
    {
        SCOPED_TRACE(c.path);
        selectFolder(c.path);
        EXPECT_EQ(foundPaths(), c.found);
        EXPECT_EQ(manager->getSelectedFolder(), c.path);
    }
}

TEST_F(PresetTreeTest, RecentsReadTheSettingsFileAgainWithoutLosingUnwrittenSettings)
{
    const auto file = rig.root.get().getChildFile("settings.xml");
    settings::SettingsFile ours(file, {});
    // Both objects use the same file. This one writes a list with Alpha alone, and the other then
    // puts Kick in front of it on disk, so this one's copy is out of date when the manager opens.
    ours.setValue("RecentPresets", "\"[User]/Alpha.xml\"");
    ASSERT_TRUE(ours.saveMerged());

    {
        // Another instance records a recent preset.
        settings::SettingsFile other(file, {});
        other.setValue("RecentPresets", "\"[User]/Drums/Kick.xml\",\"[User]/Alpha.xml\"");
        ASSERT_TRUE(other.saveMerged());
    }

    // Left unsaved on purpose: reading the recent presets from the file again must not throw this
    // value away.
    ours.setValue("Author", "Changed but not written");
    open(PresetManagerComponent::openMode, {}, &ours);
    selectFolder("[Rcnt]");

    EXPECT_EQ(recent.size(), 2);
    EXPECT_EQ(recent.get(0), "[User]/Drums/Kick.xml");
    EXPECT_EQ(foundPaths(), "[User]/Alpha.xml,[User]/Drums/Kick.xml");
    EXPECT_EQ(ours.getValue("Author"), "Changed but not written");
    // The manager was given a pointer to the local settings, so it has to go before they do.
    manager.reset();
}

TEST_F(PresetTreeTest, OpenPathSelectsAnExistingLocationAndStopsAtAMissingOne)
{
    open(PresetManagerComponent::openMode);
    auto& top = *dynamic_cast<PresetTreeViewItem*>(tree().getRootItem());

    // The second argument is the index of the first path part to look for.
    top.openPath(juce::StringArray("[Fact]"), 0);
    EXPECT_EQ(manager->getSelectedFolder(), "[Fact]");

    // Clears the selection from the step before, so that a count of zero shows what openPath did.
    // The existing part "[User]" is opened on the way, but nothing is selected when the next part
    // is missing.
    tree().clearSelectedItems();
    top.openPath(juce::StringArray({"[User]", "Nope"}), 0);
    EXPECT_TRUE(item("[User]")->isOpen());
    EXPECT_EQ(tree().getNumSelectedItems(), 0);

    top.openPath(juce::StringArray({"[User]", "drums"}), 0);
    EXPECT_EQ(tree().getNumSelectedItems(), 0) << "labels compare with letter case";

    top.openPath(juce::StringArray({"[User]", "Drums", "Deep"}), 0);
    EXPECT_EQ(manager->getSelectedFolder(), "[User]/Drums/Deep");
}

TEST_F(PresetTreeTest, OpenFoldersAndTheSplitterAreRememberedForTheNextOpening)
{
    open(PresetManagerComponent::openMode);
    selectFolder("[User]/Drums/Deep");
    item("[Ctgr]")->setOpen(false);
    manager.reset();

    ASSERT_TRUE(settings.containsKey("PresetBrowserFolders"));
    // Makes the next opening start at the factory presets. The user folders must still come back
    // open although the selection is elsewhere.
    rig.document.setBrowserRoot("[Fact]");
    open(PresetManagerComponent::openMode);
    EXPECT_TRUE(item("[User]")->isOpen());
    EXPECT_TRUE(item("[User]/Drums")->isOpen());
    EXPECT_EQ(manager->getSelectedFolder(), "[Fact]") << "the manager chooses the selection, not the state";
}

TEST_F(PresetTreeTest, TheSplitterStaysFortyPixelsFromEitherEdgeAndIsRememberedInMemory)
{
    open(PresetManagerComponent::openMode);
    // The layout is held by the tree's grandparent.
    auto* lists = dynamic_cast<Lists*>(tree().getParentComponent()->getParentComponent());
    ASSERT_NE(lists, nullptr);
    const int width = lists->getWidth();

    // Positions too near an edge are pulled in: 10 becomes 40, and 100000 becomes the width less
    // 40. The value 300 is tried last because it is the one expected after reopening.
    for (const auto& [wanted, expected] :
         {std::pair{10, 40}, std::pair{100000, width - 40}, std::pair{300, 300}})
    {
        lists->getLayout().setPosition(wanted);
        lists->resized();
        EXPECT_EQ(lists->getLayout().getActualPosition(), expected) << wanted;
    }

    manager.reset();
    // The position outlives the manager through a static function of Lists, and no setting is
    // written for it.
    EXPECT_FALSE(settings.containsKey("PresetBrowserSplitter"));
    EXPECT_EQ(Lists::getRememberedSplitterPosition(), 300);
    open(PresetManagerComponent::openMode);
    lists = dynamic_cast<Lists*>(tree().getParentComponent()->getParentComponent());
    EXPECT_EQ(lists->getLayout().getActualPosition(), 300);
}

TEST_F(PresetTreeTest, AHostileTreeStateIsIgnored)
{
    // A hundred thousand nested elements, a depth that could exhaust the stack of code that
    // recurses once per level.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<O>";
    for (int i = 0; i < 100000; ++i)
        deep += "</O>";
    // Well-formed and flat, but over 2 MiB long. It names User as open, so applying it would show
    // in the check that User stays closed.
    std::string wide = "<OPEN id=\"Presets\">";
    while (wide.size() < 2 * 1024 * 1024)
        wide += "<OPEN id=\"User\"/>";
    wide += "</OPEN>";

    for (const auto* state : {&deep, &wide})
    {
        settings.setValue("PresetBrowserFolders", juce::String(*state));
        open(PresetManagerComponent::openMode);
        EXPECT_EQ(manager->getSelectedFolder(), "[Fact]");
        EXPECT_FALSE(item("[User]")->isOpen());
    }
}

TEST_F(PresetTreeTest, TheViewButtonsTooltipsFollowTheKeyBindings)
{
    // The list command is bound before the manager is built and the grid command after it, which
    // covers both the first tooltip and its update. An unbound command shows its bare text; a
    // bound one adds a blank line, the %SMALL% mark and the key.
    host.bind("browser--show-as-list", juce::KeyPress('l', juce::ModifierKeys::ctrlModifier, 0));
    open(PresetManagerComponent::openMode);
    auto& lists = *dynamic_cast<Lists*>(tree().getParentComponent()->getParentComponent());
    EXPECT_EQ(lists.getGridButton().getTooltip(), "Show presets in a grid");
    EXPECT_TRUE(lists.getListButton().getTooltip().startsWith("Show presets in a list\n\n%SMALL%"));

    // The editor broadcasts after each change of the bindings.
    host.bind("browser--show-as-grid", juce::KeyPress('g', juce::ModifierKeys::ctrlModifier, 0));
    host.shortcuts.broadcast();
    EXPECT_EQ(lists.getGridButton().getTooltip(),
              "Show presets in a grid\n\n%SMALL%" +
                  host.shortcuts.getKeyDescription("browser--show-as-grid"));
}

TEST_F(PresetTreeTest, AnOversizedPresetFileIsSkipped)
{
    const auto huge = rig.presets.getChildFile("Huge.xml");
    {
        // Writing one byte at an offset of 200 MiB gives a file of 209715201 bytes without writing
        // all of them. The block closes the stream before the manager looks at the folder.
        juce::FileOutputStream out(huge);
        ASSERT_TRUE(out.openedOk());
        out.setPosition(200 * 1024 * 1024);
        out.writeByte(0);
    }
    open(PresetManagerComponent::openMode);
    selectFolder("[User]");
    EXPECT_EQ(foundPaths(), "[User]/Alpha.xml");
    huge.deleteFile();
}
