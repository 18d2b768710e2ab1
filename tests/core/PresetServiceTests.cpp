/*
 * Drives the preset service through loading, saving, host state and reset, and compares what the
 * rig's core recorded with the document and the files on disk. A load or restore is expected to
 * run the same fixed sequence of core calls whether its data is accepted or refused; on refusal
 * the document keeps its old content. Saves are checked by reading the target folder back, so a
 * leftover file counts as a failure as much as a damaged preset does. Tests build fresh rigs, so
 * recorded calls and files do not carry over between them.
 */
#include "HostStateText.h"
#include "PresetServiceRig.h"
#include "core/document/HostState.h"
#include "core/presets/FactoryPresets.h"
#include "core/presets/PresetReader.h"
#include "core/presets/PresetService.h"
#include "core/presets/PresetValidator.h"
#include "core/presets/PresetWriter.h"
#include "foundation/files/FileSystemImpl.h"

#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
/** A stream that accepts nothing, as a full disk would. */
struct FailingStream : juce::OutputStream
{
    // The position stays at 0 and every write returns false, so the writer meets the failure at
    // its first byte instead of part of the way through.
    void flush() override {}
    bool setPosition(juce::int64) override { return false; }
    juce::int64 getPosition() override { return 0; }
    bool write(const void*, size_t) override { return false; }
};

// The order is the point: the reset and the clearing of undo both fall between suspend and resume,
// and the host is told last, when processing is running again. Tests compare the whole list, so an
// extra, missing or moved call fails them.
const std::vector<juce::String> newDocumentSteps{"suspend", "prepare while suspended", "clear undo", "resume",
                                                 "update host"};
} // namespace

TEST(PresetService, LoadingAPresetResetsTheEngineBeforeProcessingResumesAndHoldsTheDocumentLock)
{
    ServiceRig rig;
    // Bank entries count from one: "[Fact]/2" is the second program in the rig's bank, F2, whose
    // Lanes text is "factory".
    EXPECT_TRUE(rig.service.loadPreset("[Fact]/2"));

    EXPECT_EQ(rig.document.getPresetAttributes().getName(), "F2");
    EXPECT_EQ(rig.document.getPresetAttributes().getLocation(), "[Fact]/2");
    EXPECT_EQ(rig.section("Lanes").text, "factory");
    EXPECT_EQ(rig.core.calls, newDocumentSteps);
    EXPECT_FALSE(rig.core.hostCouldReadDuringReset);
    // The comparison is exact, so a successful load may log these two lines and nothing else.
    EXPECT_EQ(rig.core.logLines, juce::StringArray({"Loading preset from [Fact]/2", "Preset loaded OK"}));
}

TEST(PresetService, AMissingPresetIsReportedAndLeavesTheDocumentAsItWas)
{
    ServiceRig rig;
    rig.document.getPresetAttributes().setName("Mine");

    EXPECT_FALSE(rig.service.loadPreset("[User]/Missing.xml"));
    EXPECT_EQ(rig.core.alerts, juce::StringArray("Preset could not be loaded."));
    EXPECT_EQ(rig.document.getPresetAttributes().getName(), "Mine");
    // The engine goes through the full reset even though nothing was loaded, so a failed load must
    // still reach resume and not leave processing suspended.
    EXPECT_EQ(rig.core.calls, newDocumentSteps);
}

TEST(PresetService, AHostStateRoundTripsWithFileUrlOnlyForUserPresets)
{
    ServiceRig rig;
    rig.presets.getChildFile("Lead.xml").replaceWithText("<Program/>");
    rig.document.getPresetAttributes().setName("Lead");
    rig.document.getPresetAttributes().setLocation("[User]/Lead.xml");
    rig.section("Patch").text = "cables";

    juce::MemoryBlock state;
    rig.service.getState(state);
    EXPECT_EQ(hoststate::decode(state.getData(), state.getSize())->getStringAttribute("FileUrl"),
              "[User]/Lead.xml");

    // The second rig has a library folder of its own without a Lead.xml, so the name and the patch
    // text can only have come from the state block, not from the file that FileUrl names.
    ServiceRig other;
    other.service.setState(state.getData(), (int)state.getSize());
    EXPECT_EQ(other.document.getPresetAttributes().getName(), "Lead");
    EXPECT_EQ(other.section("Patch").text, "cables");
    EXPECT_EQ(other.core.calls, newDocumentSteps);

    // Only the location changes here. A factory location is left out of the saved state, while the
    // user location above was written as FileUrl.
    rig.document.getPresetAttributes().setLocation("[Fact]/1");
    rig.service.getState(state);
    EXPECT_FALSE(hoststate::decode(state.getData(), state.getSize())->hasAttribute("FileUrl"));
}

