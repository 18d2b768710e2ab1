/*
 * Checks the plug-ins page on its own, without the dialog around it: its groups and their heights,
 * the settings it reads and writes, the installed list and the scrolling. A page reads the
 * "Plugins" value when it is built and writes it back when it is destroyed, so tests of stored
 * values put the value in first, let the page go at the end of a block and only then look at the
 * settings. The processing switches take effect without waiting for that. User actions are sent
 * straight to the controls; where a result arrives later, the test runs the message loop until it
 * shows.
 */
#include "OptionsRig.h"

#include "foundation/settings/PropertiesXml.h"
#include "support/DeepDocuments.h"
#include "support/TempFolder.h"
#include "ui/options/PluginOptionGroups.h"
#include "ui/options/PluginsOptionsDialog.h"
#include "ui/options/PluginsPageSettings.h"
#include "widgets/controls/PathChooser.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <gtest/gtest.h>

using optionsrig::OptionsRig;

namespace
{
class PluginsPageTest : public editorrig::WindowTest
{
protected:
    // Builds the page over the rig's services at 468 by 640, the area the dialog gives it. The
    // caller owns the page and must let it go before the rig; a local variable does, as the rig is
    // a member of the fixture.
    std::unique_ptr<ui::PluginsOptionsDialog> makePage()
    {
        auto& e = rig.editor();
        std::unique_ptr<ui::PluginsOptionsDialog> page(ui::createPluginsOptionsDialog(
            rig.formatManager, rig.knownPlugins, &rig.settings(), *rig.scanner, e.getPerFrame(),
            e.getFileSystem(), e.getInstanceLog(), e.getShortcuts(), *rig.processing));
        page->setSize(468, 640);
        return page;
    }

    // The format manager takes ownership of the format. Call this before makePage, so that the
    // page finds the format when it builds its groups.
    void addLadspa() { rig.formatManager.addFormat(new optionsrig::FakeFormat("LADSPA")); }

    // Reads the value afresh from the settings, so it shows what the last destroyed page wrote,
    // not the state of a living one.
    std::unique_ptr<juce::XmlElement> storedValue()
    {
        return settings::getXmlValue(rig.settings(), "Plugins");
    }

    OptionsRig rig;
};

std::vector<juce::String> rowNames(ui::InstalledPluginsGroup& group)
{
    std::vector<juce::String> names;
    for (int i = 0; i < group.getNumRows(); ++i)
        names.push_back(group.getRow(i)->name);
    return names;
}
} // namespace

TEST_F(PluginsPageTest, WithNothingStoredEverythingIsCollapsedExceptTheFormatGroups)
{
    addLadspa();
    rig.settings().removeValue("Plugins");
    auto page = makePage();

    EXPECT_FALSE(page->getInstalledGroup().isOpen());
    EXPECT_FALSE(page->getBlocklistGroup().isOpen());
    EXPECT_TRUE(page->getScannerGroup().getSeparateProcess().isChecked());
    for (const char* format : {"VST", "LADSPA"})
    {
        auto* group = page->getFormatGroup(format);
        ASSERT_NE(group, nullptr) << format;
        EXPECT_TRUE(group->getFind().isChecked());
        EXPECT_TRUE(group->getSearchStandard().isChecked());
        EXPECT_EQ(group->getFolders().getPaths().getNumPaths(), 0);
        // A ticked format takes 222 pixels and an unticked one 58, as its folder controls are then
        // taken out.
        EXPECT_EQ(group->getRequiredHeight(), 222);
    }
    EXPECT_EQ(page->getFormatGroup("VST3"), nullptr);

    // Both formats switched off: every group at its smallest.
    for (const char* format : {"VST", "LADSPA"})
        optionsrig::pressReturn(page->getFormatGroup(format)->getFind());
    // From the top: 88 above the installed list, 62 for that list closed, 100 from there to the
    // formats, 58 for each unticked format and 118 for the closed blocklist, 484 in all.
    EXPECT_EQ(page->getView().getHeight(), 88 + 62 + 100 + 58 + 58 + 118);
    EXPECT_EQ(page->getViewport().getBounds(), juce::Rectangle<int>(0, 0, 468, 640 - 108));
    // The scanning panel is pinned to the bottom, outside the scrolled view: it starts at 536, 4
    // pixels below the viewport's end at 532.
    EXPECT_EQ(page->getScanningPanel().getBounds(), juce::Rectangle<int>(0, 640 - 104, 468, 104));
}

