/*
 * Exercises the settings functions against real files in temporary folders. Home supplies a
 * private set of configuration, home and shared places; openSettingsFile looks in them, carries
 * older files over, renames keys and stamps the version, and the typed getters and setters work on
 * the object it returns. Where a test reads the result back from disk, it first saves that object
 * or ends its life. The tests of lists and defaults need no file and use a bare juce::PropertySet
 * or a null pointer.
 */
#include "TempFolder.h"

#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A throwaway set of the three places that openSettingsFile searches, with helpers naming the
// settings file in each and writing one in advance.
struct Home
{
    // Must stay declared before places, whose initialiser builds its paths from root; members are
    // initialised in declaration order.
    TempFolder root;
    settings::Places places{root / "config", root / "home", root / "shared"};

    juce::File settingsFile() const { return root / "config/Sorvix/Tavrelion.xml"; }
    juce::File homeFile() const { return root / "home/Sorvix/Tavrelion.xml"; }
    juce::File sharedFile() const { return root / "shared/Sorvix/Tavrelion.xml"; }

    Home()
    {
        // Temporary folders may come with group write permission under some
        // umasks; the shared place must look like the protected /var.
        for (auto* path : {"", "shared", "shared/Sorvix"})
        {
            (root / path).createDirectory();
            // The mode is set by chmod because the umask doesn't affect it. The empty path covers
            // the root folder, so the whole chain down to the maker's folder is writable by its
            // owner alone.
            chmod((root / path).getFullPathName().toRawUTF8(), 0755);
        }
    }

    // Writes the PROPERTIES document by hand, one VALUE element with name and val per key, so a
    // test can prepare old or odd content without going through the code it checks.
    static void writeValues(const juce::File& file, const juce::StringPairArray& values)
    {
        file.getParentDirectory().createDirectory();
        juce::XmlElement doc("PROPERTIES");

        for (auto& key : values.getAllKeys())
        {
            auto* e = doc.createNewChildElement("VALUE");
            e->setAttribute("name", key);
            e->setAttribute("val", values[key]);
        }

        doc.writeTo(file);
        // A file writable by its group or others would be ignored in the shared place, so the mode
        // is fixed here whatever the umask.
        chmod(file.getFullPathName().toRawUTF8(), 0644);
    }
};

juce::StringPairArray values(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    // Case-sensitive keys are needed here: the rename test stores "windowX" and "WindowX" side by
    // side.
    juce::StringPairArray result(false);

    for (auto& [k, v] : pairs)
        result.set(k, v);

    return result;
}
} // namespace

TEST(SettingsTest, TheFileLivesInTheMakersFolderOfTheConfigurationFolder)
{
    Home home;
    {
        // No save is called in this block. The file parsed below exists because the object writes
        // its changes when it is destroyed at the closing brace.
        auto s = settings::openSettingsFile(home.places);
        EXPECT_EQ(s->getFile(), home.settingsFile());
        settings::setAuthor(s.get(), "Ann");
    }

    auto xml = juce::parseXML(home.settingsFile());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PROPERTIES");

    auto again = settings::openSettingsFile(home.places);
    EXPECT_EQ(settings::getAuthor(again.get()), "Ann");
    // Opening stamps the program's version into settings that had none.
    EXPECT_EQ(again->getValue("Version"), "0.10.5");
}

TEST(SettingsTest, TheEnvironmentNamesTheConfigurationFolder)
{
    const auto home = testHome();
    EXPECT_EQ(settings::getSettingsFile(settings::Places::fromEnvironment()),
              home.getChildFile(".config/Sorvix/Tavrelion.xml"));
}

