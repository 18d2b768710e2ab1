/*
 * Drives the plug-in options page through scans of a temporary folder and checks what its button,
 * status, percentage and blocklist then show. A scan works away from the test's thread, so a test
 * starts it with a click, pumps messages until a state is reached and only then reads the page. To
 * look at a scan halfway, the format's file callback blocks on an event that the test signals
 * later. The scanner belongs to the rig and not to the page, which lets a scan go on while pages
 * come and go.
 */
#include "OptionsRig.h"

#include "support/TempFolder.h"
#include "ui/options/PluginOptionGroups.h"
#include "ui/options/PluginsOptionsDialog.h"
#include "widgets/controls/PathChooser.h"
#include "widgets/controls/ProgressBar.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <gtest/gtest.h>

#include <atomic>

using optionsrig::OptionsRig;

namespace
{
class ScanningPanelTest : public editorrig::WindowTest
{
protected:
    void SetUp() override
    {
        editorrig::WindowTest::SetUp();
        folder.get().getChildFile("synth.so").replaceWithText("not a plug-in");
        // Narrowing the standard folders to the temporary one means a default scan meets only the
        // files a test put there.
        rig.vst->defaultLocations = juce::FileSearchPath(folder.get().getFullPathName());
    }

    void TearDown() override
    {
        // The scan callback uses members that are destroyed before the rig, as they are declared
        // after it. So a blocked callback is let go here and the scanner must be idle before the
        // fixture goes away.
        release.signal();
        rig.runUntil([&] { return rig.scanner->getState() == mixer::PluginScanner::idle; });
        editorrig::WindowTest::TearDown();
    }

    std::unique_ptr<ui::PluginsOptionsDialog> makePage(bool separateProcess = false)
    {
        auto& e = rig.editor();
        std::unique_ptr<ui::PluginsOptionsDialog> page(ui::createPluginsOptionsDialog(
            rig.formatManager, rig.knownPlugins, &rig.settings(), *rig.scanner, e.getPerFrame(),
            e.getFileSystem(), e.getInstanceLog(), e.getShortcuts(), *rig.processing));
        page->setSize(468, 640);
        page->getScannerGroup().getSeparateProcess().setChecked(separateProcess, false);
        return page;
    }

    /** Makes the scan stop inside its second file until release is signalled; the first is remembered. */
    void holdScanInSecondFile()
    {
        folder.get().getChildFile("other.so").replaceWithText("not a plug-in either");
        // The first file passes straight through, so the scan has one finished file to report when
        // it stops in the second. The name is stored before inFile is set, so a test that has seen
        // inFile true can read the plain string without a lock.
        rig.vst->onFile = [this](const juce::String& file)
        {
            if (++filesSeen == 1)
            {
                firstFile = juce::File(file).getFileName();
                return;
            }
            inFile = true;
            // The limit of ten seconds keeps a failed test from blocking the scan for good.
            release.wait(10000);
        };
    }

    bool progressShown(ui::PluginsOptionsDialog& page)
    {
        // The page shows and hides its progress by adding the status to the panel and taking it
        // out, so parentage is what tells, not a visibility flag.
        return page.getScanStatus().getParentComponent() == &page.getScanningPanel();
    }

    testsupport::TempFolder folder;
    OptionsRig rig;
    // Manual reset: once signalled it stays so, and further files, or a signal given before the
    // wait begins, do not block.
    juce::WaitableEvent release{true};
    std::atomic<bool> inFile{false};
    std::atomic<int> filesSeen{0};
    juce::String firstFile;
};

} // namespace

TEST_F(ScanningPanelTest, WithNoFormatEnabledScanWarnsAndDoesNothing)
{
    auto page = makePage();
    // The format starts enabled, so one Return switches it off.
    optionsrig::pressReturn(page->getFormatGroup("VST")->getFind());
    page->getScanButton().triggerClick();
    // triggerClick only posts a message, so the click is not handled until messages are pumped.
    rig.pump(20);

    ASSERT_NE(optionsrig::currentAlert(), nullptr);
    EXPECT_TRUE(optionsrig::currentAlert()->getDescription().contains(
        "No plug-in formats have been selected. Please select one or more plug-in formats to scan for."));
    EXPECT_EQ(page->getScanButton().getButtonText(), "Scan");
    EXPECT_EQ(rig.scanner->getState(), mixer::PluginScanner::idle);
    // The settings were saved all the same.
    EXPECT_TRUE(rig.settings().getValue("Plugins").contains("<Enabled>false</Enabled>"));
}

