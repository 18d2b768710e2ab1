/*
 * Checks how presets are listed and how the navigator steps from one path to the next or previous,
 * wrapping at both ends. The fixture writes a user folder with good and unusable files and gives
 * the factory presets as a small bank in text form. A path's prefix tells its kind: [User] for an
 * xml file, [UsBk] for a program in an xml bank, [UsFp] and [UsFb] for plug-in files and [Fact]
 * for factory presets. Stepping uses a given list while that holds the current preset, and
 * otherwise the presets beside it.
 */
#include "support/TempFolder.h"

#include "core/presets/FactoryPresets.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/files/URLs.h"
#include "library/FolderPresets.h"
#include "library/PresetNavigator.h"

#include <gtest/gtest.h>

using namespace presetfinder;

namespace
{

// The middle child is no program, so that counting children and counting programs give different
// numbers: "three" is child 3 but program 2.
const char* const factoryBank = R"(<Bank><Program Name="one"/><Note/><Program Name="three"/></Bank>)";

juce::String program(const juce::String& name, const juce::String& application = "Tavrelion")
{
    return "<Program Application=\"" + application + "\" Name=\"" + name + "\" Tags=\"t\"/>";
}

/** A plug-in preset file whose opaque chunk carries the state text at the offset its kind uses. */
void writeChunkFile(const juce::File& file, int chunkSizeOffset, const juce::String& xml)
{
    // The inner block is a mark, the text length in little-endian order, the text and a zero byte
    // that the length leaves out. For a text of 10 bytes the length says 10 and the block has 19
    // bytes.
    juce::MemoryOutputStream chunk;
    chunk.write("VC2!", 4);
    chunk.writeInt((int)xml.getNumBytesAsUTF8());
    chunk.write(xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    chunk.writeByte(0);

    juce::MemoryOutputStream out;
    for (int i = 0; i < chunkSizeOffset; ++i)
        out.writeByte(0);
    // The size of the whole block stands in front of it in big-endian order, unlike the length
    // inside, so 19 is written here for the example above.
    out.writeIntBigEndian((int)chunk.getDataSize());
    out << chunk.getMemoryBlock();
    while (out.getDataSize() < 64)
        out.writeByte(0);

    ASSERT_TRUE(file.replaceWithData(out.getData(), out.getDataSize()));
}

class PresetNavigatorTest : public ::testing::Test
{
protected:
    PresetNavigatorTest()
    {
        auto presets = home.get().getChildFile("Tavrelion/Presets");
        auto sub = presets.getChildFile("Sub");
        sub.createDirectory();

        sub.getChildFile("b.xml").replaceWithText(program("B"));
        sub.getChildFile("A.xml").replaceWithText(program("A", "TAVRELION"));
        // This file and the next three must not appear in the listing: another application, an
        // empty name, broken XML and a hidden file. The capitals in A.xml show that the
        // application is compared ignoring case.
        sub.getChildFile("foreign.xml").replaceWithText(program("F", "Other"));
        sub.getChildFile("nameless.xml").replaceWithText(program(""));
        sub.getChildFile("garbage.xml").replaceWithText("<Program Application=");
        sub.getChildFile(".hidden.xml").replaceWithText(program("H"));
        // The nameless program in the middle is skipped and not counted, so "three" gets number 2
        // in the listing. Factory presets are numbered by child position instead.
        sub.getChildFile("bank.xml")
            .replaceWithText(R"(<Bank Application="Tavrelion"><Program Name="one"/><Program/>)"
                             R"(<Program Name="three"/></Bank>)");
        writeChunkFile(sub.getChildFile("c.fxp"), 56, program("C"));
        writeChunkFile(sub.getChildFile("d.fxb"), 156, program("D"));
        writeChunkFile(sub.getChildFile("e.fxb"), 156,
                       R"(<Bank Application="Tavrelion"><Program Name="x"/><Program Name="y"/></Bank>)");

        presets.getChildFile("top.xml").replaceWithText(program("Top"));
        presets.getChildFile("top2.xml").replaceWithText(program("Top 2"));
    }

    // Each member is built from those above it, so the order matters. The navigator exists before
    // the constructor body writes the files, so it must look at the folder when it is asked.
    testsupport::TempFolder home;
    filesystem::FileSystemImpl fileSystem{home.get().getFullPathName(), {home.get(), home.get(), home.get()}};
    FactoryPresets factory{factoryBank};
    PresetNavigator navigator{fileSystem, factory};
};

} // namespace

TEST_F(PresetNavigatorTest, AFolderListsXmlByNameThenBanksOfPlugInFilesThenPrograms)
{
    std::vector<PresetEntry> entries;
    addFolderPresets("[User]/Sub", fileSystem, entries);

    std::vector<juce::String> paths;
    for (auto& entry : entries)
        paths.push_back(entry.path);

    // A plug-in bank file that holds a single program gets number 0, as d.fxb does; one that holds
    // a bank counts from 1.
    const std::vector<juce::String> expected{
        "[User]/Sub/A.xml",   "[User]/Sub/b.xml",   "[UsBk]/Sub/bank.xml/1", "[UsBk]/Sub/bank.xml/2",
        "[UsFb]/Sub/d.fxb/0", "[UsFb]/Sub/e.fxb/1", "[UsFb]/Sub/e.fxb/2",    "[UsFp]/Sub/c.fxp"};

    // The directory gives the plug-in files in its own order; only the xml files are sorted.
    ASSERT_EQ(paths.size(), expected.size());
    // The two xml files and the two programs of the xml bank have fixed places, and so has the one
    // fxp file at the end. The three entries between them may come in either order of their files.
    EXPECT_EQ(std::vector<juce::String>(paths.begin(), paths.begin() + 4),
              std::vector<juce::String>(expected.begin(), expected.begin() + 4));
    EXPECT_EQ(paths.back(), expected.back());
    EXPECT_TRUE(std::is_permutation(paths.begin(), paths.end(), expected.begin()));

    EXPECT_EQ(entries[3].name, "three");
    EXPECT_EQ(entries[3].kind, PresetEntry::userBankProgram);
    EXPECT_TRUE(entries[3].inBank);
    EXPECT_EQ(entries[0].place, "[User]/Sub");
    EXPECT_EQ(entries[0].tags, "t");
}

TEST_F(PresetNavigatorTest, FoldersThatCannotBeFoundOrLeaveTheLibraryListNothing)
{
    // In turn: a folder that does not exist, one that climbs out with "..", the factory root, no
    // folder at all, and a file in place of a folder.
    for (auto folder : {"[User]/Missing", "[User]/../..", "[Fact]", "", "[User]/Sub/b.xml"})
    {
        std::vector<PresetEntry> entries;
        addFolderPresets(folder, fileSystem, entries);
        EXPECT_TRUE(entries.empty()) << folder;
    }
}

TEST_F(PresetNavigatorTest, StepsThroughTheFolderOfAUserPresetAndWraps)
{
    // The null entry marks a step that is not checked: what comes before c.fxp depends on the
    // order in which the directory gives the two fxb files. In the last case both directions meet,
    // as the folder has just two presets of its own and those in Sub do not count.
    const struct
    {
        const char* from;
        const char* next;
        const char* previous;
    } cases[] = {
        {"[User]/Sub/b.xml", "[UsBk]/Sub/bank.xml/1", "[User]/Sub/A.xml"},
        {"[User]/Sub/A.xml", "[User]/Sub/b.xml", "[UsFp]/Sub/c.fxp"},
        {"[UsFp]/Sub/c.fxp", "[User]/Sub/A.xml", nullptr},
        {"[UsBk]/Sub/bank.xml/1", "[UsBk]/Sub/bank.xml/2", "[User]/Sub/b.xml"},
        {"[User]/top.xml", "[User]/top2.xml", "[User]/top2.xml"},
    };

    for (auto c : cases)
    {
        EXPECT_EQ(navigator.next(c.from), c.next) << c.from;
        if (c.previous != nullptr)
        {
            EXPECT_EQ(navigator.previous(c.from), c.previous) << c.from;
        }
    }
}

TEST_F(PresetNavigatorTest, StepsThroughFactoryPresetsByChildPosition)
{
    EXPECT_EQ(navigator.next("[Fact]/1"), "[Fact]/2") << "every child counts";
    EXPECT_EQ(navigator.next("[Fact]/3"), "[Fact]/1");
    EXPECT_EQ(navigator.previous("[Fact]/1"), "[Fact]/3");
    EXPECT_EQ(navigator.next("[Host]"), "[Fact]/1") << "a path outside the list starts at its first entry";
    EXPECT_EQ(navigator.previous("[Host]"), "[Fact]/3");

    // Matches [Fact]/2 in spite of the small letters. The other paths keep their numbers, so the
    // list goes from 1 to 3.
    const URLs deleted("[fact]/2");
    auto list = createPresetList("[Fact]/1", fileSystem, factory, &deleted);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, juce::StringArray("[Fact]/1", "[Fact]/3"));