TEST_F(PluginsPageTest, StoredValuesAreReadWithTheDefaultsOfMissingElementsAndChildren)
{
    struct Case
    {
        const char* value;
        bool installedOpen, blocklistOpen, separateProcess, vstEnabled, vstStandard;
    };
    // Both "false" and "0" read as off, while a word that is neither, such as "maybe", falls back
    // to the default, which is on.
    const Case cases[] = {
        // An element without its child opens the list; no element leaves it closed.
        {"<Plugins><InstalledPlugins/></Plugins>", true, false, true, true, true},
        {"<Plugins><Blocklist/></Plugins>", false, true, true, true, true},
        {"<Plugins><InstalledPlugins><Opened>false</Opened></InstalledPlugins>"
         "<ScannerOptions><UseSeparateProcess>0</UseSeparateProcess></ScannerOptions>"
         "<VST><Enabled>false</Enabled><SearchStandardFolders>false</SearchStandardFolders></VST></Plugins>",
         false, false, false, false, false},
        {"<Plugins><VST><Enabled>maybe</Enabled></VST></Plugins>", false, false, true, true, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        auto xml = juce::parseXML(c.value);
        rig.settings().setValue("Plugins", xml.get());
        auto page = makePage();
        EXPECT_EQ(page->getInstalledGroup().isOpen(), c.installedOpen);
        EXPECT_EQ(page->getBlocklistGroup().isOpen(), c.blocklistOpen);
        EXPECT_EQ(page->getScannerGroup().getSeparateProcess().isChecked(), c.separateProcess);
        EXPECT_EQ(page->getFormatGroup("VST")->getFind().isChecked(), c.vstEnabled);
        EXPECT_EQ(page->getFormatGroup("VST")->getSearchStandard().isChecked(), c.vstStandard);
        EXPECT_EQ(page->getFormatGroup("VST")->getRequiredHeight(), c.vstEnabled ? 222 : 58);
    }
}

TEST_F(PluginsPageTest, WhatTheUserSetIsStoredWhenThePageGoesAndReadBack)
{
    testsupport::TempFolder folder;
    const auto kept = folder.get().getChildFile("kept");
    kept.createDirectory();
    const juce::String missing = folder.get().getChildFile("gone").getFullPathName();

    rig.settings().setValue("Plugins", juce::parseXML("<Plugins><VST><Path>" + kept.getFullPathName() + ";" +
                                                      missing + "</Path></VST></Plugins>")
                                           .get());
    {
        // The block ends the page's life, which is what writes the settings read below.
        auto page = makePage();
        auto& vst = *page->getFormatGroup("VST");
        // The folder that no longer exists is dropped as the page is built.
        EXPECT_EQ(vst.getFolders().getPaths().toString(), kept.getFullPathName());
        optionsrig::click(page->getInstalledGroup().getDisclosure());
        optionsrig::pressReturn(vst.getSearchStandard());
        optionsrig::pressReturn(vst.getFind());
        // Unticked: the group shrinks at once and hides its folders.
        EXPECT_EQ(vst.getRequiredHeight(), 58);
        // Hidden here means no longer a child of the group, not merely invisible.
        EXPECT_FALSE(vst.getFolders().isShowing() || vst.getFolders().getParentComponent() == &vst);
        optionsrig::pressReturn(page->getScannerGroup().getSeparateProcess());
    }

    auto stored = storedValue();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getChildByName("InstalledPlugins")->getChildElementAllSubText("Opened", {}), "true");
    EXPECT_EQ(stored->getChildByName("ScannerOptions")->getChildElementAllSubText("UseSeparateProcess", {}),
              "false");
    // The blocklist was not touched, yet its closed state is written out too.
    EXPECT_EQ(stored->getChildByName("Blocklist")->getChildElementAllSubText("Opened", {}), "false");
    auto* vstElement = stored->getChildByName("VST");
    ASSERT_NE(vstElement, nullptr);
    EXPECT_EQ(vstElement->getChildElementAllSubText("Enabled", {}), "false");
    EXPECT_EQ(vstElement->getChildElementAllSubText("SearchStandardFolders", {}), "false");
    EXPECT_EQ(vstElement->getChildElementAllSubText("Path", {}), kept.getFullPathName());
    // No such format is in the manager, so no element is written for it.
    EXPECT_EQ(stored->getChildByName("AudioUnit"), nullptr);

    auto again = makePage();
    EXPECT_TRUE(again->getInstalledGroup().isOpen());
    EXPECT_FALSE(again->getFormatGroup("VST")->getFind().isChecked());
    EXPECT_EQ(again->getFormatGroup("VST")->getFolders().getPaths().toString(), kept.getFullPathName());
}