TEST_F(ScanningPanelTest, TheJobTakesTheStandardFoldersAndTheAdditionalOnes)
{
    testsupport::TempFolder extra;
    auto page = makePage();
    auto& vst = *page->getFormatGroup("VST");

    auto job = page->makeScanJob();
    ASSERT_EQ(job.size(), 1u);
    EXPECT_EQ(job[0].first, rig.vst);
    // With standard folders on and no additional ones, the path is the temporary folder alone.
    EXPECT_EQ(job[0].second.toString(), folder.get().getFullPathName());

    vst.getFolders().setPaths(
        juce::FileSearchPath(extra.get().getFullPathName() + ";" + folder.get().getFullPathName()));
    // Switches the standard folders off. The two paths counted next are then the additional ones,
    // and clearing those leaves none.
    optionsrig::pressReturn(vst.getSearchStandard());
    job = page->makeScanJob();
    ASSERT_EQ(job.size(), 1u);
    EXPECT_EQ(job[0].second.getNumPaths(), 2);

    // Neither standard nor additional folders: the format is still scanned, over nothing.
    vst.getFolders().setPaths({});
    job = page->makeScanJob();
    ASSERT_EQ(job.size(), 1u);
    EXPECT_EQ(job[0].second.getNumPaths(), 0);
    page->getScanButton().triggerClick();
    EXPECT_TRUE(rig.runUntil([&] { return page->getScanStatus().getText() == "Scan finished"; }));
}

TEST_F(ScanningPanelTest, ARunningScanShowsItsFileAndAFinishedOneItsEndForAMoment)
{
    holdScanInSecondFile();
    auto page = makePage();
    EXPECT_FALSE(progressShown(*page));

    page->getScanButton().triggerClick();
    ASSERT_TRUE(rig.runUntil([&] { return inFile.load(); }));
    // Called by hand so that the page takes up the scanner's present state before it is read.
    page->onFrame();
    EXPECT_EQ(page->getScanButton().getButtonText(), "Stop");
    EXPECT_TRUE(progressShown(*page));
    // The file scanned last, by its name alone.
    EXPECT_EQ(page->getScanStatus().getText(), "Found " + firstFile);
    // Compared with the scanner's own progress, as the fraction reached at this point is not for
    // the test to fix.
    EXPECT_EQ(page->getScanPercentage().getText(),
              ui::PluginsOptionsDialog::percentText(rig.scanner->getProgress()));

    release.signal();
    ASSERT_TRUE(rig.runUntil([&] { return rig.scanner->getState() == mixer::PluginScanner::idle; }));
    EXPECT_EQ(page->getScanButton().getButtonText(), "Scan");
    EXPECT_EQ(page->getScanStatus().getText(), "Scan finished");
    EXPECT_EQ(page->getScanPercentage().getText(), "100%");
    EXPECT_EQ(page->getProgressBar().getProgress(), 1.0);
    EXPECT_TRUE(progressShown(*page));
    // Both files hold plain text and still count as a type each: the rig's format does not judge
    // their contents.
    EXPECT_EQ(rig.knownPlugins.getNumTypes(), 2);

    const auto finished = juce::Time::getMillisecondCounter();
    ASSERT_TRUE(rig.runUntil([&] { return !progressShown(*page); }, 4000));
    // The unsigned difference stays right when the millisecond counter wraps: from 4294967000 to
    // 1400 it gives 1696. The lower bound proves that the finished state stays readable for a
    // while, the limit of 4000 above that it does go away.
    EXPECT_GE(juce::Time::getMillisecondCounter() - finished, 1400u);
}

TEST_F(ScanningPanelTest, StopHidesTheProgressAtOnceAndAPageOpenedMidScanShowsIt)
{
    holdScanInSecondFile();
    auto first = makePage();
    first->getScanButton().triggerClick();
    ASSERT_TRUE(rig.runUntil([&] { return inFile.load(); }));
    first.reset();

    // The scan outlives the page; a new page finds it running.
    auto page = makePage();
    EXPECT_EQ(page->getScanButton().getButtonText(), "Stop");
    EXPECT_TRUE(progressShown(*page));

    page->getScanButton().triggerClick();
    // The scan is still held in its file, so cancelling can be observed. Releasing it before the
    // stop has arrived could let the scan run to its normal end.
    ASSERT_TRUE(rig.runUntil([&] { return rig.scanner->getState() == mixer::PluginScanner::cancelling; }));
    release.signal();
    ASSERT_TRUE(rig.runUntil([&] { return rig.scanner->getState() == mixer::PluginScanner::idle; }));
    EXPECT_EQ(page->getScanButton().getButtonText(), "Scan");
    EXPECT_FALSE(progressShown(*page));
    EXPECT_NE(page->getScanStatus().getText(), "Scan finished");
}

