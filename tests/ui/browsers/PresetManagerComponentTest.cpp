/*
 * Drives the preset manager in its open and save modes and checks which folder it starts at, what
 * it lists, what it loads or saves, and how it closes. Loads are recorded by the host and closings
 * by a callback and a listener, so a test can compare complete lists and notice a second or an
 * absent report. Calling open again replaces the current manager, which lets a test go through
 * several cases or read back what the previous manager stored. Clicks, posted loads and text
 * changes need the message loop to run before their effects can be checked, while searches have a
 * wait of their own.
 */
#include "ManagerFixture.h"

#include "core/presets/PresetWriter.h"
#include "ui/browsers/PresetManagerContents.h"

namespace
{
class PresetManagerTest : public ManagerFixture
{
};
} // namespace

TEST_F(PresetManagerTest, TheTreeOpensAtTheFolderTheModeAndTheRememberedFolderChoose)
{
    struct Case
    {
        int mode;
        juce::String remembered, currentLocation, expected;
    };
    // Inside this test the name hides the fixture's open method, which is why the call below is
    // qualified.
    constexpr int open = PresetManagerComponent::openMode;
    constexpr int save = PresetManagerComponent::saveMode;

    // Saving can only start in a user folder, so factory, category and favourite roots fall back
    // to "[User]". For "[Rcnt]" the current preset decides: "[User]/Drums/Kick.xml" gives
    // "[User]/Drums", while "[Fact]/1" gives "[User]". Opening keeps a remembered "[Fvrt]" even
    // when the current preset lies elsewhere, and starts at "[Fact]" when nothing is remembered.
    // Paths under "[UsBk]" and "[UsFb]" are turned into "[User]" paths.
    for (const auto& c :
         {Case{save, "[Fact]", "[Fact]/1", "[User]"}, Case{save, "[Ctgr]/pads", "[Fact]/1", "[User]"},
          Case{save, "[Fvrt]", "[Fact]/2", "[User]"}, Case{save, "[Rcnt]", "[Fact]/1", "[User]"},
          Case{save, "[Rcnt]", "[User]/Drums/Kick.xml", "[User]/Drums"},
          Case{save, "[UsBk]/Drums", "", "[User]/Drums"}, Case{save, "", "", "[User]"},
          Case{open, "", "", "[Fact]"}, Case{open, "[Fvrt]", "[User]/Alpha.xml", "[Fvrt]"},
          Case{open, "[User]/Drums/Deep", "[User]/Alpha.xml", "[User]/Drums/Deep"},
          Case{open, "[UsFb]/Drums", "", "[User]/Drums"}, Case{open, "[User]/Gone", "", ""}})
    {
        SCOPED_TRACE(juce::String(c.mode) + " " + c.remembered + " " + c.currentLocation);
        // Set before open, because the remembered root is read when the manager chooses its first
        // folder.
        rig.document.setBrowserRoot(c.remembered);
        ManagerFixture::open(c.mode, c.currentLocation);
        EXPECT_EQ(manager->getSelectedFolder(), c.expected);
        if (c.expected.isEmpty())
        {
            // "[User]/Gone" selects nothing, yet the part of the path that does exist is still
            // opened.
            EXPECT_TRUE(item("[User]")->isOpen()) << "a missing folder leaves its parent open";
        }
    }
}

TEST_F(PresetManagerTest, OpenModeListsTheFolderShowsTheCurrentPresetAndLoadsTheChosenOne)
{
    open(PresetManagerComponent::openMode, "[User]/Drums/Snare.xml");
    rig.document.getPresetAttributes().setName("Current");

    selectFolder("[User]/Drums");
    EXPECT_EQ(foundPaths(), "[User]/Drums/Kick.xml,[User]/Drums/Snare.xml");
    // Listing a folder is not enough to enable the button, even though the current preset lies in
    // that folder; a row has to be selected first.
    EXPECT_FALSE(child<juce::Button>("accept").isEnabled()) << "nothing shown yet";

    // Nothing chosen: OK does nothing.
    manager->ok();
    EXPECT_TRUE(host.loads.isEmpty());

    table().selectRow(1);
    EXPECT_EQ(row("name").getText(), "Snare");
    EXPECT_EQ(row("author").getText(), "Cy");
    EXPECT_NE(row("modified").getText(), "-");
    EXPECT_TRUE(child<juce::Button>("accept").isEnabled());
    writeSnapshot("-open");

    clickAndWait("accept");
    EXPECT_EQ(host.loads, juce::StringArray("[User]/Drums/Snare.xml +recent"));
    EXPECT_EQ(closings.heard, acceptedClosing());
    manager.reset();
    // Destroying a manager that was already accepted must not add a cancelled closing to the list.
    EXPECT_EQ(closings.heard, acceptedClosing()) << "closing is told once";
}