TEST_F(PluginsPageTest, HostileValuesGiveTheDefaultsAndNothingInvalidIsWritten)
{
    juce::String manyFolders;
    // Counts up to and including the limit, so there is one folder too many: 257 with the limit of
    // 256.
    for (int i = 0; i <= ui::PluginsPageSettings::maxFoldersPerFormat; ++i)
        manyFolders << (i > 0 ? ";" : "") << "/tmp";
    const juce::String hugePath = "/" + juce::String::repeatedString("a", 1 << 20);

    // Broken text, nesting 100000 deep, one folder too many, and a path of over a million
    // characters. The last two are well formed and would open the installed list and untick VST if
    // they were read in part; one bad path makes the page discard the whole value.
    const juce::String values[] = {
        "this is not XML <",
        juce::String(testsupport::nestedElements(100000, "Plugins")),
        "<Plugins><InstalledPlugins/><VST><Enabled>false</Enabled><Path>" + manyFolders +
            "</Path></VST></Plugins>",
        "<Plugins><InstalledPlugins/><VST><Enabled>false</Enabled><Path>" + hugePath +
            "</Path></VST></Plugins>",
    };

    for (const auto& value : values)
    {
        SCOPED_TRACE(value.substring(0, 60));
        rig.settings().setValue("Plugins", value);
        {
            auto page = makePage();
            EXPECT_FALSE(page->getInstalledGroup().isOpen());
            EXPECT_TRUE(page->getFormatGroup("VST")->getFind().isChecked());
            EXPECT_EQ(page->getFormatGroup("VST")->getFolders().getPaths().getNumPaths(), 0);
        }
        auto stored = storedValue();
        ASSERT_NE(stored, nullptr);
        // Destroying the page replaced the value with short defaults, so the oversized text is not
        // carried on.
        EXPECT_LT(rig.settings().getValue("Plugins").length(), 4096);
        EXPECT_EQ(stored->getChildByName("VST")->getChildElementAllSubText("Path", {}), "");
    }
}

TEST_F(PluginsPageTest, TheBoundOfFoldersAcceptsExactly256)
{
    testsupport::TempFolder folder;
    juce::String text;
    // None of these folders is created on disk. The parser keeps them all the same; missing ones
    // are dropped when a page is built.
    for (int i = 0; i < 256; ++i)
        text << (i > 0 ? ";" : "") << folder.get().getChildFile(juce::String(i)).getFullPathName();
    juce::FileSearchPath parsed;
    EXPECT_TRUE(ui::PluginsPageSettings::parseFolders(text, parsed));
    EXPECT_EQ(parsed.getNumPaths(), 256);

    // A refused text must leave the result as it was, so it starts out with something
    // recognisable.
    juce::FileSearchPath untouched("/kept");
    EXPECT_FALSE(ui::PluginsPageSettings::parseFolders(text + ";/one-more", untouched));
    EXPECT_EQ(untouched.toString(), "/kept");
}