TEST(SettingsTest, AFirstOpeningCarriesOverTheOlderFilesWithTheSharedOneWinning)
{
    Home home;
    Home::writeValues(home.homeFile(), values({{"Author", "Home"}, {"WindowX", "12"}}));
    Home::writeValues(home.sharedFile(), values({{"Author", "Shared"}, {"FullScreen", "1"}}));

    auto s = settings::openSettingsFile(home.places);

    // Author is in both files and the shared value wins; WindowX comes from the home file alone
    // and FullScreen from the shared one, so the two are merged key by key.
    EXPECT_EQ(settings::getAuthor(s.get()), "Shared");
    EXPECT_EQ(settings::getWindowPosition(s.get()).x, 12);
    EXPECT_TRUE(settings::isFullScreen(s.get()));
    // Once carried over, both old files are deleted.
    EXPECT_FALSE(home.homeFile().exists());
    EXPECT_FALSE(home.sharedFile().exists());
}

TEST(SettingsTest, TheSharedFileNeverSuppliesPathsOrPlugInsAndIsIgnoredWhenOthersCanWriteIt)
{
    {
        Home home;
        Home::writeValues(
            home.sharedFile(),
            values({{"Author", "Shared"}, {"LibraryRoot", "/tmp/evil"}, {"Plugins", "<Plugins/>"}}));

        auto s = settings::openSettingsFile(home.places);
        EXPECT_EQ(settings::getAuthor(s.get()), "Shared");
        // The other key of the same file was taken over, so these two are filtered out by name
        // rather than the file being refused.
        EXPECT_FALSE(s->containsKey("LibraryRoot"));
        EXPECT_FALSE(s->containsKey("Plugins"));
    }

    // Opens up one level at a time: the file, its folder, then the folder above. Write access for
    // others at any of the three is enough to have the file ignored.
    for (auto* writable : {"shared/Sorvix/Tavrelion.xml", "shared/Sorvix", "shared"})
    {
        SCOPED_TRACE(writable);
        Home home;
        Home::writeValues(home.sharedFile(), values({{"Author", "Planted"}}));
        chmod((home.root / writable).getFullPathName().toRawUTF8(), 0777);

        auto s = settings::openSettingsFile(home.places);
        EXPECT_EQ(settings::getAuthor(s.get()), "");
        // An ignored file is also left in place, unlike one that was carried over.
        EXPECT_TRUE(home.sharedFile().exists());
    }
}

TEST(SettingsTest, WithTheNewFilePresentOlderFilesAreNeitherReadNorDeleted)
{
    Home home;
    Home::writeValues(home.settingsFile(), values({{"Author", "New"}}));
    Home::writeValues(home.homeFile(), values({{"Author", "Home"}}));
    Home::writeValues(home.sharedFile(), values({{"Author", "Shared"}}));

    auto s = settings::openSettingsFile(home.places);

    EXPECT_EQ(settings::getAuthor(s.get()), "New");
    EXPECT_TRUE(home.homeFile().exists());
    EXPECT_TRUE(home.sharedFile().exists());
}

TEST(SettingsTest, AVersionStepResetsAFactoryDefaultPresetOnly)
{
    struct Case
    {
        const char* version;
        const char* defaultPreset;
        const char* expected;
    };

    // The version stored by opening is 0.10.5. From 0.10.1, where only the last number differs,
    // "[Fact]/4" is kept; from 0.9.3 it goes back to "[Fact]/1". 1.10.5 resets as well, so the
    // first number counts too, and a higher stored version gets no exemption. An empty version
    // resets nothing, and a "[User]" preset survives the step.
    const Case cases[] = {
        {"0.9.3", "[Fact]/4", "[Fact]/1"},  {"0.9.3", "[User]/Mine.xml", "[User]/Mine.xml"},
        {"0.10.1", "[Fact]/4", "[Fact]/4"}, {"1.10.5", "[Fact]/4", "[Fact]/1"},
        {"", "[Fact]/4", "[Fact]/4"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.version) + " " + c.defaultPreset);
        Home home;
        Home::writeValues(home.settingsFile(),
                          values({{"Version", c.version}, {"DefaultPreset", c.defaultPreset}}));

        auto s = settings::openSettingsFile(home.places);
        EXPECT_EQ(settings::getDefaultPreset(s.get()), c.expected);
        // The version is brought up to date in every case, including those that keep the preset.
        EXPECT_EQ(s->getValue("Version"), "0.10.5");
    }
}