TEST_F(PresetManagerTest, TheCurrentPresetIsSelectedOnceItsFolderIsListed)
{
    open(PresetManagerComponent::openMode, "[User]/Drums/Snare.xml");
    rig.document.setBrowserRoot("[User]/Drums");
    open(PresetManagerComponent::openMode, "[User]/Drums/Snare.xml");

    EXPECT_EQ(selectedPaths(), juce::StringArray("[User]/Drums/Snare.xml"));
    // The selection waits until the listing contains the current preset, and must be used up by
    // then so that it cannot act on a later listing.
    EXPECT_FALSE(found().hasPendingSelection());
    EXPECT_EQ(row("name").getText(), "Snare");
    EXPECT_TRUE(child<juce::Button>("accept").isEnabled());
}

TEST_F(PresetManagerTest, OkAfterALoadWasRequestedOnlyAddsTheShownPresetToTheRecents)
{
    open(PresetManagerComponent::openMode);
    selectFolder("[User]");
    table().selectRow(0);
    // Stands for a load that was already asked for. ok then records "recent [User]/Alpha.xml"
    // instead of "[User]/Alpha.xml +recent", so the preset is not loaded twice.
    manager->markPresetLoaded();

    manager->ok();
    EXPECT_EQ(host.loads, juce::StringArray("recent [User]/Alpha.xml"));
    EXPECT_EQ(closings.heard, acceptedClosing());
}

TEST_F(PresetManagerTest, ReturnAndADoubleClickInTheListLoadAfterTheirOwnHandling)
{
    enum class Way
    {
        returnKey,
        doubleClick
    };

    for (auto way : {Way::returnKey, Way::doubleClick})
    {
        SCOPED_TRACE((int)way);
        host.loads.clear();
        closings.heard.clear();
        open(PresetManagerComponent::openMode);
        selectFolder("[User]/Drums");
        table().selectRow(0);

        if (way == Way::returnKey)
            press(juce::KeyPress(juce::KeyPress::returnKey), table());
        else
        {
            // The model is called directly with a made-up event whose click count is 2, so the
            // test does not depend on real mouse timing or on where the row is drawn.
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const juce::MouseEvent click(source, {}, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &table(), &table(), juce::Time::getCurrentTime(), {},
                                         juce::Time::getCurrentTime(), 2, false);
            table().getModel()->cellDoubleClicked(0, ListWrapper::nameColumn, click);
        }
        // The load must not run inside the key or mouse handler, since accepting can end the
        // manager whose list is still handling the event. It is posted and runs in settle.
        EXPECT_TRUE(host.loads.isEmpty()) << "posted";

        settle();
        EXPECT_EQ(host.loads, juce::StringArray("[User]/Drums/Kick.xml +recent"));
        EXPECT_EQ(closings.heard, acceptedClosing());
    }
}

