/*
 * Drives the preset manager window in its open and save modes against a small set of preset files
 * on disk. open() builds the window with recorders in place of the real host, close callback and
 * listener; a test then works its child components by id, by click or by key press, and compares
 * what was recorded. Clicks and alert answers arrive as posted messages, so the message loop has
 * to run before results are read. The closing tests also check that one closing is reported once,
 * even when the window is destroyed afterwards.
 */
#include "BrowserRig.h"

#include "support/PngFile.h"
#include "support/WindowFixture.h"

#include "browsers/PresetManagerComponent.h"
#include "foundation/settings/Shortcuts.h"
#include "library/RecentPresets.h"

#include <memory>

namespace
{
struct RecordingHost : PresetManagerComponent::Host
{
    keyboard::Shortcuts& getShortcuts() override { return shortcuts; }
    juce::Component& getMainComponent() override { return main; }
    // Path and flag are joined into one string, so a single list comparison checks the loads,
    // their number and whether they count as recent.
    void requestLoadPreset(const juce::String& path, bool addToRecent) override
    {
        loads.add(path + (addToRecent ? " +recent" : ""));
    }

    keyboard::Shortcuts shortcuts;
    juce::Component main;
    juce::StringArray loads;
};

/** What the close callback and the listener heard, in order. */
struct Closings
{
    juce::StringArray heard;
};

// The manager owns the callback and may destroy it together with itself, so what it hears is
// written to a list that lives in the fixture.
struct RecordingCloseCallback : PresetManagerComponent::CloseCallback
{
    explicit RecordingCloseCallback(Closings& c) : closings(c) {}
    void closed(bool accepted) override { closings.heard.add(accepted ? "callback ok" : "callback cancel"); }
    Closings& closings;
};

// Registered by plain pointer and kept by the fixture. It writes to the same list as the close
// callback, which makes the order between the two visible.
struct RecordingListener : PresetManagerComponent::Listener
{
    explicit RecordingListener(Closings& c) : closings(c) {}
    void presetManagerClosed(PresetManagerComponent&, bool accepted) override
    {
        closings.heard.add(accepted ? "listener ok" : "listener cancel");
    }
    Closings& closings;
};

// Null when nothing is modal, or when the modal component is not an alert.
juce::AlertWindow* currentAlert()
{
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

/** The alert's message: its description is the title, ". " and the message. */
juce::String messageOf(juce::AlertWindow& alert)
{
    // Gives an empty string when the title does not match, so a wrong title fails the comparison
    // as well.
    return alert.getDescription().fromFirstOccurrenceOf("Tavrelion. ", false, false);
}

class PresetManagerTest : public testsupport::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // These four files in three folders, counting the root, are the numbers that later tests
        // check against.
        rig.addPreset("Alpha.xml", "Alpha", "Ann");
        rig.addPreset("Drums/Kick.xml", "Kick", "Bo");
        rig.addPreset("Drums/Snare.xml", "Snare", "Cy");
        rig.addPreset("Drums/Deep/Tom.xml", "Tom");
    }

    // Destroyed here rather than with the members, while the window fixture and all the objects
    // the manager was given are still up.
    void TearDown() override { manager.reset(); }

    PresetManagerComponent& open(int mode, const juce::String& currentLocation = {})
    {
        // The assignment builds the new manager before it destroys an earlier one, so tests that
        // open it in a loop reset it at the end of a pass.
        manager = std::make_unique<PresetManagerComponent>(
            host, mode, rig.document, rig.service, rig.files, currentLocation, nullptr, 250,
            std::make_unique<RecordingCloseCallback>(closings), recent);
        manager->addListener(&listener);
        // Being on the desktop gives the manager the peer through which press() sends its keys.
        manager->addToDesktop(0);
        manager->setVisible(true);
        return *manager;
    }

