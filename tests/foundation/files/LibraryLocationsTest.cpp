/*
 * Checks how tagged locations such as "[User]/Sub/A.xml" become paths in a library on disk, and
 * how preset and bank files are read from there. The location tests build a file system over
 * temporary base folders and compare the paths it returns, where an empty string means refused.
 * The reader tests write small program and bank files whose stated lengths can be made wrong, and
 * expect a null document for those. URLs, an ordered list of locations, is tested for stepping
 * back and for merging.
 */
#include "TempFolder.h"

#include "foundation/files/FileSystemImpl.h"
#include "foundation/files/Locations.h"
#include "foundation/files/PresetFileReaders.h"
#include "foundation/files/URLs.h"

#include <gtest/gtest.h>

namespace
{
// A set of base folders inside a temporary root. The root must be declared before the folders,
// since members are initialised in order and the folder paths are built from it.
struct Library
{
    TempFolder root;
    BaseFolders folders{root / "home", root / "home/.config", root / "home/.local/share"};
};

juce::String path(const juce::File& f)
{
    return f.getFullPathName();
}
} // namespace

TEST(LibraryLocationsTest, TheLibraryRootSettingDecidesAloneWhereFoldersAre)
{
    // The older place exists here too, so the test shows that a root setting wins over it.
    Library lib;
    (lib.root / "home/.Sorvix/Tavrelion/Presets").createDirectory();
    // With a root given, the library sits directly below it, without the "Sorvix" level used in
    // the default places.
    filesystem::FileSystemImpl fs(path(lib.root / "data/lib"), lib.folders);

    EXPECT_EQ(fs.getFolder("Presets"), path(lib.root / "data/lib/Tavrelion/Presets"));
    EXPECT_TRUE((lib.root / "data/lib/Tavrelion/Presets").isDirectory());
}

TEST(LibraryLocationsTest, WithoutARootEachSubFolderPrefersTheOlderPlaceWhenItExists)
{
    Library lib;
    (lib.root / "home/.Sorvix/Tavrelion/Presets").createDirectory();
    // An empty root leaves the choice to each sub-folder: Presets is found in the older place,
    // while Scales is not and is therefore created below the data folder.
    filesystem::FileSystemImpl fs({}, lib.folders);

    EXPECT_EQ(fs.getFolder("Presets"), path(lib.root / "home/.Sorvix/Tavrelion/Presets"));
    EXPECT_EQ(fs.getFolder("Scales"), path(lib.root / "home/.local/share/Sorvix/Tavrelion/Scales"));
    EXPECT_TRUE((lib.root / "home/.local/share/Sorvix/Tavrelion/Scales").isDirectory());
    EXPECT_EQ(fs.getFolder("Partsets/Drums"),
              path(lib.root / "home/.local/share/Sorvix/Tavrelion/Partsets/Drums"));
}

TEST(LibraryLocationsTest, TheEnvironmentsDataFolderHoldsTheDefaultLibrary)
{
    // testHome() points XDG_DATA_HOME at its own .local/share, which is where the expected path
    // comes from.
    const auto home = testHome();
    auto fs = filesystem::createFileSystem({});
    EXPECT_EQ(fs->getFolder("Presets"), path(home.getChildFile(".local/share/Sorvix/Tavrelion/Presets")));
}

TEST(LibraryLocationsTest, UserLocationsResolveBelowTheirFolderAndOthersNowhere)
{
    Library lib;
    filesystem::FileSystemImpl fs({}, lib.folders);
    const auto presets = path(lib.root / "home/.local/share/Sorvix/Tavrelion/Presets");
    const auto partsets = path(lib.root / "home/.local/share/Sorvix/Tavrelion/Partsets");

    // The tag picks the base folder and the rest is appended as it stands, including the program
    // number after a bank file. Tags are case-sensitive, so "[user]" resolves to nothing.
    const std::pair<const char*, juce::String> cases[] = {
        {"[User]/Sub/A.xml", presets + "/Sub/A.xml"},
        {"[UsBk]/Sub/Bank.xml/3", presets + "/Sub/Bank.xml/3"},
        {"[UsFp]/x.fxp", presets + "/x.fxp"},
        {"[UsFb]/b.fxb/2", presets + "/b.fxb/2"},
        {"[Part]/Drums/p.xml", partsets + "/Drums/p.xml"},
        {"[Fact]/1", ""},
        {"[Fvrt]", ""},
        {"[Ctgr]/x", ""},
        {"[user]/A.xml", ""},
        {"", ""},
    };

    for (auto& [location, expected] : cases)
        EXPECT_EQ(fs.resolve(location), expected) << location;
}