TEST_F(PresetManagerTest, SaveModeSavesTheDocumentIntoTheChosenFolderWithItsDetails)
{
    rig.document.getPresetAttributes().setName("Draft");
    open(PresetManagerComponent::saveMode);
    EXPECT_EQ(row("name").getText(), "Draft");

    selectFolder("[User]/Drums");
    // The spaces around the name are trimmed before it becomes both the file name and the Name
    // attribute, giving "Fresh.xml" and "Fresh".
    row("name").setText("  Fresh  ");
    row("author").setText("Dee", true);
    row("tags").setText("warm");
    row("notes").setText("line one\nline two");
    // A text editor posts its change message, so the author does not count as edited until the
    // loop has run.
    settle();
    EXPECT_TRUE(manager->isAuthorEdited());
    EXPECT_EQ(manager->getAuthorText(), "Dee");
    writeSnapshot("-save");
    clickAndWait("accept");

    EXPECT_EQ(closings.heard, acceptedClosing());
    const auto file = rig.presets.getChildFile("Drums/Fresh.xml");
    ASSERT_TRUE(file.existsAsFile());
    auto written = juce::parseXML(file);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->getStringAttribute("Name"), "Fresh");
    EXPECT_EQ(written->getStringAttribute("Author"), "Dee");
    EXPECT_EQ(written->getStringAttribute("Tags"), "warm");
    EXPECT_EQ(written->getStringAttribute("Notes"), "line one\nline two");
    // A successful save moves the document to the new file and clears its modified state; the
    // failed save further down must do neither.
    EXPECT_EQ(rig.document.getPresetAttributes().getLocation(), "[User]/Drums/Fresh.xml");
    EXPECT_FALSE(rig.document.isModified());
}

TEST_F(PresetManagerTest, TheFileNameGetsOneXmlExtensionComparedWithLetterCase)
{
    struct Case
    {
        juce::String name, file;
    };

    // Only a lower-case ".xml" counts as the extension. "x.xml" is kept, "z" becomes "z.xml", and
    // "y.XML" becomes "y.XML.xml".
    for (const auto& c : {Case{"x.xml", "x.xml"}, Case{"y.XML", "y.XML.xml"}, Case{"z", "z.xml"}})
    {
        SCOPED_TRACE(c.name);
        closings.heard.clear();
        open(PresetManagerComponent::saveMode);
        row("name").setText(c.name);
        manager->ok();
        EXPECT_EQ(closings.heard, acceptedClosing());
        EXPECT_TRUE(rig.presets.getChildFile(c.file).existsAsFile());
        EXPECT_EQ(rig.document.getPresetAttributes().getLocation(), "[User]/" + c.file);
    }
}

TEST_F(PresetManagerTest, NamesThatCannotBeSavedAreRefusedAndTheManagerStaysOpen)
{
    struct Case
    {
        juce::String name;
        juce::String message;
    };
    const juce::String invalid = "This name cannot be used because it contains invalid letters.";

    open(PresetManagerComponent::saveMode);
    // One manager goes through every case, so each refusal also shows that the one before left it
    // usable. A name of blanks counts as empty after trimming. The 300 letters are harmless one by
    // one but exceed the 255 that common file systems allow, and are refused with the same
    // message.
    for (const auto& c : {Case{"", "Please specify a name for this preset"},
                          Case{"   ", "Please specify a name for this preset"}, Case{"a/b", invalid},
                          Case{"a\\b", invalid}, Case{"..", invalid}, Case{"new\nline", invalid},
                          Case{juce::String::repeatedString("x", 300), invalid}})
    {
        SCOPED_TRACE(c.name.quoted());
        row("name").setText(c.name);
        clickAndWait("accept");

        ASSERT_NE(currentAlert(), nullptr);
        EXPECT_EQ(messageOf(*currentAlert()), c.message);
        answerAlert("OK");
        EXPECT_TRUE(closings.heard.isEmpty());
    }

    // Searched through all subfolders, so a file written for "a/b" would be counted too. Four is
    // the number the fixture starts with.
    EXPECT_EQ(rig.presets.findChildFiles(juce::File::findFiles, true, "*.xml").size(), 4);
}