    template <typename T>
    T& child(const juce::String& id)
    {
        auto* found = dynamic_cast<T*>(manager->findChildWithID(id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }

    juce::ListBox& presets() { return child<juce::ListBox>("presets"); }

    /** Set TAV_PRESET_MANAGER_PNG to a file name stem to look at the manager as shown. */
    void writeSnapshot(const juce::String& suffix)
    {
        if (auto stem = juce::SystemStats::getEnvironmentVariable("TAV_PRESET_MANAGER_PNG", {});
            stem.isNotEmpty())
            testsupport::writePng(manager->createComponentSnapshot(manager->getLocalBounds()),
                                  juce::File(stem + suffix + ".png"));
    }
    juce::ListBox& folders() { return child<juce::ListBox>("folders"); }

    void selectFolder(const juce::String& tagged)
    {
        // The rows are the folders in tree order; find it by trying each.
        for (int row = 0; row < folders().getModel()->getNumRows(); ++row)
        {
            // Selecting the row is what changes getSelectedFolder(), so the search ends with the
            // wanted folder selected and its presets listed.
            folders().selectRow(row);
            if (manager->getSelectedFolder() == tagged)
                return;
        }
        ADD_FAILURE() << "no folder " << tagged;
    }

    void press(int keyCode, juce::Component& target)
    {
        // The peer hands a key to the component that has the focus, so the focus must be moved
        // first.
        target.grabKeyboardFocus();
        manager->getPeer()->handleKeyPress(juce::KeyPress(keyCode));
    }

    /** Delivers the messages posted so far, and those their handlers post in turn. */
    void settle()
    {
        // The marker message queues behind those already posted, so its delivery means that they
        // have run. Two more rounds catch what those handlers posted, and what came of that.
        for (int round = 0; round < 3; ++round)
        {
            bool delivered = false;
            juce::MessageManager::callAsync([&delivered] { delivered = true; });
            loop.runUntil([&] { return delivered; });
        }
    }

    void clickAndWait(const juce::String& buttonId)
    {
        // triggerClick() just posts the click; the button acts while settle() runs the loop.
        child<juce::Button>(buttonId).triggerClick();
        settle();
    }

    BrowserRig rig;
    RecordingHost host;
    presetfinder::RecentPresets recent{10};
    // Must come before the listener, which is built with a reference to it.
    Closings closings;
    RecordingListener listener{closings};
    // Declared last, so it would also be destroyed before the objects it refers to.
    std::unique_ptr<PresetManagerComponent> manager;
};

// Both lists fix the order too: the callback is told before the listener.
const juce::StringArray accepted{"callback ok", "listener ok"};
const juce::StringArray cancelled{"callback cancel", "listener cancel"};
} // namespace

TEST_F(PresetManagerTest, OpenModeListsTheCurrentPresetsFolderAndTheUsersFolders)
{
    open(PresetManagerComponent::openMode, "[User]/Drums/Kick.xml");

    EXPECT_EQ(manager->getMode(), PresetManagerComponent::openMode);
    EXPECT_EQ(manager->getSelectedFolder(), "[User]/Drums");
    // The list does not descend into subfolders: Tom.xml in Drums/Deep is absent here.
    EXPECT_EQ(manager->getListedPresets().toString(), "[User]/Drums/Kick.xml,[User]/Drums/Snare.xml");
    EXPECT_EQ(folders().getModel()->getNumRows(), 3); // [User], Drums, Drums/Deep

    selectFolder("[User]");
    EXPECT_EQ(manager->getListedPresets().toString(), "[User]/Alpha.xml");

    selectFolder("[User]/Drums/Deep");
    EXPECT_EQ(manager->getListedPresets().toString(), "[User]/Drums/Deep/Tom.xml");

    selectFolder("[User]/Drums");
    presets().selectRow(0);
    writeSnapshot("-open");
}

TEST_F(PresetManagerTest, AFolderRememberedOrOutsideTheUsersPresetsOpensWhereItShould)
{
    struct Case
    {
        juce::String remembered, currentLocation, expected;
    };

    // A remembered folder wins over the current preset's folder if it can be shown, as in the
    // third case. "[UsBk]/Drums" opens as "[User]/Drums", and "[Fvrt]" gives way to the folder of
    // the current preset. Where neither leads to an existing user folder, as with "[User]/Gone",
    // the root "[User]" is opened.
    for (const auto& c :
         {Case{"", "", "[User]"}, Case{"", "[Fact]/3", "[User]"},
          Case{"[User]/Drums/Deep", "[User]/Alpha.xml", "[User]/Drums/Deep"},
          Case{"[UsBk]/Drums", "", "[User]/Drums"}, Case{"[Fvrt]", "[User]/Drums/Kick.xml", "[User]/Drums"},
          Case{"[User]/Gone", "", "[User]"}})
    {
        SCOPED_TRACE(c.remembered + " " + c.currentLocation);
        // Set before opening, because the manager picks its first folder from it.
        rig.document.setBrowserRoot(c.remembered);
        open(PresetManagerComponent::openMode, c.currentLocation);
        EXPECT_EQ(manager->getSelectedFolder(), c.expected);
        manager.reset();
    }
}

TEST_F(PresetManagerTest, OpenModeLoadsTheChosenPresetThroughTheEditorAndClosesAccepted)
{
    enum class Way
    {
        openButton,
        returnInTheList
    };

    for (auto way : {Way::openButton, Way::returnInTheList})
    {
        SCOPED_TRACE((int)way);
        host.loads.clear();
        closings.heard.clear();
        open(PresetManagerComponent::openMode, "[User]/Drums/Kick.xml");

        // Nothing chosen yet: nothing to open.
        manager->ok();
        EXPECT_TRUE(host.loads.isEmpty());
        EXPECT_FALSE(child<juce::Button>("accept").isEnabled());

        // Row 1 is Snare.xml, not the current preset, so the load can only come from this choice.
        presets().selectRow(1);
        if (way == Way::openButton)
            clickAndWait("accept");
        else
        {
            press(juce::KeyPress::returnKey, presets());
            settle();
        }

        EXPECT_EQ(host.loads, juce::StringArray("[User]/Drums/Snare.xml +recent"));
        EXPECT_EQ(closings.heard, accepted);
        // Destroying an unanswered manager reports a cancel; after an accepted closing it must add
        // nothing.
        manager.reset();
        EXPECT_EQ(closings.heard, accepted) << "closing is told once";
    }
}

TEST_F(PresetManagerTest, SaveModeSavesTheDocumentIntoTheChosenFolder)
{
    rig.document.getPresetAttributes().setName("Draft");
    open(PresetManagerComponent::saveMode);
    EXPECT_EQ(child<juce::Button>("accept").getButtonText(), "Save");

    selectFolder("[User]/Drums");
    // The surrounding spaces are trimmed, so both the file name and the stored name come out as
    // "Fresh".
    child<juce::TextEditor>("name").setText("  Fresh  ");
    child<juce::TextEditor>("author").setText("Dee");
    EXPECT_TRUE(manager->hasAuthorChanged());
    EXPECT_EQ(manager->getAuthor(), "Dee");
    writeSnapshot("-save");
    clickAndWait("accept");

    EXPECT_EQ(closings.heard, accepted);
    const auto file = rig.presets.getChildFile("Drums/Fresh.xml");
    ASSERT_TRUE(file.existsAsFile());
    auto written = juce::parseXML(file);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->getStringAttribute("Name"), "Fresh");
    EXPECT_EQ(written->getStringAttribute("Author"), "Dee");
    const auto& attributes = rig.document.getPresetAttributes();
    // A successful save moves the document to the new file and clears its modified state.
    EXPECT_EQ(attributes.getLocation(), "[User]/Drums/Fresh.xml");
    EXPECT_FALSE(rig.document.isModified());
}