TEST(LibraryLocationsTest, ALocationNeverResolvesOutsideItsFolder)
{
    Library lib;
    filesystem::FileSystemImpl fs({}, lib.folders);

    // Dot segments and empty segments are refused outright, even where the result would stay
    // inside, as in "[User]/./a.xml". A tag with no name after it is refused as well.
    for (auto* location :
         {"[User]/../../../etc/passwd", "[User]/Sub/../../x.xml", "[User]//etc/passwd", "[User]/", "[User]",
          "[User]x.xml", "[User]/./a.xml", "[Part]/a/../../b", "[UsBk]/Bank.xml/"})
        EXPECT_EQ(fs.resolve(location), "") << location;

    // getFolder() follows the same rule, so "Presets/.." gives nothing although it would end up at
    // the library itself.
    for (auto* relative : {"", "..", "../x", "/etc", "Presets/..", "a//b"})
        EXPECT_EQ(fs.getFolder(relative), "") << relative;
}

TEST(LibraryLocationsTest, TheCompanionFolderSitsBesideAnXmlPresetAndIsNotCreated)
{
    Library lib;
    filesystem::FileSystemImpl fs({}, lib.folders);
    const auto presets = path(lib.root / "home/.local/share/Sorvix/Tavrelion/Presets");

    // The extension is matched without regard to case and dropped, so "Song.XML" gives "Song".
    // Other extensions and tags without a user folder give an empty string.
    EXPECT_EQ(fs.getCompanionFolder("[User]/Sub/Song.XML"), presets + "/Sub/Song");
    EXPECT_FALSE(juce::File(presets + "/Sub/Song").exists());
    EXPECT_EQ(fs.getCompanionFolder("[User]/Sub/Song.fxp"), "");
    EXPECT_EQ(fs.getCompanionFolder("[Fact]/a.xml"), "");
}

TEST(LibraryLocationsTest, ContainingFoldersOfEachKindOfLocation)
{
    // For bank locations two parts are dropped, the program number and the bank file:
    // "[UsBk]/Sub/Bank.xml/3" gives "[UsBk]/Sub". For the other kinds only the last part goes, and
    // a bare "[User]" stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"[UsBk]/Sub/Bank.xml/3", "[UsBk]/Sub"},
        {"[UsFb]/B.fxb/1", "[UsFb]"},
        {"[User]/A.xml", "[User]"},
        {"[User]/Sub/A.xml", "[User]/Sub"},
        {"[UsFp]/x.fxp", "[UsFp]"},
        {"[Fact]/12", "[Fact]"},
        {"[Part]/x", ""},
        {"", ""},
        {"[User]", "[User]"},
    };

    for (auto [location, expected] : cases)
        EXPECT_EQ(filesystem::getContainingFolder(location), expected) << location;
}

TEST(LibraryLocationsTest, TagsAreTestedAtTheStartAndReplacedByLength)
{
    EXPECT_TRUE(filesystem::isUserBankPath("[UsBk]/B.xml/2"));
    EXPECT_FALSE(filesystem::isUserPath("x[User]"));
    EXPECT_TRUE(filesystem::isFactoryPartsetPath("[FPrt]/1"));
    EXPECT_EQ(filesystem::replaceTag("[UsBk]/B.xml/2", "[User]"), "[User]/B.xml/2");
    // "[Usr]" has five characters, fewer than the six of the new tag, so the result is empty.
    EXPECT_EQ(filesystem::replaceTag("[Usr]", "[User]"), "");

    juce::StringArray parts;
    filesystem::splitPath("[User]/Sub/A.xml", parts);
    EXPECT_EQ(parts, juce::StringArray({"[User]", "Sub", "A.xml"}));
    EXPECT_EQ(filesystem::joinPath("Partsets", "Drums"), "Partsets/Drums");
}

