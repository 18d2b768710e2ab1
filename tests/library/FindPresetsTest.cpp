/*
 * Searches three sources of presets, the factory bank, the bank handed in by the host and the
 * user's folder, and checks which paths end up in the shared Presets list and in what order. A
 * search only starts the work: results arrive in batches while the message loop runs, so tests
 * call finish() before reading the list. The fixture writes a small preset folder and gives both
 * banks gaps in their numbering. The last test calls addFolderPresets directly, without the
 * finder.
 */
#include "support/BroadcastCounter.h"
#include "support/MessageLoop.h"
#include "support/TempFolder.h"

#include "core/presets/FactoryPresets.h"
#include "foundation/files/FileSystemImpl.h"
#include "library/FindPresets.h"
#include "library/FolderPresets.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace presetfinder;

namespace
{

// Both arguments go into the XML unescaped, so extra has to be complete attributes with their
// quotes, such as Tags="bass".
juce::String presetText(const juce::String& name, const juce::String& extra = {})
{
    return "<Program Application=\"Tavrelion\" Name=\"" + name + "\" " + extra + "/>";
}

class FindPresetsTest : public ::testing::Test
{
protected:
    // The finder already exists when this body runs, so the files and the setting written here
    // have to be picked up by a later search. b.xml is written before A.xml, so creation order
    // cannot pass for the listing order.
    FindPresetsTest()
    {
        presetsFolder.createDirectory();
        presetsFolder.getChildFile("b.xml").replaceWithText(presetText("Bee", "Tags=\"bass\""));
        presetsFolder.getChildFile("A.xml").replaceWithText(presetText("Ay", "Author=\"Ann\""));
        presetsFolder.getChildFile("c.fxp").replaceWithText("not a plug-in preset");
        presetsFolder.getChildFile("Sub").createDirectory();
        presetsFolder.getChildFile("Sub/lead.xml")
            .replaceWithText(presetText("Lead two", "Tags=\"lead,mono\""));
        // The lower-case "[fact]" still has to match the preset listed as "[Fact]/4".
        settings.setValue("DeletedFactoryPresets", "[fact]/4");
    }

    std::vector<juce::String> paths() const
    {
        std::vector<juce::String> result;
        for (int i = 0; i < presets.size(); ++i)
            result.push_back(presets.getPreset(i).path);
        return result;
    }

    // Runs the message loop until the search is over. Assert on the result, since after a timeout
    // the list may be incomplete.
    bool finish()
    {
        return loop.runUntil([this] { return !finder.isSearching(); });
    }

    // Comes first so that it outlives the finder, which is declared last because it is built from
    // the members above it.
    testsupport::MessageLoop loop;
    testsupport::TempFolder home;
    juce::File presetsFolder = home.get().getChildFile("Tavrelion/Presets");
    filesystem::FileSystemImpl fileSystem{home.get().getFullPathName(), {home.get(), home.get(), home.get()}};
    // Numbers count child elements of every kind: Note takes 2, so f3 is "[Fact]/3", f4 is 4 and
    // the nameless last program is 5.
    FactoryPresets factory{R"(<Bank><Program Name="f1"/><Note/><Program Name="f3" Tags="bass"/>)"
                           R"(<Program Name="f4"/><Program/></Bank>)"};
    juce::PropertySet settings;
    std::shared_ptr<const juce::XmlElement> hostBank =
        juce::parseXML(R"(<Bank><Program Name="h1"/><Other/><Program Name="h3"/></Bank>)");
    Presets presets;
    FindPresets finder{presets, &settings, factory, fileSystem};
};

} // namespace

TEST_F(FindPresetsTest, EverythingComesInListingOrderWithNumbersByPosition)
{
    finder.search(FilterKind::keywords, "", hostBank);
    ASSERT_TRUE(finish());

    EXPECT_EQ(paths(), (std::vector<juce::String>{"[Fact]/1", "[Fact]/3", "[Fact]/5", "[BkCk]/1", "[BkCk]/3",
                                                  "[User]/A.xml", "[User]/b.xml", "[User]/Sub/lead.xml"}))
        << "the deleted factory preset is left out; the foreign .fxp is skipped";
    // Index 2 is "[Fact]/5", the program without a Name attribute.
    EXPECT_EQ(presets.getPreset(2).name, "untitled");
    EXPECT_EQ(presets.getPreset(3).kind, PresetEntry::hostBankProgram);
    EXPECT_TRUE(presets.getPreset(3).inBank);
    EXPECT_EQ(presets.getPreset(7).place, "[User]/Sub");
    EXPECT_TRUE(presets.getPreset(7).isUser);
}

