/*
 * Checks how presets arrive as XML: from a host's binary state, from tagged paths to user files,
 * banks and factory entries, and from partsets. Tests that need a reader build a Library, which
 * sets up a temporary folder with sample files, a factory bank and a PresetReader using both. The
 * reader remembers the bank of a restored host state, so the order of restore calls within a test
 * matters. A lookup that finds nothing gives null, while refused host states and foreign partsets
 * throw.
 */
#include "HostStateText.h"
#include "core/presets/FactoryPresets.h"
#include "core/document/HostState.h"
#include "core/presets/PresetReader.h"
#include "foundation/files/FileSystemImpl.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
const juce::File dataFolder{TAV_TEST_DATA_DIR};

const char* factoryBank = R"(<Bank>
  <Program Application="Tavrelion" Name="F1"><Parameters/></Program>
  <Program Application="Tavrelion" Name="F2"><Parameters/></Program>
  <Program Application="Tavrelion" Name="F3"><Parameters/></Program>
</Bank>)";

struct Library
{
    Library()
    {
        // The members are already constructed here, so files was given the path of root before
        // that folder existed on disk.
        root.createDirectory();
        presets = juce::File(files.getFolder("Presets"));
        for (auto name : {"valid.fxp", "short.fxp", "truncated.fxp", "oversized.fxp", "valid.fxb",
                          "short.fxb", "truncated.fxb", "oversized.fxb", "bank.xml"})
            dataFolder.getChildFile(name).copyFileTo(presets.getChildFile(name));
    }

    ~Library() { root.deleteRecursively(); }

    // Must stay the first member: files is built from its path, and reader from files and factory.
    // The random suffix keeps test runs out of each other's folder, which the destructor deletes
    // with all its contents.
    juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("tav-document-reader-" + juce::String(juce::Random().nextInt64()));
    filesystem::FileSystemImpl files{root.getFullPathName(), BaseFolders{root, root, root}};
    juce::File presets;
    FactoryPresets factory{factoryBank};
    PresetReader reader{files, factory};
};

juce::String nameOf(const std::unique_ptr<juce::XmlElement>& element)
{
    return element == nullptr ? "<none>" : element->getStringAttribute("Name");
}

// Returns either the program's name or the text of the error, so one comparison covers success and
// refusal. Exceptions not derived from std::runtime_error pass through and fail the test.
juce::String restoreText(PresetReader& reader, const juce::MemoryBlock& block)
{
    try
    {
        return nameOf(reader.restoreHostState(block.getData(), block.getSize()));
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
}
} // namespace

TEST(HostState, BytesAreMagicLittleEndianLengthSingleLineTextAndAZero)
{
    juce::MemoryBlock block;
    hoststate::encode(*juce::parseXML(R"(<Program Name="x"><Parameters/></Program>)"), block);

    auto* bytes = static_cast<const char*>(block.getData());
    // Four bytes of magic, four of length and the closing zero make nine, so a larger block has
    // some text in it.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(juce::String(bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt(bytes + 4);
    // The stored length leaves out the closing zero: 50 bytes of text give a length of 50 and a
    // block of 59.
    EXPECT_EQ(block.getSize(), (size_t)length + 9);
    EXPECT_EQ(bytes[8 + length], 0);

    const auto text = juce::String::fromUTF8(bytes + 8, (int)length);
    EXPECT_TRUE(text.startsWith("<?xml"));
    EXPECT_FALSE(text.containsAnyOf("\r\n"));

    // The same form JUCE's processors exchange with their hosts.
    juce::MemoryBlock juceForm;
    juce::AudioProcessor::copyXmlToBinary(*juce::parseXML(R"(<Program Name="x"><Parameters/></Program>)"),
                                          juceForm);
    EXPECT_EQ(block, juceForm);
}

TEST(HostState, DecodingRefusesShortOrForeignBytesAndCutsALengthBeyondTheData)
{
    auto block = stateOf(R"(<Program Name="x"/>)");
    // Eight bytes have room for the magic and the length but for no text.
    EXPECT_EQ(hoststate::decode(block.getData(), 8), nullptr);
    // Twelve bytes are long enough, so here it is the wrong magic that causes the refusal.
    EXPECT_EQ(hoststate::decode("XXXXXXXXXXXX", 12), nullptr);

    // Overwrites the length at offset 4 with a value far beyond the block, in little-endian order
    // on any machine. Decoding has to stop at the bytes that exist and still find the program.
    const auto huge = juce::ByteOrder::swapIfBigEndian((juce::uint32)0x7fffffff);
    std::memcpy(static_cast<char*>(block.getData()) + 4, &huge, 4);
    auto element = hoststate::decode(block.getData(), block.getSize());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getStringAttribute("Name"), "x");
}