TEST(PresetService, AFileUrlOutsideTheUserPresetsRestoresAsAHostState)
{
    ServiceRig rig;
    // The first url climbs out of the presets folder, the second names no file in it, and the
    // others do not start with [User]. The state is still applied, as the name shows; only its url
    // is dropped, the location becomes "[Host]", and a state saved afterwards carries no FileUrl
    // either.
    for (auto url : {"[User]/../../x", "[User]/", "/etc/passwd", "[Fact]/1", "[Part]/x.xml"})
    {
        const auto state = stateOf(R"(<Program Application="Tavrelion" Name="Hostile" FileUrl=")" +
                                   juce::String(url) + R"("><Parameters/></Program>)");
        rig.service.setState(state.getData(), (int)state.getSize());
        EXPECT_EQ(rig.document.getPresetAttributes().getName(), "Hostile") << url;
        EXPECT_EQ(rig.document.getPresetAttributes().getLocation(), "[Host]") << url;

        juce::MemoryBlock saved;
        rig.service.getState(saved);
        EXPECT_FALSE(hoststate::decode(saved.getData(), saved.getSize())->hasAttribute("FileUrl")) << url;
    }
    // The last restore left the location at "[Host]", which names no file to write, so saving
    // fails instead of falling back to a path from the state.
    EXPECT_FALSE(rig.service.savePreset());
}

TEST(PresetService, ARefusedStateIsShownAndStillResetsTheEngineAndUndo)
{
    ServiceRig rig;
    rig.document.getPresetAttributes().setName("Mine");

    // The block is only these four bytes with no program after them, so decoding fails before the
    // document is touched.
    rig.service.setState("VC2!", 4);
    EXPECT_EQ(rig.core.alerts, juce::StringArray("Tavrelion state could not be restored because it does not "
                                                 "appear to contain valid preset data."));
    EXPECT_EQ(rig.document.getPresetAttributes().getName(), "Mine");
    EXPECT_EQ(rig.core.calls, newDocumentSteps);
}