TEST_F(PresetManagerTest, ReplacingAPresetIsAskedAndNoKeepsTheManagerTheDocumentAndTheFile)
{
    const auto old = rig.presets.getChildFile("Alpha.xml").loadFileAsString();
    rig.document.getPresetAttributes().setName("Draft");
    open(PresetManagerComponent::saveMode);
    row("name").setText("Alpha");

    clickAndWait("accept");
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(messageOf(*currentAlert()), "The specified file already exists. Do you want to replace it?");
    answerAlert("No");
    EXPECT_TRUE(closings.heard.isEmpty());
    EXPECT_EQ(rig.presets.getChildFile("Alpha.xml").loadFileAsString(), old);
    // The name row already says "Alpha", but the document takes over the typed details only when a
    // save goes through.
    EXPECT_EQ(rig.document.getPresetAttributes().getName(), "Draft");

    // The earlier "No" is not remembered: the same name raises the question again, and only "Yes"
    // replaces the file.
    clickAndWait("accept");
    answerAlert("Yes");
    EXPECT_EQ(closings.heard, acceptedClosing());
    EXPECT_NE(rig.presets.getChildFile("Alpha.xml").loadFileAsString(), old);
}

TEST_F(PresetManagerTest, AFailedSaveKeepsTheManagerOpenAndTheDocumentWhereItWas)
{
    auto& attributes = rig.document.getPresetAttributes();
    attributes.setName("Draft");
    attributes.setAuthor("Ann");
    attributes.setTags("old tags");
    attributes.setLocation("[User]/Alpha.xml");
    // Makes the write itself fail, after the name has passed its checks and without any question
    // about replacing.
    rig.core.acceptSaves = false;

    open(PresetManagerComponent::saveMode, "[User]/Alpha.xml");
    row("name").setText("Elsewhere");
    row("author").setText("Bo");
    row("tags").setText("new tags");
    clickAndWait("accept");

    EXPECT_TRUE(closings.heard.isEmpty()) << "the callback that would go on after a save is not told";
    EXPECT_EQ(rig.core.alerts, juce::StringArray(PresetWriter::cannotWriteMessage));
    // Name, author, tags and location must all read as before, or the document would claim details
    // and a file that were never written.
    EXPECT_EQ(attributes.getName(), "Draft");
    EXPECT_EQ(attributes.getAuthor(), "Ann");
    EXPECT_EQ(attributes.getTags(), "old tags");
    EXPECT_EQ(attributes.getLocation(), "[User]/Alpha.xml");
    EXPECT_FALSE(rig.presets.getChildFile("Elsewhere.xml").exists());

    // Still usable: the next try, once writing works, saves and closes.
    rig.core.acceptSaves = true;
    // The rows still hold what was typed, so the second try needs no new input and writes
    // "Elsewhere.xml".
    clickAndWait("accept");
    EXPECT_EQ(closings.heard, acceptedClosing());
    EXPECT_TRUE(rig.presets.getChildFile("Elsewhere.xml").existsAsFile());
}

TEST_F(PresetManagerTest, CancelEscapeAnywhereAndDestructionCloseUnacceptedOnce)
{
    enum class Way
    {
        cancelButton,
        escapeInTheTree,
        escapeInTheList,
        escapeInTheNameRow,
        escapeInTheSearchField,
        destroyed
    };

    for (auto way : {Way::cancelButton, Way::escapeInTheTree, Way::escapeInTheList, Way::escapeInTheNameRow,
                     Way::escapeInTheSearchField, Way::destroyed})
    {
        SCOPED_TRACE((int)way);
        closings.heard.clear();
        // The search field exists only in open mode, so that case has to open there; the list case
        // does the same.
        open(way == Way::escapeInTheSearchField || way == Way::escapeInTheList
                 ? PresetManagerComponent::openMode
                 : PresetManagerComponent::saveMode);
        const juce::KeyPress escape(juce::KeyPress::escapeKey);

        switch (way)
        {
        case Way::cancelButton:
            clickAndWait("cancel");
            break;
        case Way::escapeInTheTree:
            press(escape, tree());
            break;
        case Way::escapeInTheList:
            press(escape, table());
            break;
        case Way::escapeInTheNameRow:
            // Leaves unsaved text behind, so the file count below also proves that Escape does not
            // save it.
            row("name").setText("Unsaved");
            press(escape, row("name"));
            settle();
            break;
        case Way::escapeInTheSearchField:
            press(escape, child<SearchComponent>("search").getEditor());
            settle();
            break;
        case Way::destroyed:
            break;
        }

        // For the first five ways the closing has already been told and the reset must add
        // nothing. For the last way the reset is itself the closing, so every way ends with the
        // same single report.
        manager.reset();
        EXPECT_EQ(closings.heard, cancelledClosing());
        EXPECT_TRUE(host.loads.isEmpty());
        EXPECT_EQ(rig.presets.findChildFiles(juce::File::findFiles, true, "*.xml").size(), 4);
    }
}