TEST_F(FindPresetsTest, KeywordsMustAllOccurInPathNameTagsOrAuthor)
{
    // Spaces, commas and tabs separate keywords, while quotes keep a phrase whole.
    EXPECT_EQ(splitKeywords(" a,b \"two words\"\t"), juce::StringArray("a", "b", "two words"));

    struct Case
    {
        const char* text;
        std::vector<juce::String> found;
    };

    // Case is ignored, and the words may match in different fields or in any order. A quoted
    // phrase must occur as written, so "two lead" finds nothing. "sub" matches a folder in the
    // path, but "xml" matches nothing, as the file extension is not searched.
    const Case cases[] = {
        {"BASS", {"[Fact]/3", "[User]/b.xml"}},
        {"ann", {"[User]/A.xml"}},
        {"sub", {"[User]/Sub/lead.xml"}},
        {"lead mono", {"[User]/Sub/lead.xml"}},
        {"\"lead two\"", {"[User]/Sub/lead.xml"}},
        {"\"two lead\"", {}},
        {"xml", {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        finder.search(FilterKind::keywords, c.text, hostBank);
        ASSERT_TRUE(finish());
        EXPECT_EQ(paths(), c.found);
    }
}

TEST_F(FindPresetsTest, APathListFindsOnlyThosePaths)
{
    // Paths match whatever their case, and results carry the listed spelling. "[Fact]/9" names no
    // program and is passed over without an error.
    finder.findPaths(URLs("[bkck]/3,[User]/Sub/LEAD.xml,[Fact]/9"), hostBank);
    ASSERT_TRUE(finish());
    EXPECT_EQ(paths(), (std::vector<juce::String>{"[BkCk]/3", "[User]/Sub/lead.xml"}));
}

TEST_F(FindPresetsTest, ResultsArriveInBatchesOfTen)
{
    // Together with lead.xml these make 26 presets in Sub.
    for (int i = 0; i < 25; ++i)
        presetsFolder.getChildFile("Sub/p" + juce::String(i) + ".xml").replaceWithText(presetText("p"));

    testsupport::BroadcastCounter broadcasts(presets);
    finder.searchFolder("[User]/Sub");
    ASSERT_TRUE(finish());

    EXPECT_EQ(presets.size(), 26);
    EXPECT_EQ(broadcasts.count, 1 + 3) << "one for the emptied list, then 10, 10 and 6";
}

TEST_F(FindPresetsTest, ANewRequestDropsTheOldResultsAndNoOldBatchFollows)
{
    // Four hundred files give the first search enough work that the next request should arrive
    // while it is still busy.
    for (int folder = 0; folder < 20; ++folder)
        for (int i = 0; i < 20; ++i)
        {
            auto file =
                presetsFolder.getChildFile("Many" + juce::String(folder) + "/p" + juce::String(i) + ".xml");
            // create() makes the missing parent folder as well, which the write after it relies
            // on.
            ASSERT_TRUE(file.create());
            ASSERT_TRUE(file.replaceWithText(presetText("many")));
        }

    finder.search(FilterKind::none, "", hostBank);
    // Asked for without finishing the first search: its results must give way to the two host
    // programs.
    finder.listHostBank(hostBank);
    ASSERT_TRUE(finish());
    loop.runUntil([] { return false; }, 50); // anything still on its way would arrive now

    EXPECT_EQ(paths(), (std::vector<juce::String>{"[BkCk]/1", "[BkCk]/3"}));

    // The list is empty as soon as the call returns, without running the message loop.
    finder.stopAndClear();
    EXPECT_EQ(presets.size(), 0);
}

TEST_F(FindPresetsTest, ALinkBackToAnAncestorDoesNotMakeTheWalkLoop)
{
    // Sub/up leads back to the presets folder, so following it would reach lead.xml again as
    // Sub/up/Sub/lead.xml, and so on without end. The single path expected below rules out even
    // one extra round.
    std::error_code error;
    std::filesystem::create_directory_symlink(
        presetsFolder.getFullPathName().toStdString(),
        presetsFolder.getChildFile("Sub/up").getFullPathName().toStdString(), error);
    ASSERT_FALSE(error) << error.message();

    finder.search(FilterKind::keywords, "lead", nullptr);
    ASSERT_TRUE(finish());
    EXPECT_EQ(paths(), std::vector<juce::String>{"[User]/Sub/lead.xml"});
}

TEST_F(FindPresetsTest, OversizedPresetFilesAreSkipped)
{
    auto huge = presetsFolder.getChildFile("huge.xml");
    ASSERT_TRUE(huge.replaceWithText(presetText("Huge")));
    // Zero bytes end the text for the parser, so only the size keeps the file out.
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), (std::uintmax_t)maxPresetFileSize + 1);

    // Padded to exactly the limit, this file must still be accepted; the one above is a single
    // byte over.
    auto fits = presetsFolder.getChildFile("fits.xml");
    ASSERT_TRUE(fits.replaceWithText(presetText("Fits")));
    std::filesystem::resize_file(fits.getFullPathName().toStdString(), (std::uintmax_t)maxPresetFileSize);

    std::vector<PresetEntry> entries;
    // Runs on this thread, so the entries can be read at once. It lists just the named folder's
    // own files, which is why Sub/lead.xml is not expected.
    addFolderPresets("[User]", fileSystem, entries);
    std::vector<juce::String> found;
    for (auto& entry : entries)
        found.push_back(entry.path);
    EXPECT_EQ(found, (std::vector<juce::String>{"[User]/A.xml", "[User]/b.xml", "[User]/fits.xml"}));
}
