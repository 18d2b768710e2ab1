/*
 * Tests how presets are moved and copied between the locations of the preset browser, with the
 * manager in open mode and the user's Drums folder selected. A drag is described by text: the
 * first line names the folder the presets are listed from, then each preset gives its path and, on
 * the next line, "move" or "copy". One test drops that text on a tree item, while others start the
 * mover through moveInto. They then compare the files on disk with the paths the manager still
 * lists. An alert holds up the run until answerAlert replies, and the remaining presets follow
 * after it.
 */
#include "ManagerFixture.h"

#include "core/document/HostState.h"
#include "ui/browsers/PresetMover.h"

namespace
{
class PresetMoverTest : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // A skip raised in the base SetUp() returns only from that function, so it has to be asked
        // for here before the manager is opened.
        if (IsSkipped())
            return;
        open(PresetManagerComponent::openMode);
        selectFolder("[User]/Drums");
    }

    juce::DragAndDropTarget::SourceDetails drag(const juce::String& description)
    {
        return {description, &table(), {}};
    }

    void moveInto(const juce::String& destination, const juce::String& description, bool copyOnly = false)
    {
        // start() takes the description first and the destination second, the reverse of this
        // helper's order. The checks in the tests rely on settle() to let the mover finish or stop
        // at an alert.
        PresetMover::start(description, destination, copyOnly, host.main, rig.files, found(), rig.reader,
                           manager->getFoundPresets());
        settle();
    }

    juce::StringArray filesIn(const juce::String& relative)
    {
        // Looks at this folder only, without its subfolders. The search promises no order, hence
        // the sort, which respects letter case: "ab.xml" comes after "Snare.xml".
        juce::StringArray names;
        for (const auto& f : rig.presets.getChildFile(relative).findChildFiles(juce::File::findFiles, false))
            names.add(f.getFileName());
        names.sort(false);
        return names;
    }
};
} // namespace

TEST_F(PresetMoverTest, OnlyUserFoldersTakeADropAndNotTheFolderThePresetsAreListedFrom)
{
    item("[User]/Drums/Deep");
    // The presets are listed from Drums, so Drums itself refuses them while its parent and its
    // subfolder accept. An empty description is refused even by a user folder.
    const auto fromDrums = drag("[User]/Drums\n[User]/Drums/Kick.xml\nmove\n");
    EXPECT_FALSE(item("[User]/Drums")->isInterestedInDragSource(fromDrums));
    EXPECT_TRUE(item("[User]")->isInterestedInDragSource(fromDrums));
    EXPECT_TRUE(item("[User]/Drums/Deep")->isInterestedInDragSource(fromDrums));
    EXPECT_FALSE(item("[Fact]")->isInterestedInDragSource(fromDrums));
    EXPECT_FALSE(item("[User]")->isInterestedInDragSource(drag("")));

    // The tree outlines only an item that takes the drop.
    auto& view = tree();
    const auto userRow = item("[User]")->getItemPosition(true);
    view.itemDragMove(juce::DragAndDropTarget::SourceDetails(
        fromDrums.description, &table(), userRow.getPosition() + juce::Point<int>(20, 11)));
    EXPECT_NE(view.getHighlight(), nullptr);
    const auto factoryRow = item("[Fact]")->getItemPosition(true);
    view.itemDragMove(juce::DragAndDropTarget::SourceDetails(
        fromDrums.description, &table(), factoryRow.getPosition() + juce::Point<int>(20, 11)));
    EXPECT_EQ(view.getHighlight(), nullptr);
}

TEST_F(PresetMoverTest, MovedPresetsLeaveTheResultsAndCopiesStay)
{
    // The selected first row is Kick, the preset about to be moved, so the details and the accept
    // button have something to lose.
    table().selectRow(0);
    ASSERT_TRUE(child<juce::Button>("accept").isEnabled());
    // One drag can mix modes: Kick is moved and Snare copied, so both reach the user folder and
    // only Snare stays in Drums.
    item("[User]")->itemDropped(
        drag("[User]/Drums\n[User]/Drums/Kick.xml\nmove\n[User]/Drums/Snare.xml\ncopy\n"), 0);
    settle();

    EXPECT_EQ(filesIn(""), juce::StringArray({"Alpha.xml", "Kick.xml", "Snare.xml"}));
    EXPECT_EQ(filesIn("Drums"), juce::StringArray("Snare.xml"));
    EXPECT_EQ(foundPaths(), "[User]/Drums/Snare.xml");
    EXPECT_EQ(row("name").getText(), "");
    EXPECT_FALSE(child<juce::Button>("accept").isEnabled()) << "the moved preset is no longer shown";
}