TEST(SettingsTest, RenamedKeysMoveToTheirCurrentNames)
{
    Home home;
    Home::writeValues(home.settingsFile(),
                      values({{"windowX", "100"}, {"WindowX", "5"}, {"windowY", "7"}, {"fullScreen", "1"}}));

    auto s = settings::openSettingsFile(home.places);

    // When both spellings are present the old key's value wins: 100 replaces 5, and "windowX" is
    // gone afterwards.
    EXPECT_EQ(s->getValue("WindowX"), "100");
    EXPECT_FALSE(s->containsKey("windowX"));
    EXPECT_TRUE(settings::hasWindowPosition(s.get()));
    EXPECT_EQ(settings::getWindowPosition(s.get()), juce::Point<int>(100, 7));
    EXPECT_TRUE(settings::isFullScreen(s.get()));
}

TEST(SettingsTest, SavesOfTwoInstancesKeepEachOthersChanges)
{
    Home home;
    auto first = settings::openSettingsFile(home.places);
    // Both objects are opened before either changes anything, so neither holds the other's values.
    auto second = settings::openSettingsFile(home.places);

    settings::setAuthor(first.get(), "First");
    settings::setRecentPresets(second.get(), "\"[User]/A.xml\"");
    second->setValue("Layout", "kept");
    // Destroying the first object writes its author while the second still has unsaved changes.
    first.reset();

    second->removeValue("Layout");
    // The second save has to merge: it adds its presets without dropping the author, which it
    // never read. Its own removal of Layout must hold as well.
    second.reset();

    auto third = settings::openSettingsFile(home.places);
    EXPECT_EQ(settings::getAuthor(third.get()), "First");
    EXPECT_EQ(settings::getRecentPresets(third.get()), "\"[User]/A.xml\"");
    EXPECT_FALSE(third->containsKey("Layout"));
}