    FactoryPresets none{""};
    PresetNavigator withoutBank(fileSystem, none);
    // When no list can be made, the navigator answers with an empty path and createPresetList with
    // no value.
    EXPECT_EQ(withoutBank.next("[Fact]/1"), "");
    EXPECT_FALSE(createPresetList("[Fact]/1", fileSystem, none, nullptr).has_value());
}

TEST_F(PresetNavigatorTest, StepsOverTheFactoryPresetsTheUserDeleted)
{
    juce::PropertySet settings;
    PresetNavigator withSettings(fileSystem, factory, &settings);
    // Set after the navigator was built, so the deleted presets have to be read when stepping and
    // not once at construction.
    settings.setValue("DeletedFactoryPresets", "[fact]/2");

    EXPECT_EQ(withSettings.next("[Fact]/1"), "[Fact]/3");
    EXPECT_EQ(withSettings.previous("[Fact]/3"), "[Fact]/1");
}

TEST_F(PresetNavigatorTest, AGivenListIsWalkedWhileItHoldsTheCurrentPreset)
{
    navigator.setList(URLs("[User]/Sub/b.xml,[Fact]/3"));
    // The result has the list's own spelling, whatever the letter case of the path asked for.
    EXPECT_EQ(navigator.next("[user]/sub/B.xml"), "[Fact]/3") << "the list compares ignoring case";
    EXPECT_EQ(navigator.next("[Fact]/3"), "[User]/Sub/b.xml");

    EXPECT_EQ(navigator.next("[User]/Sub/A.xml"), "[User]/Sub/b.xml") << "outside the list: its folder";
    // The given list holds this path too and would lead to [Fact]/3. Having once stepped outside
    // it, the navigator has moved on to the folder's list and stays there.
    EXPECT_EQ(navigator.next("[User]/Sub/b.xml"), "[UsBk]/Sub/bank.xml/1");
}