TEST(PresetReader, TheAcceptanceCheckNamesForeignAndNewerPresets)
{
    struct Case
    {
        const char* xml;
        const char* error;
    };
    // A missing, zero or negative version is accepted and 2 is refused, so 1 is the newest one
    // allowed. The application is compared ignoring case and checked before the version, as the
    // last case shows: both are wrong, and the error names the application.
    const Case cases[] = {
        {R"(<Program Application="Tavrelion" Version="1"/>)", nullptr},
        {R"(<Program Application="TAVRELION"/>)", nullptr},
        {R"(<Program Application="Tavrelion" Version="0"/>)", nullptr},
        {R"(<Program Application="Tavrelion" Version="-3"/>)", nullptr},
        {R"(<Program Version="1"/>)", "Preset could not be loaded because it was not created for Tavrelion."},
        {R"(<Program Application="Other"/>)",
         "Preset could not be loaded because it was not created for Tavrelion."},
        {R"(<Program Application="Tavrelion" Version="2"/>)",
         "Preset could not be loaded because it was created with a newer version of Tavrelion."},
        {R"(<Program Application="Other" Version="2"/>)",
         "Preset could not be loaded because it was not created for Tavrelion."},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        try
        {
            PresetReader::checkPreset(*juce::parseXML(c.xml));
            // Reached only if nothing was thrown, so a case that expects an error fails here. The
            // catch block covers the opposite, where a null error means that no exception was due.
            EXPECT_EQ(c.error, nullptr);
        }
        catch (const std::runtime_error& e)
        {
            ASSERT_NE(c.error, nullptr);
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

TEST(PresetReader, ABankStateLoadsTheProgramAtCurrentProgramAndKeepsTheBank)
{
    Library library;
    const juce::String bank = R"(<Bank CurrentProgram="2">
        <Program Application="Tavrelion" Name="P0"/><Program Application="Tavrelion" Name="P1"/>
        <Program Application="Tavrelion" Name="P2"/></Bank>)";

    // CurrentProgram counts from 0, so 2 selects the third program, P2. Numbers in [BkCk] paths
    // count from 1, so /1 is P0.
    EXPECT_EQ(restoreText(library.reader, stateOf(bank)), "P2");
    ASSERT_NE(library.reader.getHostBank(), nullptr);
    EXPECT_EQ(nameOf(library.reader.readPreset("[BkCk]/1")), "P0");

    // A state that does not decode keeps the bank; the next that decodes drops it.
    EXPECT_EQ(
        restoreText(library.reader, juce::MemoryBlock("VC2!", 4)),
        "Tavrelion state could not be restored because it does not appear to contain valid preset data.");
    EXPECT_NE(library.reader.getHostBank(), nullptr);
    EXPECT_EQ(restoreText(library.reader, stateOf(R"(<Program Application="Tavrelion" Name="Solo"/>)")),
              "Solo");
    EXPECT_EQ(library.reader.getHostBank(), nullptr);
}

TEST(PresetReader, HostStatesWithoutAProgramAreRefusedWithTheRestoreText)
{
    Library library;
    const juce::String refused =
        "Tavrelion state could not be restored because it does not appear to contain valid preset data.";

    EXPECT_EQ(restoreText(library.reader, stateOf(R"(<Bank CurrentProgram="5"><Program/></Bank>)")), refused);
    // Index 5 lies past the bank's single program, but the state did decode, so its bank is kept
    // although the restore was refused.
    EXPECT_NE(library.reader.getHostBank(), nullptr);
    EXPECT_EQ(restoreText(library.reader, stateOf(R"(<Bank CurrentProgram="-1"><Program/></Bank>)")),
              refused);
    EXPECT_EQ(restoreText(library.reader, stateOf(R"(<Bank><Other/></Bank>)")), refused);
    EXPECT_EQ(restoreText(library.reader, stateOf(R"(<Document/>)")), refused);
    // A program that is found but too new is reported with the acceptance check's text, not with
    // the restore text.
    EXPECT_EQ(restoreText(library.reader, stateOf(R"(<Program Application="Tavrelion" Version="7"/>)")),
              "Preset could not be loaded because it was created with a newer version of Tavrelion.");
}

TEST(PresetReader, TaggedPathsNameTheirFilesAndEntriesInsideTheLibraryOnly)
{
    Library library;
    library.presets.getChildFile("Lead.xml").replaceWithText(R"(<Program Name="Lead"/>)");

    struct Case
    {
        const char* path;
        const char* name;
    };
    // Entry numbers count from 1, so 0 and one past the end find nothing, and a number too long
    // for an integer must not wrap round to a valid entry. Paths containing ".." find nothing
    // either. [BkCk]/1 is empty here because this reader has not restored a host state.
    const Case cases[] = {
        {"[User]/Lead.xml", "Lead"},
        {"[User]/Missing.xml", "<none>"},
        {"[User]/../Presets/Lead.xml", "<none>"},
        {"[UsBk]/bank.xml/1", "First"},
        {"[UsBk]/bank.xml/3", "Third"},
        {"[UsBk]/bank.xml/0", "<none>"},
        {"[UsBk]/bank.xml/4", "<none>"},
        {"[UsBk]/bank.xml/99999999999999999999", "<none>"},
        {"[UsBk]/../bank.xml/1", "<none>"},
        {"[Fact]/3", "F3"},
        {"[Fact]/0", "<none>"},
        {"[BkCk]/1", "<none>"},
        {"[UsFp]/valid.fxp", "From Fxp"},
        {"[UsFp]/short.fxp", "<none>"},
        {"[UsFp]/truncated.fxp", "<none>"},
        {"[UsFp]/oversized.fxp", "<none>"},
        {"[UsFb]/valid.fxb/2", "Fxb Two"},
        {"[UsFb]/valid.fxb/3", "<none>"},
        {"[UsFb]/short.fxb/1", "<none>"},
        {"[UsFb]/truncated.fxb/1", "<none>"},
        {"[UsFb]/oversized.fxb/1", "<none>"},
        {"[Host]", "<none>"},
        {"/etc/passwd", "<none>"},
    };

    for (auto& c : cases)
        EXPECT_EQ(nameOf(library.reader.readPreset(c.path)), c.name) << c.path;

    // Without an entry number the path stands for the whole bank.
    auto whole = library.reader.readPreset("[UsFb]/valid.fxb");
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->hasTagName("Bank"));
    // Entry 0 gives an element here, unlike [UsBk] and [Fact], where it finds nothing. Only its
    // presence is checked.
    EXPECT_NE(library.reader.readPreset("[UsFb]/valid.fxb/0"), nullptr);
}

TEST(PresetReader, PartsetsComeFromPartsetFilesAndFactoryBanksAndAreChecked)
{
    Library library;
    juce::File(library.files.getFolder("Partsets"))
        .getChildFile("Drums.xml")
        .replaceWithText(R"(<Partset Application="Tavrelion" Name="Drums"><Parameters/></Partset>)");
    auto bank = juce::parseXML(R"(<Partsets><Partset Application="Tavrelion" Name="Kit"/>
        <Partset Application="Other" Name="Foreign"/></Partsets>)");

    // A [Part] path is read from its file and needs no bank. An [FPrt] path takes its entry,
    // counted from 1, from the bank passed in, so with a null bank it finds nothing.
    EXPECT_EQ(nameOf(library.reader.readPartset(nullptr, "[Part]/Drums.xml")), "Drums");
    EXPECT_EQ(nameOf(library.reader.readPartset(bank.get(), "[FPrt]/1")), "Kit");
    EXPECT_EQ(nameOf(library.reader.readPartset(nullptr, "[FPrt]/1")), "<none>");
    EXPECT_EQ(nameOf(library.reader.readPartset(bank.get(), "[User]/Drums.xml")), "<none>");
    // Entry 2 exists but names another application, so the check throws. A null result is what the
    // lookups above give when there is nothing to read.
    EXPECT_THROW(library.reader.readPartset(bank.get(), "[FPrt]/2"), std::runtime_error);
}