TEST(PresetService, EveryRefusedDocumentLeavesOneLineSayingWhichAndWhyInTheLogAndTheConsole)
{
    struct Refusal
    {
        const char* what;
        std::function<void(ServiceRig&)> refuse;
        juce::String line;
    };

    const auto setState = [](const juce::String& xml)
    {
        // The text is captured by value because the returned function is stored in the table and
        // runs long after this call's argument has gone.
        return [xml](ServiceRig& rig)
        {
            const auto state = stateOf(xml);
            rig.service.setState(state.getData(), (int)state.getSize());
        };
    };
    const auto loadPreset = [](const juce::String& path)
    { return [path](ServiceRig& rig) { rig.service.loadPreset(path); }; };
    const juce::String invalid = DocumentState::invalidDataMessage;
    const juce::String session =
        R"(<Program Application="Tavrelion" Name="Session"><Parameters/><Patch Text="x"/></Program>)";

    struct RefusingValidator : presets::PresetValidator
    {
        bool validate() override { return false; }
    };
    // Static, so the pointer given to addValidator stays valid longer than the rig whose document
    // receives it.
    static RefusingValidator refusingValidator;

    // The line opens with the kind of source: "Host state", "Preset" for a file or "Bank entry"
    // for the factory bank. A host state is named once it has passed the reader, as "Bare" is; the
    // foreign one has a name in its XML, yet its line leaves it out. Refusals from the document
    // add the exact cause in brackets after the general message.
    const Refusal refusals[] = {
        {"a host state that does not decode", [](ServiceRig& rig) { rig.service.setState("VC2!", 4); },
         juce::String("Host state refused: ") + PresetReader::badStateMessage},
        {"a host state of another program",
         setState(R"(<Program Application="Other" Name="Theirs"><Parameters/></Program>)"),
         juce::String("Host state refused: ") + PresetReader::foreignMessage},
        {"a host state without parameters", setState(R"(<Program Application="Tavrelion" Name="Bare"/>)"),
         "Host state \"Bare\" refused: " + invalid + " (it has no \"Parameters\")"},
        {"a host state whose patch is refused",
         [=](ServiceRig& rig)
         {
             // The section is told to refuse before the state is sent, so the same valid session
             // text serves this case and the next two, and only the rig differs.
             rig.section("Patch").onLoad = TextSection::OnLoad::refuse;
             setState(session)(rig);
         },
         "Host state \"Session\" refused: " + invalid + " (the section \"Patch\" was refused)"},
        {"a host state whose section fails",
         [=](ServiceRig& rig)
         {
             rig.section("Patch").onLoad = TextSection::OnLoad::raise;
             setState(session)(rig);
         },
         "Host state \"Session\" refused: " + invalid + " (a section failed: section failure)"},
        {"a host state the validator refuses",
         [=](ServiceRig& rig)
         {
             rig.document.addValidator(&refusingValidator);
             setState(session)(rig);
         },
         "Host state \"Session\" refused: " + invalid +
             " (its sections do not refer to each other as a document must)"},
        {"a preset file that is missing", loadPreset("[User]/Missing.xml"),
         "Preset \"[User]/Missing.xml\" refused: Preset could not be loaded."},
        {"a preset file of a newer version",
         [](ServiceRig& rig)
         {
             rig.presets.getChildFile("Newer.xml")
                 .replaceWithText(R"(<Program Application="Tavrelion" Version="2"><Parameters/></Program>)");
             rig.service.loadPreset("[User]/Newer.xml");
         },
         juce::String("Preset \"[User]/Newer.xml\" refused: ") + PresetReader::newerMessage},
        {"a bank entry that is missing", loadPreset("[Fact]/9"),
         "Bank entry \"[Fact]/9\" refused: Preset could not be loaded."},
    };

    for (const auto& refusal : refusals)
    {
        ServiceRig rig;
        refusal.refuse(rig);
        // The log is checked by its last line because a preset load first logs "Loading preset
        // from ...". The console gets no such line, so there the refusal must be the sole entry.
        EXPECT_EQ(rig.core.logLines.strings.getLast(), refusal.line) << refusal.what;
        EXPECT_EQ(rig.core.consoleLines, juce::StringArray(refusal.line)) << refusal.what;
        EXPECT_EQ(rig.core.alerts.size(), 1) << refusal.what;
    }
}

TEST(PresetService, StatesFromAHostThreadWaitAndOnlyTheNewestIsApplied)
{
    ServiceRig rig;
    const auto first = stateOf(R"(<Program Application="Tavrelion" Name="First"><Parameters/></Program>)");
    const auto second = stateOf(R"(<Program Application="Tavrelion" Name="Second"><Parameters/></Program>)");

    // In the other tests setState is called on the test's own thread and takes effect at once.
    // From this second thread it only leaves the state waiting, and the join makes sure both calls
    // are over before the document is read.
    std::thread host(
        [&]
        {
            rig.service.setState(first.getData(), (int)first.getSize());
            rig.service.setState(second.getData(), (int)second.getSize());
        });
    host.join();
    EXPECT_EQ(rig.document.getPresetAttributes().getName(), "untitled preset");

    rig.service.applyPendingState();
    EXPECT_EQ(rig.document.getPresetAttributes().getName(), "Second");
    // Five steps, not ten: the second state replaced the first while it waited, so the first never
    // caused a reset.
    EXPECT_EQ(rig.core.calls, newDocumentSteps);

    // Applying takes the waiting state away, so a repeated call finds nothing and adds no steps.
    rig.service.applyPendingState();
    EXPECT_EQ(rig.core.calls.size(), newDocumentSteps.size());
}