TEST_F(PresetManagerTest, NamesThatCannotBeSavedAreRefusedAndTheManagerStaysOpen)
{
    struct Case
    {
        juce::String name;
        juce::String message;
    };

    // One manager serves all six names, so a refusal that closed it would break the cases after
    // it.
    open(PresetManagerComponent::saveMode);
    for (const auto& c : {Case{"", "Please specify a name for this preset"},
                          Case{"   ", "Please specify a name for this preset"},
                          Case{"a/b", "This name cannot be used because it contains invalid letters."},
                          Case{"a\\b", "This name cannot be used because it contains invalid letters."},
                          Case{"new\nline", "This name cannot be used because it contains invalid letters."},
                          Case{juce::String::repeatedString("x", 300),
                               "This name cannot be used because it contains invalid letters."}})
    {
        SCOPED_TRACE(c.name.quoted());
        child<juce::TextEditor>("name").setText(c.name);
        clickAndWait("accept");

        // Asserted before currentAlert() is dereferenced below.
        ASSERT_NE(currentAlert(), nullptr);
        EXPECT_EQ(messageOf(*currentAlert()), c.message);
        currentAlert()->triggerButtonClick("OK");
        // The alert's button click is posted as well, so the loop runs until the alert has gone
        // before the next name is tried.
        loop.runUntil([] { return currentAlert() == nullptr; });
        EXPECT_TRUE(closings.heard.isEmpty());
    }

    // Still the four files from SetUp(): no refused name reached the disk.
    EXPECT_EQ(rig.presets.findChildFiles(juce::File::findFiles, true, "*.xml").size(), 4);
}