TEST_F(PresetManagerTest, EveryKeyStaysWithTheManagerAndTheViewKeysSwitchTheViewMode)
{
    host.bind("browser--show-as-grid", juce::KeyPress('g', juce::ModifierKeys::ctrlModifier, 0));
    host.bind("browser--show-as-list", juce::KeyPress('l', juce::ModifierKeys::ctrlModifier, 0));
    // Without a stored value the manager starts in grid view, which the first view check relies
    // on.
    settings.removeValue("PresetBrowserMode");
    open(PresetManagerComponent::openMode);

    // Each key is reported as handled, whether bound or not, so none travels on to a parent
    // component that might act on it.
    for (const auto& key :
         {juce::KeyPress('o', juce::ModifierKeys::ctrlModifier, 0), juce::KeyPress(juce::KeyPress::deleteKey),
          juce::KeyPress(juce::KeyPress::F1Key), juce::KeyPress('x')})
        EXPECT_TRUE(manager->keyPressed(key)) << key.getTextDescription();
    EXPECT_TRUE(closings.heard.isEmpty());

    struct Counter : Broadcaster::Listener
    {
        void broadcasterChanged(Broadcaster&) override { ++count; }
        int count = 0;
    } counter;
    manager->getUiState().addListener(&counter);

    EXPECT_EQ(manager->getUiState().getViewMode(), PresetManagerComponent::UiState::gridView);
    manager->keyPressed(juce::KeyPress('l', juce::ModifierKeys::ctrlModifier, 0));
    // The second press asks for the view that is already shown and must stay silent, which keeps
    // the count at 1.
    manager->keyPressed(juce::KeyPress('l', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ(manager->getUiState().getViewMode(), PresetManagerComponent::UiState::listView);
    EXPECT_EQ(counter.count, 1) << "only a change is told";
    // The counter is a local object, so it is taken off before the manager it listens to is
    // replaced.
    manager->getUiState().removeListener(&counter);
    EXPECT_FALSE(settings.containsKey("PresetBrowserMode")) << "written when the manager goes";

    // Replacing the manager destroys the old one, which writes its view mode. The new one then
    // reads it back: 1 stands for the list view.
    open(PresetManagerComponent::openMode);
    EXPECT_EQ(settings.getIntValue("PresetBrowserMode"), 1);
    EXPECT_EQ(manager->getUiState().getViewMode(), PresetManagerComponent::UiState::listView);
}

TEST_F(PresetManagerTest, TheBottomBarHoldsTheSearchFieldAndTheButtonsWhereTheyBelong)
{
    open(PresetManagerComponent::openMode);
    manager->setSize(1000, 700);

    EXPECT_EQ(child<SearchComponent>("search").getBounds(), juce::Rectangle<int>(8, 5, 250, 24));
    // Positions are relative to the bar and count from its right edge: cancel ends at 928 + 64 =
    // 992, leaving a margin of 8, and accept ends at 856 + 64 = 920, leaving a gap of 8. The bar
    // is 36 high and sits at 700 - 36 = 664.
    EXPECT_EQ(child<juce::Button>("accept").getBounds(), juce::Rectangle<int>(856, 5, 64, 24));
    EXPECT_EQ(child<juce::Button>("cancel").getBounds(), juce::Rectangle<int>(928, 5, 64, 24));
    EXPECT_EQ(child<juce::Button>("accept").getParentComponent()->getBounds(),
              juce::Rectangle<int>(0, 664, 1000, 36));

    open(PresetManagerComponent::saveMode);
    EXPECT_EQ(findDeep(*manager, "search"), nullptr) << "no search while saving";
}

TEST_F(PresetManagerTest, SearchingListsThePresetsHoldingEveryWord)
{
    open(PresetManagerComponent::openMode);
    auto& search = child<SearchComponent>("search");

    // The first search goes through the field and its Return key, the second calls startSearch
    // directly, so both ways in are covered.
    search.getEditor().setText("bass");
    press(juce::KeyPress(juce::KeyPress::returnKey), search.getEditor());
    settle();
    waitForSearch();
    EXPECT_EQ(foundPaths(), "[Fact]/1,[User]/Drums/Kick.xml");

    search.getEditor().setText("bass drum");
    manager->startSearch(search.getText());
    waitForSearch();
    // Every word has to match, so adding "drum" can only shorten the list: "[Fact]/1" matches
    // "bass" alone and drops out.
    EXPECT_EQ(foundPaths(), "[User]/Drums/Kick.xml");
}

namespace
{
/** Deletes the manager when it is told the manager closed. */
struct DroppingListener : PresetManagerComponent::Listener
{
    // Refers to the fixture's own pointer, so resetting it here also makes the pointer the tests
    // look at null.
    explicit DroppingListener(std::unique_ptr<PresetManagerComponent>& m) : manager(m) {}
    // Runs while the manager is still telling its listeners, so once this returns the manager must
    // not touch its own members or go on through its listener list.
    void presetManagerClosed(PresetManagerComponent&, bool) override { manager.reset(); }
    std::unique_ptr<PresetManagerComponent>& manager;
};
} // namespace

TEST_F(PresetManagerTest, AListenerThatDropsTheManagerWhileToldEndsItSafely)
{
    DroppingListener dropping{manager};

    open(PresetManagerComponent::openMode);
    // With the recording listener removed only the callback still reports, which is why the
    // expected list holds "callback ok" and nothing else.
    manager->removeListener(&listener);
    manager->addListener(&dropping);
    selectFolder("[User]");
    table().selectRow(0);
    clickAndWait("accept");

    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(closings.heard, juce::StringArray("callback ok"));
    EXPECT_EQ(host.loads, juce::StringArray("[User]/Alpha.xml +recent"));
}

TEST_F(PresetManagerTest, ADoubleClickWhoseClosingDropsTheManagerStillLoadsTheClickedPreset)
{
    // The load posted by a double-click reads the path after the closing, which a listener may answer by
    // deleting the manager that held it.
    DroppingListener dropping{manager};

    open(PresetManagerComponent::openMode);
    manager->removeListener(&listener);
    manager->addListener(&dropping);
    selectFolder("[User]");
    table().selectRow(0);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent click(source, {}, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &table(), &table(), juce::Time::getCurrentTime(), {},
                                 juce::Time::getCurrentTime(), 2, false);
    table().getModel()->cellDoubleClicked(0, ListWrapper::nameColumn, click);
    // Runs the posted work: the closing deletes the manager, and the load must still find its
    // path, so the path cannot live only inside the manager.
    settle();

    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(host.loads, juce::StringArray("[User]/Alpha.xml +recent"));
}

TEST_F(PresetManagerTest, ClosingWhileASearchDeliversDoesNotWait)
{
    for (int i = 0; i < 400; ++i)
        rig.addPreset("Many/P" + juce::String(i) + ".xml", "P" + juce::String(i));

    open(PresetManagerComponent::openMode);
    auto* many = item("[User]");
    many->setOpen(true);
    // Selecting the folder starts listing its 400 presets, enough for the results to arrive in
    // several batches.
    item("[User]/Many")->setSelected(true, true, juce::sendNotification);

    // The search now waits for the message thread to take its first batches; the manager goes meanwhile.
    juce::Thread::sleep(50);
    const auto started = juce::Time::getMillisecondCounter();
    // This runs on the message thread, the very thread the search needs for its deliveries. A
    // destructor that waited for such a delivery would block itself, so the search has to be
    // abandoned. The limit of 5000 ms is wide enough for a slow machine and still catches a stall.
    manager.reset();
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 5000u);
    EXPECT_EQ(closings.heard, cancelledClosing());
}