TEST(PresetService, SavingWritesTheProgramWithoutDeclarationInCrLfLinesAndClearsModified)
{
    ServiceRig rig;
    // The extension on disk is always xml: "Pad.preset" is written as Pad.xml, while the recent
    // list below keeps the location as it was given.
    rig.document.getPresetAttributes().setLocation("[User]/Sub/Pad.preset");
    rig.presets.getChildFile("Sub").createDirectory();
    rig.modified.set(true);

    ASSERT_TRUE(rig.service.savePreset());
    const auto text = rig.presets.getChildFile("Sub/Pad.xml").loadFileAsString();
    EXPECT_TRUE(text.startsWith("<Program Version=\"1\" Application=\"Tavrelion\""));
    EXPECT_TRUE(text.contains("\r\n"));
    EXPECT_FALSE(rig.document.isModified());
    EXPECT_EQ(rig.core.recent, juce::StringArray("[User]/Sub/Pad.preset"));
    // One entry means Pad.xml alone: a file used on the way to the final one must be gone after a
    // successful save.
    EXPECT_EQ(rig.presets.getChildFile("Sub").getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST(PresetService, AFailedSaveKeepsTheOldFileReportsTheFailureAndStaysModified)
{
    const juce::String cannotWrite =
        "Preset could not be saved because Tavrelion cannot write to the specified file.";

    {
        // The opener stands in for the way the writer gets its output stream, so the failure comes
        // from the stream while the folder itself remains writable.
        ServiceRig rig([](const juce::File&) { return std::make_unique<FailingStream>(); });
        rig.presets.getChildFile("Old.xml").replaceWithText("old preset");
        rig.document.getPresetAttributes().setLocation("[User]/Old.xml");
        rig.modified.set(true);

        EXPECT_FALSE(rig.service.savePreset());
        EXPECT_EQ(rig.presets.getChildFile("Old.xml").loadFileAsString(), "old preset");
        EXPECT_EQ(rig.core.alerts, juce::StringArray(cannotWrite));
        EXPECT_TRUE(rig.document.isModified());
        EXPECT_TRUE(rig.core.recent.isEmpty());
        // Only Old.xml may remain; a failed save has to clean up whatever it started.
        EXPECT_EQ(rig.presets.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    }

    // No location here can be written to: Blocker is a plain file, so it cannot serve as the
    // folder for Pad.xml, and the others do not lie under [User]. They share one message, and the
    // existing file must survive the attempt.
    for (auto location : {"[User]/Blocker/Pad.xml", "[Host]", "[Fact]/1", "[BkCk]/1", ""})
    {
        ServiceRig rig;
        rig.presets.getChildFile("Blocker").replaceWithText("a file where a folder should be");
        rig.document.getPresetAttributes().setLocation(location);

        EXPECT_FALSE(rig.service.savePreset()) << location;
        EXPECT_EQ(rig.core.alerts, juce::StringArray(cannotWrite)) << location;
        EXPECT_EQ(rig.presets.getChildFile("Blocker").loadFileAsString(), "a file where a folder should be");
    }
}

TEST(PresetService, ASaveCutShortByAFullDiskKeepsTheOldFile)
{
    ServiceRig rig;
    const juce::String old = "old preset";
    rig.presets.getChildFile("Old.xml").replaceWithText(old);
    rig.document.getPresetAttributes().setLocation("[User]/Old.xml");
    rig.modified.set(true);

    {
        // Room for a few bytes only: the write comes back short rather than failing outright.
        const testsupport::FileSizeLimit limit(64);
        // The inner block confines the limit to this call, so Old.xml is written before it applies
        // and read after it has ended. The root tag with its first two attributes already takes 44
        // characters, so 64 bytes run out early in the document.
        EXPECT_FALSE(rig.service.savePreset());
    }

    EXPECT_EQ(rig.presets.getChildFile("Old.xml").loadFileAsString(), old);
    EXPECT_TRUE(rig.document.isModified());
    EXPECT_EQ(rig.presets.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST(PresetService, SettingToDefaultResetsUnderTheLockBeforeProcessingResumes)
{
    ServiceRig rig;
    rig.document.getPresetAttributes().setName("Mine");
    // Unlike a load, this needs no source to read, yet it must go through the same sequence under
    // the same lock.
    EXPECT_TRUE(rig.service.setToDefault());
    EXPECT_EQ(rig.document.getPresetAttributes().getName(), "untitled preset");
    EXPECT_EQ(rig.core.calls, newDocumentSteps);
    EXPECT_FALSE(rig.core.hostCouldReadDuringReset);
}