TEST_F(PresetMoverTest, ShiftCopiesEveryPresetAndAPresetWithoutModeLineIsMoved)
{
    // The copy flag overrides the "move" given for Kick and also covers Snare, which has no mode
    // line. Both therefore stay in Drums. The second call leaves the flag off, and the missing
    // mode line then means a move.
    moveInto("[User]/Drums/Deep", "[User]/Drums\n[User]/Drums/Kick.xml\nmove\n[User]/Drums/Snare.xml", true);
    EXPECT_EQ(filesIn("Drums"), juce::StringArray({"Kick.xml", "Snare.xml"}));
    EXPECT_EQ(filesIn("Drums/Deep"), juce::StringArray({"Kick.xml", "Snare.xml", "Tom.xml"}));

    moveInto("[User]", "[User]/Drums\n[User]/Drums/Snare.xml");
    EXPECT_FALSE(rig.presets.getChildFile("Drums/Snare.xml").exists());
    EXPECT_TRUE(rig.presets.getChildFile("Snare.xml").existsAsFile());
}

TEST_F(PresetMoverTest, FactoryAndBankPresetsArriveAsFilesNamedAfterThemWithXml)
{
    // The program names hold path separators. These are dropped while dots stay, so "../../escape"
    // arrives as "....escape.xml" and "a/b" as "ab.xml".
    const auto bankState =
        juce::String("<Bank CurrentProgram=\"0\">"
                     "<Program Name=\"../../escape\" Application=\"Tavrelion\" Version=\"1\"/>"
                     "<Program Name=\"a/b\" Application=\"Tavrelion\" Version=\"1\"/></Bank>");
    juce::MemoryBlock block;
    hoststate::encode(*juce::parseXML(bankState), block);
    // The bank has to be held by the reader first, because the paths "[BkCk]/1" and "[BkCk]/2"
    // below refer to its two programs, counted from one.
    ASSERT_NE(rig.reader.restoreHostState(block.getData(), block.getSize()), nullptr);
    rig.presets.getChildFile("NoExtension")
        .replaceWithText(rig.presets.getChildFile("Alpha.xml").loadFileAsString());

    moveInto("[User]/Drums",
             "[Fact]\n[Fact]/1\ncopy\n[BkCk]/1\ncopy\n[BkCk]/2\ncopy\n[User]/NoExtension\nmove\n");

    EXPECT_EQ(currentAlert(), nullptr);
    EXPECT_EQ(filesIn("Drums"), juce::StringArray({"....escape.xml", "Fact Bass.xml", "Kick.xml",
                                                   "NoExtension.xml", "Snare.xml", "ab.xml"}));
    auto copied = juce::parseXML(rig.presets.getChildFile("Drums/Fact Bass.xml"));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getStringAttribute("Name"), "Fact Bass");
    // Looks beside the rig's own folder for a file that the path-like program name could have
    // produced.
    EXPECT_EQ(
        rig.root.get().getParentDirectory().findChildFiles(juce::File::findFiles, false, "escape*").size(),
        0);
    EXPECT_EQ(juce::File::getSpecialLocation(juce::File::tempDirectory)
                  .findChildFiles(juce::File::findDirectories, false, "tavrelion-presets-*")
                  .size(),
              0)
        << "the private folder goes with the mover";
}

TEST_F(PresetMoverTest, ATakenNameIsAskedAboutAndNoSkipsOnlyThatPreset)
{
    rig.addPreset("Drums/Deep/Kick.xml", "Old Kick");
    // Both presets are called Kick.xml, so only the content can tell whether the old one was
    // replaced.
    const auto old = rig.presets.getChildFile("Drums/Deep/Kick.xml").loadFileAsString();

    moveInto("[User]/Drums/Deep",
             "[User]/Drums\n[User]/Drums/Kick.xml\nmove\n[User]/Drums/Snare.xml\nmove\n");
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(messageOf(*currentAlert()), "The preset Kick.xml already exists. Do you want to replace it?");
    answerAlert("No");

    // After "No" the old file is unchanged and Kick stays in Drums, yet Snare, which came after it
    // in the same run, has been moved.
    EXPECT_EQ(rig.presets.getChildFile("Drums/Deep/Kick.xml").loadFileAsString(), old);
    EXPECT_TRUE(rig.presets.getChildFile("Drums/Kick.xml").existsAsFile());
    EXPECT_TRUE(rig.presets.getChildFile("Drums/Deep/Snare.xml").existsAsFile());
    EXPECT_EQ(foundPaths(), "[User]/Drums/Kick.xml");

    moveInto("[User]/Drums/Deep", "[User]/Drums\n[User]/Drums/Kick.xml\nmove\n");
    answerAlert("Yes");
    EXPECT_NE(rig.presets.getChildFile("Drums/Deep/Kick.xml").loadFileAsString(), old);
    EXPECT_EQ(foundPaths(), "");
}

TEST_F(PresetMoverTest, APathLeavingTheLibraryIsReportedAndTouchesNothing)
{
    // The file must exist beforehand, or finding it in place at the end would prove nothing.
    const auto outside = rig.root.get().getChildFile("outside.xml");
    outside.replaceWithText("<Program/>");

    moveInto("[User]", "[User]/Drums\n[User]/../../outside.xml\nmove\n[User]/Drums/Kick.xml\nmove\n");
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(messageOf(*currentAlert()), "The preset outside.xml could not be moved.");
    answerAlert("OK");

    EXPECT_TRUE(outside.existsAsFile());
    EXPECT_TRUE(rig.presets.getChildFile("Kick.xml").existsAsFile()) << "the run goes on after the message";
}