TEST(LibraryLocationsTest, PlainNamesAndOwnApplication)
{
    EXPECT_FALSE(filesystem::isPlainName("a\\b"));
    EXPECT_FALSE(filesystem::isPlainName("a/b"));
    EXPECT_FALSE(filesystem::isPlainName(""));
    EXPECT_TRUE(filesystem::isPlainName("Drums 1"));
    EXPECT_TRUE(filesystem::isOwnApplication("tavrelion"));
    EXPECT_FALSE(filesystem::isOwnApplication("Other"));
    EXPECT_EQ(filesystem::showDirectoryLabel(), "Show Directory");
}

TEST(LibraryLocationsTest, ThePreviousEntryWrapsToTheLast)
{
    const URLs list("[Fact]/1,[User]/A.xml,[Fact]/3");

    // The entry is looked up ignoring case. Both the first entry and one that is not in the list
    // lead to the last, and an empty list gives an empty string.
    EXPECT_EQ(list.previous("[user]/a.xml"), "[Fact]/1");
    EXPECT_EQ(list.previous("[Fact]/1"), "[Fact]/3");
    EXPECT_EQ(list.previous("[Fact]/9"), "[Fact]/3");
    EXPECT_EQ(URLs("").previous("[Fact]/1"), "");
}

namespace
{
// A program (".fxp") or bank (".fxb") file whose chunk holds the state as our
// processor gives it to a host, with the stated sizes under the test's control.
juce::MemoryBlock presetFile(bool bank, const juce::String& xml, int chunkSizeDelta = 0,
                             int textLengthDelta = 0, const char* magic = "VC2!")
{
    // The chunk starts right after the header, at byte 60 for a program and 160 for a bank.
    const size_t header = bank ? 160 : 60;
    // The chunk is a four-byte mark, the text length with its lowest byte first, the text and a
    // zero byte that the length leaves out. For <Program Name="A"/> that makes 4 + 4 + 19 + 1 = 28
    // bytes. The deltas change just the stated numbers, not the bytes that follow.
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream c(chunk, false);
    c.write(magic, 4);
    c.writeInt((int)xml.getNumBytesAsUTF8() + textLengthDelta);
    c.write(xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    c.writeByte(0);
    // The stream may have grown the block beyond what was written. Flushing trims it, so that
    // getSize() below gives the true chunk size.
    c.flush();

    juce::MemoryBlock file(header);
    juce::MemoryOutputStream out(file, true);
    out.write("CcnK", 4);
    // The chunk size takes the last four header bytes, highest byte first. Writing it leaves the
    // position exactly at the chunk start.
    out.setPosition((juce::int64)header - 4);
    out.writeIntBigEndian((int)chunk.getSize() + chunkSizeDelta);
    out.write(chunk.getData(), chunk.getSize());
    out.flush();
    return file;
}

juce::String write(const TempFolder& folder, const char* name, const juce::MemoryBlock& data)
{
    auto file = folder / name;
    file.replaceWithData(data.getData(), data.getSize());
    return file.getFullPathName();
}
} // namespace

TEST(PresetFileReadersTest, ProgramAndBankChunksGiveThePresetDocument)
{
    TempFolder folder;
    const juce::String xml = "<Program Name=\"A\" Application=\"Tavrelion\"/>";

    auto program = filesystem::readFxpChunk(write(folder, "a.fxp", presetFile(false, xml)));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getStringAttribute("Name"), "A");

    auto bank =
        filesystem::readFxbChunk(write(folder, "b.fxb", presetFile(true, "<Bank CurrentProgram=\"1\"/>")));
    ASSERT_NE(bank, nullptr);
    EXPECT_TRUE(bank->hasTagName("Bank"));