TEST_F(PluginsPageTest, TheInstalledListIsSortedCountedAndFilteredKeepingTheSelection)
{
    for (const char* name : {"beta", "Alpha", "gamma", "Delta"})
        rig.knownPlugins.addType(optionsrig::describe(name, juce::String(name) == "gamma" ? "Acme" : "M"));
    auto page = makePage();
    auto& group = page->getInstalledGroup();
    optionsrig::click(group.getDisclosure());

    // The order ignores case; a plain comparison would put Delta before beta.
    EXPECT_EQ(rowNames(group), (std::vector<juce::String>{"Alpha", "beta", "Delta", "gamma"}));
    EXPECT_EQ(group.getCountLabel().getText(), "4 plug-ins have been installed");

    // Row 1 is beta. After filtering by "ta" it is row 0, so the selection follows the plug-in and
    // not the row number.
    group.getList().selectRow(1);
    group.getSearch().setText("ta");
    group.applyFilter();
    EXPECT_EQ(rowNames(group), (std::vector<juce::String>{"beta", "Delta"}));
    EXPECT_TRUE(group.getList().isRowSelected(0));
    // The count covers the known plug-ins, not the two rows left by the filter.
    EXPECT_EQ(group.getCountLabel().getText(), "4 plug-ins have been installed");

    // The maker's name counts too.
    group.getSearch().setText("acme");
    group.applyFilter();
    EXPECT_EQ(rowNames(group), (std::vector<juce::String>{"gamma"}));
}

TEST_F(PluginsPageTest, UpAndDownInTheSearchFieldMoveTheSelection)
{
    for (const char* name : {"a", "b", "c"})
        rig.knownPlugins.addType(optionsrig::describe(name));
    auto page = makePage();
    auto& group = page->getInstalledGroup();
    auto& list = group.getList();
    auto& search = group.getSearch();
    auto* editor = &search.getEditor();

    struct Step
    {
        int key;
        int selectedAfter;
    };
    // With nothing selected, down starts at the first row; up at row 0 stays there instead of
    // wrapping round.
    for (auto step : {Step{juce::KeyPress::downKey, 0}, Step{juce::KeyPress::downKey, 1},
                      Step{juce::KeyPress::upKey, 0}, Step{juce::KeyPress::upKey, 0}})
    {
        editor->keyPressed(juce::KeyPress(step.key));
        EXPECT_EQ(list.getLastRowSelected(), step.selectedAfter);
    }
    list.deselectAllRows();
    // With nothing selected, up starts from the end: row 2 of three.
    editor->keyPressed(juce::KeyPress(juce::KeyPress::upKey));
    EXPECT_EQ(list.getLastRowSelected(), 2);
}

TEST_F(PluginsPageTest, CountsAndTheRowSuffixReadAsTheUserSeesThem)
{
    auto page = makePage();
    auto& group = page->getInstalledGroup();
    EXPECT_EQ(group.getCountLabel().getText(), "No plug-ins have been installed");

    rig.knownPlugins.addType(optionsrig::describe("Synth"));
    // The known list announces changes through the message loop, so the label follows a little
    // later.
    ASSERT_TRUE(
        rig.runUntil([&] { return group.getCountLabel().getText() == "1 plug-in has been installed"; }));

    auto d = optionsrig::describe("Synth");
    // The suffix begins with two spaces and gives format, kind, channels and maker. AudioUnit is
    // shortened to AU, and a plug-in that is not an instrument is called FX.
    EXPECT_EQ(ui::InstalledPluginsGroup::rowSuffix(d), "  VST Synth, 0-in 2-out, M");
    d.isInstrument = false;
    d.pluginFormatName = "AudioUnit";
    d.numInputChannels = 2;
    EXPECT_EQ(ui::InstalledPluginsGroup::rowSuffix(d), "  AU FX, 2-in 2-out, M");
}