TEST_F(PresetManagerTest, ReplacingAPresetIsAskedAndNoKeepsTheManagerAndTheFile)
{
    const auto old = rig.presets.getChildFile("Alpha.xml").loadFileAsString();
    open(PresetManagerComponent::saveMode);
    selectFolder("[User]");
    child<juce::TextEditor>("name").setText("Alpha");

    clickAndWait("accept");
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(messageOf(*currentAlert()), "The specified file already exists. Do you want to replace it?");
    currentAlert()->triggerButtonClick("No");
    loop.runUntil([] { return currentAlert() == nullptr; });
    EXPECT_TRUE(closings.heard.isEmpty());
    EXPECT_EQ(rig.presets.getChildFile("Alpha.xml").loadFileAsString(), old);

    // The earlier "No" is not remembered; accepting again asks again.
    clickAndWait("accept");
    ASSERT_NE(currentAlert(), nullptr);
    currentAlert()->triggerButtonClick("Yes");
    // Waits for the closing rather than for the alert to vanish, since the save follows the
    // answer.
    ASSERT_TRUE(loop.runUntil([&] { return !closings.heard.isEmpty(); }));
    EXPECT_EQ(closings.heard, accepted);
    EXPECT_NE(rig.presets.getChildFile("Alpha.xml").loadFileAsString(), old);
}

TEST_F(PresetManagerTest, AFailedSaveKeepsTheManagerOpenAndTheDocumentWhereItWas)
{
    // Known values to compare with after the failure; the name and author typed below differ from
    // them.
    auto& attributes = rig.document.getPresetAttributes();
    attributes.setName("Draft");
    attributes.setAuthor("Ann");
    attributes.setLocation("[User]/Alpha.xml");
    // Makes the writing itself fail, after the name has passed its checks.
    rig.core.acceptSaves = false;

    open(PresetManagerComponent::saveMode, "[User]/Alpha.xml");
    child<juce::TextEditor>("name").setText("Elsewhere");
    child<juce::TextEditor>("author").setText("Bo");
    clickAndWait("accept");

    EXPECT_TRUE(closings.heard.isEmpty());
    EXPECT_EQ(rig.core.alerts, juce::StringArray(PresetWriter::cannotWriteMessage));
    // The typed name, author and target folder must not stay in the document when nothing was
    // written.
    EXPECT_EQ(attributes.getName(), "Draft");
    EXPECT_EQ(attributes.getAuthor(), "Ann");
    EXPECT_EQ(attributes.getLocation(), "[User]/Alpha.xml");
    EXPECT_FALSE(rig.presets.getChildFile("Elsewhere.xml").exists());

    // Still usable: the next try, once writing works, saves and closes.
    rig.core.acceptSaves = true;
    // The fields still hold "Elsewhere" and "Bo", so the second try needs no new input.
    clickAndWait("accept");
    EXPECT_EQ(closings.heard, accepted);
    EXPECT_TRUE(rig.presets.getChildFile("Elsewhere.xml").existsAsFile());
}