TEST_F(ScanningPanelTest, AScanServerThatCannotStartNeverReadsAsFinished)
{
    auto page = makePage(true);
    // An empty file names no server to launch. It is set before the click, as that is what starts
    // the scan.
    rig.server = juce::File();
    page->getScanButton().triggerClick();
    rig.pump(50);

    EXPECT_EQ(rig.scanner->getState(), mixer::PluginScanner::idle);
    EXPECT_EQ(page->getScanButton().getButtonText(), "Scan");
    EXPECT_FALSE(progressShown(*page));
    // A second, longer wait catches a finished message that turns up late, and shows that the
    // warning is not repeated.
    rig.pump(1700);
    EXPECT_FALSE(progressShown(*page));
    EXPECT_EQ(rig.warnings.size(), 1);
}

TEST_F(ScanningPanelTest, ThePercentageIsTruncated)
{
    struct Case
    {
        double progress;
        const char* text;
    };
    // 0.999 is the telling case: rounding would read 100% while the scan still has work to do.
    for (auto c : {Case{0.0, "0%"}, Case{0.999, "99%"}, Case{0.5, "50%"}, Case{1.0, "100%"}})
        EXPECT_EQ(ui::PluginsOptionsDialog::percentText(c.progress), c.text) << c.progress;
}

TEST_F(ScanningPanelTest, TheBlocklistCountsItsEntriesAndLosesThemByClickDeleteAndClear)
{
    for (const char* entry : {"/p/a.so", "/p/b.so", "/p/c.so"})
        rig.knownPlugins.addToBlacklist(entry);
    auto page = makePage();
    auto& group = page->getBlocklistGroup();
    group.getDisclosure().mouseUp(optionsrig::mouseEventAt(group.getDisclosure(), {2, 2}));
    ASSERT_TRUE(group.isOpen());
    EXPECT_EQ(group.getRequiredHeight(), 282);
    // Lays the page out again with the group open, since the row width read below depends on it.
    page->resized();

    EXPECT_EQ(group.getCountLabel().getText(), "3 plug-ins have been blocklisted");
    EXPECT_EQ(group.getCountLabel().findColour(juce::Label::textColourId), getStyleColour(13));

    auto& list = group.getList();
    const int rowWidth = list.getRowPosition(0, true).getWidth();
    // Keeps both click positions below well inside the row.
    ASSERT_GT(rowWidth, 30);
    // The click area for removal begins 24 pixels from the row's right edge. In a row 400 wide, x
    // 375 leaves the entry alone and x 376 removes it.
    group.listBoxItemClicked(0, optionsrig::mouseEventAt(list, {rowWidth - 25, 5}));
    EXPECT_EQ(rig.knownPlugins.getBlacklistedFiles().size(), 3);
    group.listBoxItemClicked(0, optionsrig::mouseEventAt(list, {rowWidth - 24, 5}));
    EXPECT_EQ(rig.knownPlugins.getBlacklistedFiles(), juce::StringArray("/p/b.so", "/p/c.so"));
    // The label catches up through a later message, so it is waited for, whereas the list itself
    // has changed at once.
    ASSERT_TRUE(
        rig.runUntil([&] { return group.getCountLabel().getText() == "2 plug-ins have been blocklisted"; }));

    rig.knownPlugins.addToBlacklist("/p/d.so");
    ASSERT_TRUE(
        rig.runUntil([&] { return group.getCountLabel().getText() == "3 plug-ins have been blocklisted"; }));
    list.selectRow(0);
    // The last argument keeps row 0 selected as well. The rows are b, c and d, so deleting 0 and 2
    // leaves c. Removing by index from the front would shift d to row 1 and miss it.
    list.selectRow(2, false, false);
    group.deleteKeyPressed(2);
    EXPECT_EQ(rig.knownPlugins.getBlacklistedFiles(), juce::StringArray("/p/c.so"));

    group.getClearButton().triggerClick();
    ASSERT_TRUE(
        rig.runUntil([&] { return group.getCountLabel().getText() == "No plug-ins have been blocklisted"; }));
    EXPECT_EQ(group.getCountLabel().findColour(juce::Label::textColourId), getStyleColour(5));
    EXPECT_EQ(group.getNumRows(), 0);
}