TEST(SettingsTest, SavingReplacesTheFileOnlyWithACompleteOne)
{
    Home home;
    auto s = settings::openSettingsFile(home.places);
    settings::setAuthor(s.get(), "Ann");
    // openSettingsFile returns a more general type; the cast reaches saveMerged, whose result the
    // test needs.
    auto* file = dynamic_cast<settings::SettingsFile*>(s.get());
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->saveMerged());

    // A folder that cannot be written to makes the save fail and leaves the
    // old file as it was.
    chmod(home.settingsFile().getParentDirectory().getFullPathName().toRawUTF8(), 0555);
    settings::setAuthor(s.get(), "Bob");
    const bool saved = file->saveMerged();
    // Write permission is restored before any check can fail, so the temporary folder can be
    // removed again.
    chmod(home.settingsFile().getParentDirectory().getFullPathName().toRawUTF8(), 0755);

    // Permission bits don't stop root, for whom the save may succeed.
    if (getuid() != 0)
    {
        EXPECT_FALSE(saved);
    }

    EXPECT_NE(juce::parseXML(home.settingsFile()), nullptr);
    // Exactly one file remains, so neither the good save nor the failed one leaves a temporary
    // file behind.
    EXPECT_EQ(home.settingsFile().getParentDirectory().getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST(SettingsTest, PresetCategoriesDropRepeatsAndBlanksAndSortIgnoringCase)
{
    juce::PropertySet s;
    s.setValue("PresetCategories", "Drums,bass,,Drums, ,Lead, pads");

    // The blank entry is dropped, but entries aren't trimmed: " pads" keeps its space and sorts
    // first because of it.
    EXPECT_EQ(settings::getPresetCategories(&s), juce::StringArray({" pads", "bass", "Drums", "Lead"}));

    settings::setPresetCategories(&s, {"a", "B"});
    // The setter joins the list as given; sorting is left to the getter.
    EXPECT_EQ(s.getValue("PresetCategories"), "a,B");
}

TEST(SettingsTest, LocationListsDropRepeatsIgnoringCase)
{
    juce::PropertySet s;
    s.setValue("Favourites", "[User]/A.xml,[user]/a.xml,,[Fact]/2");
    s.setValue("DeletedFactoryPresets", "[Fact]/1, ,[Fact]/1");

    const auto favourites = settings::getFavourites(&s);
    // "[user]/a.xml" repeats the first entry when case is ignored. The first spelling stays, and
    // the order of the list is kept.
    EXPECT_EQ(favourites.toString(), "[User]/A.xml,[Fact]/2");
    EXPECT_EQ(settings::getDeletedFactoryPresets(&s).toString(), "[Fact]/1");

    settings::setFavourites(&s, URLs("[Fact]/3"));
    EXPECT_EQ(s.getValue("Favourites"), "[Fact]/3");
}

TEST(SettingsTest, AnEmptyPartsetListRemovesItsKey)
{
    juce::PropertySet s;
    settings::setDeletedFactoryPartsets(&s, "Drums", {"[FPrt]/1", "[FPrt]/2"});
    // The category is appended to the key, so each one has a list of its own.
    EXPECT_EQ(s.getValue("DeletedFactoryPartsetsDrums"), "[FPrt]/1,[FPrt]/2");

    s.setValue("DeletedFactoryPartsetsDrums", "[FPrt]/1,[FPrt]/1,, ,[fprt]/1");
    // Case matters here, unlike in the location lists: "[fprt]/1" counts as a different entry.
    EXPECT_EQ(settings::getDeletedFactoryPartsets(&s, "Drums"), juce::StringArray({"[FPrt]/1", "[fprt]/1"}));

    settings::setDeletedFactoryPartsets(&s, "Drums", {});
    EXPECT_FALSE(s.containsKey("DeletedFactoryPartsetsDrums"));
}

TEST(SettingsTest, TypedAccessorsReadTheirDefaultsFromAnEmptyFile)
{
    juce::PropertySet s;

    EXPECT_EQ(settings::getDefaultPreset(&s), "[Fact]/1");
    // An empty stored value is treated like a missing one.
    s.setValue("DefaultPreset", "");
    EXPECT_EQ(settings::getDefaultPreset(&s), "[Fact]/1");
    EXPECT_FALSE(settings::hasWindowPosition(&s));
    EXPECT_FALSE(settings::isFullScreen(&s));
    EXPECT_EQ(settings::getAudioSetup(&s), nullptr);
    EXPECT_FALSE(settings::isGlobalCrashHandlerEnabled(&s)); // not the standalone program

    s.setValue("WindowX", 3);
    // One coordinate isn't a position; WindowY is still missing.
    EXPECT_FALSE(settings::hasWindowPosition(&s));

    juce::XmlElement setup("DEVICESETUP");
    setup.setAttribute("deviceType", "JACK");
    settings::setAudioSetup(&s, &setup);
    EXPECT_TRUE(settings::getAudioSetup(&s)->isEquivalentTo(&setup, false));

    s.setValue("GlobalCrashHandler", 2);
    // A stored number other than 1 turns the handler on too.
    EXPECT_TRUE(settings::isGlobalCrashHandlerEnabled(&s));
}

TEST(SettingsTest, WithoutASettingsObjectGettersAreEmptyAndSettersDoNothing)
{
    // Null gives an empty text, not the "[Fact]/1" that an empty settings object gives.
    EXPECT_EQ(settings::getDefaultPreset(nullptr), "");
    EXPECT_FALSE(settings::isGlobalCrashHandlerEnabled(nullptr));
    EXPECT_EQ(settings::getFavourites(nullptr).size(), 0);
    EXPECT_TRUE(settings::getPresetCategories(nullptr).isEmpty());
    EXPECT_TRUE(settings::getDeletedFactoryPartsets(nullptr, "x").isEmpty());
    EXPECT_EQ(settings::getAudioSetup(nullptr), nullptr);
    EXPECT_EQ(settings::getWindowPosition(nullptr), juce::Point<int>());
    EXPECT_EQ(settings::getLibraryRoot(nullptr), "");

    // These pass by returning without a crash; there is no object to inspect.
    settings::setAuthor(nullptr, "x");
    settings::setWindowPosition(nullptr, {1, 2});
    settings::setDeletedFactoryPartsets(nullptr, "x", {"y"});
}