TEST_F(PresetManagerTest, CancelEscapeAndDestructionCloseUnacceptedOnce)
{
    enum class Way
    {
        cancelButton,
        escapeInTheList,
        escapeInTheNameField,
        destroyed
    };

    // All four ways must end with the same record and leave the four preset files as they were,
    // although a name has been typed.
    for (auto way : {Way::cancelButton, Way::escapeInTheList, Way::escapeInTheNameField, Way::destroyed})
    {
        SCOPED_TRACE((int)way);
        closings.heard.clear();
        open(PresetManagerComponent::saveMode);
        child<juce::TextEditor>("name").setText("Unsaved");

        switch (way)
        {
        case Way::cancelButton:
            clickAndWait("cancel");
            break;
        case Way::escapeInTheList:
            press(juce::KeyPress::escapeKey, presets());
            break;
        case Way::escapeInTheNameField:
            press(juce::KeyPress::escapeKey, child<juce::TextEditor>("name"));
            settle();
            break;
        case Way::destroyed:
            break;
        }

        // For Way::destroyed this is the closing itself. For the other ways the manager has no
        // second closing to report, so the list must still hold a single pair.
        manager.reset();
        EXPECT_EQ(closings.heard, cancelled);
        EXPECT_TRUE(host.loads.isEmpty());
        EXPECT_EQ(rig.presets.findChildFiles(juce::File::findFiles, true, "*.xml").size(), 4);
    }
}

TEST_F(PresetManagerTest, EveryKeyStaysWithTheManager)
{
    open(PresetManagerComponent::openMode);
    // Returning true marks a key as used, so it does not travel on to a parent component. That
    // holds even for keys that do nothing here.
    for (const auto& key :
         {juce::KeyPress('o', juce::ModifierKeys::ctrlModifier, 0), juce::KeyPress(juce::KeyPress::deleteKey),
          juce::KeyPress(juce::KeyPress::F1Key), juce::KeyPress('x')})
        EXPECT_TRUE(manager->keyPressed(key)) << key.getTextDescription();
    EXPECT_TRUE(closings.heard.isEmpty());
}

TEST_F(PresetManagerTest, AListenerThatDropsTheManagerWhileToldEndsItSafely)
{
    // Destroys the manager from inside the manager's own notification, so the code that makes this
    // call must not touch the manager afterwards.
    struct Dropping : PresetManagerComponent::Listener
    {
        explicit Dropping(std::unique_ptr<PresetManagerComponent>& m) : manager(m) {}
        void presetManagerClosed(PresetManagerComponent&, bool) override { manager.reset(); }
        std::unique_ptr<PresetManagerComponent>& manager;
    } dropping{manager};

    open(PresetManagerComponent::openMode, "[User]/Alpha.xml");
    // Without the usual listener the record holds the callback's entry alone, and any cancel
    // reported by the destruction would stand out.
    manager->removeListener(&listener);
    manager->addListener(&dropping);
    presets().selectRow(0);
    clickAndWait("accept");

    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(closings.heard, juce::StringArray("callback ok"));
    EXPECT_EQ(host.loads, juce::StringArray("[User]/Alpha.xml +recent"));
}