    // The second argument selects the format: 1 reads a program file and 2 a bank file. The "/3"
    // after the bank file is a program number, which must be taken off before the file is opened.
    EXPECT_NE(filesystem::readPresetDocument(folder.get().getChildFile("a.fxp").getFullPathName(), 1),
              nullptr);
    EXPECT_NE(filesystem::readBankDocument(folder.get().getChildFile("b.fxb").getFullPathName() + "/3", 2),
              nullptr);
}

TEST(PresetFileReadersTest, StatedLengthsThatDoNotFitTheFileGiveNoDocument)
{
    TempFolder folder;
    const juce::String xml = "<Program Name=\"A\"/>";

    auto truncated = presetFile(false, xml);
    truncated.setSize(truncated.getSize() - 5);

    // Just three bytes remain after the 60-byte header, too few even for the chunk's mark.
    auto short63 = presetFile(false, xml);
    short63.setSize(63);

    struct Case
    {
        const char* what;
        juce::MemoryBlock file;
        bool bank;
    };

    // The sound file is 60 + 28 = 88 bytes, and each case breaks one thing. Adding 1000 states a
    // chunk of 1028 bytes where 28 exist, and adding 50 states 69 bytes of text where 20 bytes are
    // left. A program file is also shorter than the 160-byte bank header.
    const Case cases[] = {
        {"63 bytes", short63, false},
        {"truncated chunk", truncated, false},
        {"oversized chunk size", presetFile(false, xml, 1000), false},
        {"huge chunk size", presetFile(false, xml, 0x7ffff000), false},
        {"text longer than the chunk", presetFile(false, xml, 0, 50), false},
        {"chunk without the state mark", presetFile(false, xml, 0, 0, "FxCk"), false},
        {"bank with an oversized chunk", presetFile(true, xml, 7), true},
        {"program read as a bank", presetFile(false, xml), true},
        {"text that is no XML", presetFile(false, "not xml"), false},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same file is rewritten in each round, and its ".fxp" name serves the bank cases too,
        // as the reader is called directly.
        const auto file = write(folder, "case.fxp", c.file);
        EXPECT_EQ(c.bank ? filesystem::readFxbChunk(file) : filesystem::readFxpChunk(file), nullptr);
    }

    EXPECT_EQ(filesystem::readFxpChunk(folder.get().getChildFile("missing.fxp").getFullPathName()), nullptr);
}

TEST(PresetFileReadersTest, XmlPresetsAreReadByKindZero)
{
    TempFolder folder;
    auto file = folder / "p.xml";
    file.replaceWithText("<Program Name=\"P\"/>");

    EXPECT_EQ(filesystem::readPresetDocument(file.getFullPathName(), 0)->getStringAttribute("Name"), "P");
    // Kind 0 is plain XML, and here too the program number is removed from the bank path.
    EXPECT_EQ(filesystem::readBankDocument(file.getFullPathName() + "/2", 0)->getStringAttribute("Name"),
              "P");
    EXPECT_EQ(filesystem::readPresetDocument((folder / "none.xml").getFullPathName(), 0), nullptr);

    (folder / "bad.xml").replaceWithText("no markup at all");
    EXPECT_EQ(filesystem::readPresetDocument((folder / "bad.xml").getFullPathName(), 0), nullptr);
}

TEST(LibraryLocationsTest, AddingAListToTheLocationsAddsEachMissingOneOnceIgnoringCaseInOrder)
{
    URLs list("[User]/A.xml");
    // Returns how many entries were added. "[user]/a.XML" matches the existing entry, and
    // "[fact]/2" and the second B match ones added earlier in the same call, which leaves two. The
    // spelling that came first is kept.
    EXPECT_EQ(list.addAll({"[user]/a.XML", "[Fact]/2", "[User]/B.xml", "[fact]/2", "[User]/B.xml"}), 2);
    EXPECT_EQ(list.toString(), "[User]/A.xml,[Fact]/2,[User]/B.xml");
    EXPECT_EQ(list.addAll({}), 0);
}