TEST_F(PluginsPageTest, ClearEmptiesTheListOnlyAfterYesAndKeepsTheBlocklist)
{
    rig.knownPlugins.addType(optionsrig::describe("one"));
    rig.knownPlugins.addToBlacklist("/plugins/broken.so");
    auto page = makePage();
    auto& group = page->getInstalledGroup();
    page->addToDesktop(0);

    for (const char* answer : {"No", "Yes"})
    {
        group.getClearButton().triggerClick();
        ASSERT_TRUE(rig.runUntil([] { return optionsrig::currentAlert() != nullptr; }));
        EXPECT_TRUE(optionsrig::currentAlert()->getDescription().contains("Are you sure you wish to clear"));
        ASSERT_TRUE(optionsrig::answerAlert(answer));
        rig.runUntil([] { return optionsrig::currentAlert() == nullptr; });
        // After No there is no change to wait for, so a fixed time is given in which a mistaken
        // clearing would show.
        rig.pump(50);
        EXPECT_EQ(rig.knownPlugins.getNumTypes(), juce::String(answer) == "Yes" ? 0 : 1) << answer;
    }
    EXPECT_TRUE(
        rig.runUntil([&] { return group.getCountLabel().getText() == "No plug-ins have been installed"; }));
    EXPECT_EQ(rig.knownPlugins.getBlacklistedFiles(), juce::StringArray("/plugins/broken.so"));
    page->removeFromDesktop();
}

TEST_F(PluginsPageTest, TheProcessingSwitchesApplyAtOnce)
{
    auto page = makePage();
    auto& group = page->getProcessingGroup();
    const bool multicore = rig.processing->isMulticore();
    const bool pdc = rig.processing->isDelayCompensation();
    EXPECT_EQ(group.getMulticore().isChecked(), multicore);

    optionsrig::pressReturn(group.getMulticore());
    optionsrig::pressReturn(group.getDelayCompensation());
    // Checked with the page still open: these switches do not wait for its destruction.
    EXPECT_EQ(rig.processing->isMulticore(), !multicore);
    EXPECT_EQ(rig.processing->isDelayCompensation(), !pdc);
}

TEST_F(PluginsPageTest, OpeningTheInstalledListScrollsItsBottomEdgeIntoView)
{
    auto page = makePage();
    // At 300 high the viewport keeps 300 - 108 = 192 pixels, too few for the open list, so opening
    // it has to scroll.
    page->setSize(468, 300);
    auto& viewport = page->getViewport();
    ASSERT_EQ(viewport.getViewPositionY(), 0);

    optionsrig::click(page->getInstalledGroup().getDisclosure());
    // The list ends at 88 + 90 + 200 in the view; 192 pixels of it are visible.
    EXPECT_EQ(viewport.getViewPositionY(), 88 + 90 + 200 - viewport.getViewHeight());
    EXPECT_EQ(page->getView().getHeight(), page->getView().getRequiredHeight());
}

TEST_F(PluginsPageTest, OpeningTheBlocklistAtTheEndOfTheStackScrollsToIt)
{
    auto page = makePage();
    page->setSize(468, 300);
    optionsrig::pressReturn(page->getFormatGroup("VST")->getFind());
    auto& viewport = page->getViewport();

    optionsrig::click(page->getBlocklistGroup().getDisclosure());
    // The view is now 88 + 62 + 100 + 58 + 282 high; the list's bottom edge is 8 pixels above its end.
    EXPECT_EQ(page->getView().getHeight(), 88 + 62 + 100 + 58 + 282);
    // The list ends at 582, so the view scrolls to 582 - 192 = 390, short of the 398 that the full
    // height of 590 would allow.
    EXPECT_EQ(viewport.getViewPositionY(), 88 + 62 + 100 + 58 + 118 + 156 - viewport.getViewHeight());
}
