/*
 * Drives an editor, built on a real core by the shared rig, with key presses, command numbers and
 * menu results, then checks what reached the document attributes, the modified flag, the user's
 * preset files, the undo history and the view laid over the window. The fixture gives each test a
 * fresh rig and wraps the usual steps: saving a preset, finding its file, waiting on the message
 * loop, closing alerts. The wrapper type and the standalone options handler belong to no rig, so
 * the tests that change them set them again before they end.
 */
#include "EditorRig.h"
#include "foundation/settings/ProductInfo.h"

#include "core/WrapperType.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/files/URLs.h"
#include "foundation/undo/AbstractAction.h"
#include "library/PresetNavigator.h"
#include "support/XErrors.h"
#include "ui/browsers/PresetManagerComponent.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <vector>

namespace
{
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

// The text character stays 0, which JUCE's comparison lets match any character, so the code and
// the modifiers alone decide which command a key finds.
juce::KeyPress key(int code, int modifiers = 0)
{
    return juce::KeyPress(code, juce::ModifierKeys(modifiers), 0);
}

/** Counts what the undo history does with it. */
struct CountingAction : AbstractAction
{
    // Counts the first run and each redo alike: one performAction() followed by one redo leaves it
    // at 2.
    bool perform() override
    {
        ++performed;
        return true;
    }
    bool undo() override
    {
        ++undone;
        return true;
    }
    int performed = 0, undone = 0;
};

/** Holds the first mouse button down on the X server for its lifetime, as a drag does. */
class HeldMouseButton
{
public:
    // Looks the X functions up by name at run time. A missing library, a missing function or a
    // refused connection leaves display null, which isHeld() reports, so a test can skip itself
    // instead of failing.
    HeldMouseButton()
    {
        x11 = dlopen("libX11.so.6", RTLD_LAZY);
        xtst = dlopen("libXtst.so.6", RTLD_LAZY);
        if (x11 == nullptr || xtst == nullptr)
            return;

        openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
        sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
        fakeButton = reinterpret_cast<FakeButton>(dlsym(xtst, "XTestFakeButtonEvent"));
        if (openDisplay == nullptr || closeDisplay == nullptr || sync == nullptr || fakeButton == nullptr)
            return;

        display = openDisplay(nullptr);
        if (display != nullptr)
        {
            // Presses button 1 with no delay. The sync waits until the server has handled the
            // request, so the button is already down when the constructor returns.
            fakeButton(display, 1, 1, 0);
            sync(display, 0);
        }
    }

    ~HeldMouseButton()
    {
        // A non-null display implies that all four functions were found, so they need no checks
        // here. The release is sent and synced before the connection it travels on is closed.
        if (display != nullptr)
        {
            fakeButton(display, 1, 0, 0);
            sync(display, 0);
            closeDisplay(display);
        }
        // The function pointers lead into these libraries, so they are unloaded after the last
        // call. Each has its own check because one may have loaded without the other.
        if (xtst != nullptr)
            dlclose(xtst);
        if (x11 != nullptr)
            dlclose(x11);
    }

    bool isHeld() const { return display != nullptr; }

private:
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using Sync = int (*)(void*, int);
    using FakeButton = int (*)(void*, unsigned int, int, unsigned long);

    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    Sync sync = nullptr;
    FakeButton fakeButton = nullptr;
};

class EditorCommandsTest : public ::testing::Test
{
protected:
    // gtest constructs the fixture, and with it the rig, before it calls SetUp(), so the editor
    // already exists at this point.
    void SetUp() override { testsupport::ignoreXErrors(); }

    editorrig::EditorRig rig;

    UIEditor& editor() { return rig.editor(); }
    PluginProcess& core() { return rig.getCore(); }
    void pump(int milliseconds) { rig.pump(milliseconds); }
    bool runUntil(const std::function<bool()>& done, int limit) { return rig.runUntil(done, limit); }

    PresetAttributes& attributes() { return core().getDocumentState().getPresetAttributes(); }

    /** The preset manager shown over the window, or null. */
    PresetManagerComponent* shownManager()
    {
        // A full-window view of another type also gives null here, so null means no preset manager
        // rather than no view.
        return dynamic_cast<PresetManagerComponent*>(editor().getContent().getFullWindowView());
    }

    /** Writes the document as a user preset of that name and answers its location. */
    juce::String saveUserPreset(const juce::String& name)
    {
        // Works on the live document, which keeps the new name and location afterwards: "First"
        // makes "[User]/First.xml" the current preset. The save is checked with EXPECT because
        // gtest's ASSERT cannot be used in a function that returns a value.
        const auto location = "[User]/" + name + ".xml";
        attributes().setName(name);
        attributes().setLocation(location);
        EXPECT_TRUE(core().getPresetService().savePreset());
        return location;
    }

    juce::File userFile(const juce::String& location)
    {
        return juce::File(core().getFileSystem()->resolve(location));
    }

    /** Closes the warnings a failed save shows, so that they do not outlive the test. */
    void closeAlerts()
    {
        // Alerts may be posted rather than shown at once, so the loop runs first. Ending a modal
        // component shortens the list of active ones, and counting down keeps the remaining
        // indices in range. The second pump lets JUCE finish its asynchronous clean-up.
        pump(50);
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = modal.getNumModalComponents(); --i >= 0;)
            if (auto* component = modal.getModalComponent(i))
                component->exitModalState(0);
        pump(50);
    }
};
} // namespace

TEST_F(EditorCommandsTest, EachDefaultKeyPerformsItsCommand)
{
    struct Row
    {
        const char* what;
        juce::KeyPress key;
        std::function<void()> setUp;
        std::function<void()> check;
    };

    // Shared by the three history rows, whose expected counts add up: performAction() makes
    // performed 1, Ctrl+Z makes undone 1, Ctrl+Y makes performed 2, and after another undo
    // Ctrl+Shift+Z makes it 3.
    auto action = std::make_shared<CountingAction>();
    juce::String listed;

    // The rows run in this order on one editor and build on each other: the row for the next
    // preset uses the list set by the row before it, and the redo rows need the action undone
    // earlier. Moving or removing a row can break those after it.
    const Row rows[] = {
        {"Ctrl+Shift+S saves under new details", key('s', ctrl | shift), [] {},
         [&]
         {
             // ASSERT leaves only this lambda. It keeps the next line from using a null pointer,
             // and the loop still goes on to the remaining rows.
             ASSERT_NE(shownManager(), nullptr);
             EXPECT_EQ(shownManager()->getMode(), PresetManagerComponent::saveMode);
         }},
        {"Ctrl+O opens a preset", key('o', ctrl), [] {},
         [&]
         {
             ASSERT_NE(shownManager(), nullptr);
             EXPECT_EQ(shownManager()->getMode(), PresetManagerComponent::openMode);
         }},
        {"Ctrl+S saves in place", key('s', ctrl),
         [&]
         {
             // Saving makes the document a user preset, and deleting the file afterwards means
             // that only the key press can bring it back.
             saveUserPreset("Keyed");
             userFile("[User]/Keyed.xml").deleteFile();
         },
         [&]
         {
             EXPECT_TRUE(userFile("[User]/Keyed.xml").existsAsFile());
             EXPECT_EQ(shownManager(), nullptr);
         }},
        {"Ctrl+N starts a new preset", key('n', ctrl), [&] { attributes().setName("Before"); },
         [&] { EXPECT_EQ(attributes().getName(), PresetAttributes::defaultName); }},
        {"Shift+Alt+Left loads the previous preset", key(juce::KeyPress::leftKey, shift | alt),
         [&]
         {
             // The list holds just this preset. Renaming the document after the save leaves the
             // file as it was, so the name "Listed" can return only through a load.
             listed = saveUserPreset("Listed");
             core().getEditorState().getPresetNavigator().setList(URLs(listed));
             attributes().setName("Changed");
         },
         [&] { EXPECT_EQ(attributes().getName(), "Listed"); }},
        {"Shift+Alt+Right loads the next preset", key(juce::KeyPress::rightKey, shift | alt),
         [&] { attributes().setName("Changed"); }, [&] { EXPECT_EQ(attributes().getName(), "Listed"); }},
        {"Ctrl+Z undoes", key('z', ctrl), [&] { core().performAction(action, false); },
         [&] { EXPECT_EQ(action->undone, 1); }},
        {"Ctrl+Y redoes", key('y', ctrl), [] {}, [&] { EXPECT_EQ(action->performed, 2); }},
        {"Ctrl+Shift+Z redoes too", key('z', ctrl | shift), [&] { editor().getUndoHandler().undo(); },
         [&] { EXPECT_EQ(action->performed, 3); }},
        {"Ctrl+Shift+R resets the UI size", key('r', ctrl | shift),
         [&] { editor().setUiScaleAndResize(2.0); },
         [&]
         {
             // The row starts at scale 2.0, so the reset has to restore both the scale and the
             // default size.
             EXPECT_EQ(editor().getUiScale(), 1.0);
             EXPECT_EQ(editor().getWidth(), 1085);
             EXPECT_EQ(editor().getHeight(), 675);
         }},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The first two rows leave the preset manager open. Without this the Ctrl+S row, which
        // expects no manager, could still find the one that Ctrl+O opened.
        editor().showMainContent();
        core().getModifiedFlag().set(false);
        row.setUp();
        EXPECT_TRUE(editor().keyPressed(row.key));
        // Lets work that the key only posted to the message loop finish before it is checked.
        pump(20);
        row.check();
    }
}

TEST_F(EditorCommandsTest, BareDeleteIsSwallowedWhileUnboundKeysPassOn)
{
    // The used field is the answer of keyPressed(): true ends the key's journey in the editor,
    // false lets JUCE offer it elsewhere. The modified Delete and Backspace rows show that the
    // bare keys are not matched by code alone.
    const struct
    {
        juce::KeyPress key;
        bool used;
    } rows[] = {
        {key(juce::KeyPress::deleteKey), true},
        {key(juce::KeyPress::backspaceKey), true},
        {key(juce::KeyPress::deleteKey, ctrl), false},
        {key(juce::KeyPress::backspaceKey, alt), false},
        {key('q'), false},
        {key('s', alt), false},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key.getTextDescription());
        EXPECT_EQ(editor().keyPressed(row.key), row.used);
    }
}

TEST_F(EditorCommandsTest, AKeyPressedWhileAMouseButtonIsHeldIsPassedOn)
{
    {
        // JUCE asks the X server for the buttons once the process has a window, as the program always has.
        juce::Component window;
        window.addToDesktop(0);
        // Declared after the window, so at the end of the block the button is released while the
        // window still exists, and the checks below the block see it up.
        HeldMouseButton held;
        if (!held.isHeld())
        {
            GTEST_SKIP() << "the X server cannot fake a held button";
        }

        // Without this check the refusals that follow would prove nothing, as they could have
        // another cause.
        ASSERT_TRUE(EditorBaseImpl::isMouseButtonHeld());
        EXPECT_FALSE(editor().keyPressed(key('o', ctrl)));
        EXPECT_FALSE(editor().keyPressed(key(juce::KeyPress::deleteKey)));
        EXPECT_EQ(shownManager(), nullptr);
    }

    EXPECT_FALSE(EditorBaseImpl::isMouseButtonHeld());
    // The same key is now accepted, which shows that the held button was the only reason for the
    // refusal.
    EXPECT_TRUE(editor().keyPressed(key('o', ctrl)));
}

TEST_F(EditorCommandsTest, TheFullScreenKeyTogglesTheStandaloneWindowAndIsNotTheEditorsInThePlugIn)
{
    // JUCE puts only a component that is already on the desktop into kiosk mode.
    editor().addToDesktop(0);
    auto& desktop = juce::Desktop::getInstance();

    // With wrapper type 1 the key is refused and nothing goes full screen. With type 7 the same
    // key is used, and each press switches between the two states.
    setProgramWrapperType(1);
    EXPECT_FALSE(editor().keyPressed(key('f', ctrl | shift)));
    EXPECT_EQ(desktop.getKioskModeComponent(), nullptr);

    setProgramWrapperType(7);
    EXPECT_TRUE(editor().keyPressed(key('f', ctrl | shift)));
    EXPECT_EQ(desktop.getKioskModeComponent(), &editor());
    EXPECT_TRUE(editor().keyPressed(key('f', ctrl | shift)));
    EXPECT_EQ(desktop.getKioskModeComponent(), nullptr);

    // Leaving through the menu puts the window back at the origin at its default size.
    EXPECT_TRUE(editor().keyPressed(key('f', ctrl | shift)));
    editor().performSettingsMenuResult(EditorBaseImpl::leaveFullScreenItem);
    EXPECT_EQ(desktop.getKioskModeComponent(), nullptr);
    EXPECT_EQ(editor().getBounds(), juce::Rectangle<int>(0, 0, 1085, 675));
    // The type outlasts this test's rig, so it is set back to 1 for the tests that follow.
    setProgramWrapperType(1);
}

TEST_F(EditorCommandsTest, WithAModalComponentUpTheOpenKeyIsUsedButShowsNothing)
{
    juce::Component dialog;
    dialog.enterModalState(false);

    // The key counts as used although the command behind it answers false, so the return value of
    // keyPressed() does not tell whether the command did anything.
    EXPECT_TRUE(editor().keyPressed(key('o', ctrl)));
    EXPECT_FALSE(editor().performCommand(EditorBaseImpl::openPresetManager, 0));
    EXPECT_EQ(shownManager(), nullptr);

    dialog.exitModalState(0);
}

TEST_F(EditorCommandsTest, SavingAPresetThatIsNotTheUsersOpensTheManagerInSaveMode)
{
    // None of these lies under "[User]". saveCurrentPreset() only refuses them, while the command
    // turns that refusal into the manager in save mode and answers true.
    for (const char* location : {"[Fact]/3", "", "[Host]"})
    {
        SCOPED_TRACE(location);
        // Closes the manager opened in the round before, as the check that saveCurrentPreset()
        // opens nothing needs an empty start.
        editor().showMainContent();
        attributes().setLocation(location);

        EXPECT_FALSE(editor().saveCurrentPreset());
        EXPECT_EQ(shownManager(), nullptr);
        EXPECT_TRUE(editor().performCommand(EditorBaseImpl::savePresetInPlace, 0));
        ASSERT_NE(shownManager(), nullptr);
        EXPECT_EQ(shownManager()->getMode(), PresetManagerComponent::saveMode);
    }
}

TEST_F(EditorCommandsTest, AFailedInPlaceSaveIsAFailureNotASaveAndShowsNoDialogOfTheEditors)
{
    // A folder where the preset's file should be: the write fails even for a user who may write anywhere.
    const juce::String blocked = "[User]/Blocked.xml";
    // Creating the child also creates its parents, so "Blocked.xml" becomes a folder that is not
    // empty.
    ASSERT_TRUE(userFile(blocked).getChildFile("keep").create());

    const struct
    {
        const char* what;
        juce::String location;
    } rows[] = {
        {"a folder in the file's place", blocked},
        {"a location that leaves the library", "[User]/../../Escaped.xml"},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        attributes().setName("Edited");
        attributes().setLocation(row.location);
        // Set beforehand because a successful save clears it: finding it still set shows that the
        // failure was not taken for a save. The name and location must stay as they were too.
        core().getModifiedFlag().set(true);

        EXPECT_FALSE(editor().saveCurrentPreset());
        EXPECT_FALSE(editor().performCommand(EditorBaseImpl::savePresetInPlace, 0));

        EXPECT_EQ(shownManager(), nullptr);
        EXPECT_TRUE(core().getModifiedFlag().isSet());
        EXPECT_EQ(attributes().getName(), "Edited");
        EXPECT_EQ(attributes().getLocation(), row.location);
        // A warning left up would be a modal component in the next row, and commands can answer
        // differently while one is shown.
        closeAlerts();
    }

    // The failed save must not have cleared the folder away to make room for its file.
    EXPECT_TRUE(userFile(blocked).getChildFile("keep").existsAsFile());
}

TEST_F(EditorCommandsTest, AWrittenInPlaceSaveAnswersTrue)
{
    const auto location = saveUserPreset("InPlace");
    // The document still points at this location, so a file found there later must come from the
    // save under test. The flag is set after the first save, which would have cleared it.
    ASSERT_TRUE(userFile(location).deleteFile());
    core().getModifiedFlag().set(true);

    EXPECT_TRUE(editor().saveCurrentPreset());
    EXPECT_TRUE(userFile(location).existsAsFile());
    EXPECT_FALSE(core().getModifiedFlag().isSet());
}

TEST_F(EditorCommandsTest, OneListedPresetIsReloadedByNextAndByPrevious)
{
    const auto only = saveUserPreset("Only");
    core().getEditorState().getPresetNavigator().setList(URLs(only));

    for (int command : {EditorBaseImpl::loadNext, EditorBaseImpl::loadPrevious})
    {
        SCOPED_TRACE(command);
        // Changes the document but not the file, so the old name comes back only if the preset is
        // really read again. With one entry both directions lead to the same preset.
        attributes().setName("Changed since");
        core().getModifiedFlag().set(false);

        EXPECT_TRUE(editor().performCommand(command, 0));
        // The result of the wait is not used: after a timeout the comparisons below fail and print
        // the actual name and location.
        runUntil([&] { return attributes().getName() == "Only"; }, 2000);
        EXPECT_EQ(attributes().getName(), "Only");
        EXPECT_EQ(attributes().getLocation(), only);
    }
}

TEST_F(EditorCommandsTest, NextAndPreviousStepThroughTheFolderOfTheCurrentUserPreset)
{
    // Nothing listed by the manager: the list is built around the current preset's folder.
    const auto first = saveUserPreset("First");
    const auto second = saveUserPreset("Second");

    // Saving "Second" last makes it the current preset. Next wraps from it to "First", next again
    // returns to "Second", and previous goes back to "First".
    const struct
    {
        int command;
        juce::String from, to;
    } steps[] = {{EditorBaseImpl::loadNext, second, first},
                 {EditorBaseImpl::loadNext, first, second},
                 {EditorBaseImpl::loadPrevious, second, first}};

    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.command);
        // Each step starts where the last one ended, so a step that went wrong ends the test here
        // instead of spoiling the later ones.
        ASSERT_EQ(attributes().getLocation(), step.from);
        EXPECT_TRUE(editor().performCommand(step.command, 0));
        runUntil([&] { return attributes().getLocation() == step.to; }, 2000);
        EXPECT_EQ(attributes().getLocation(), step.to);
    }
}

TEST_F(EditorCommandsTest, NextAndPreviousReturnToTheMainContentEvenWithAModalComponentUp)
{
    editor().performCommand(EditorBaseImpl::openPresetManager, 0);
    ASSERT_NE(shownManager(), nullptr);
    core().getEditorState().getPresetNavigator().setList(URLs());

    // Only the command's answer and the closed manager are checked, not which preset is loaded.
    // Nothing is pumped in between, so the view must be gone when the command returns.
    EXPECT_TRUE(editor().performCommand(EditorBaseImpl::loadNext, 0));
    EXPECT_EQ(shownManager(), nullptr);
}

TEST_F(EditorCommandsTest, TheManualAndTheWebSiteStartXdgOpenWithTheTargetAsOneArgument)
{
    std::vector<juce::StringArray> started;
    // Records the command lines instead of starting a program. The recorder refers to a local
    // vector, so no command may be launched after this test body ends.
    editor().setProgramLauncher([&](const juce::StringArray& command) { started.push_back(command); });

    EXPECT_TRUE(editor().performCommand(EditorBaseImpl::openWebSite, 0));
    EXPECT_TRUE(editor().performCommand(EditorBaseImpl::openManual, 0));

    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], juce::StringArray({"xdg-open", product::webSite}));
    ASSERT_EQ(started[1].size(), 2);
    EXPECT_EQ(started[1][0], "xdg-open");
    // Only the end is compared, as the folder in front depends on the machine. The file name
    // contains a space, so the path has to stay a single argument.
    EXPECT_TRUE(started[1][1].endsWith("/Tavrelion Manual.pdf")) << started[1][1];
}

TEST_F(EditorCommandsTest, TheManualInTheMakersFolderComesFirst)
{
    testsupport::TempFolder docs("tav-docs");
    const auto general = docs / "Tavrelion Manual.pdf";
    const auto makers = docs / "Sorvix/Tavrelion Manual.pdf";

    // Neither file has been created yet, so the general path is the answer even when nothing
    // exists there. Creating the maker's copy is what changes the result.
    EXPECT_EQ(EditorBaseImpl::findUserManual(docs.get()), general);
    ASSERT_TRUE(makers.create());
    EXPECT_EQ(EditorBaseImpl::findUserManual(docs.get()), makers);
}

TEST_F(EditorCommandsTest, TheOptionsKeyAndThePreferencesItemShowTheOptionsUnlessADialogIsUp)
{
    setProgramWrapperType(7);
    int shown = 0;
    // The handler is static and holds a reference to the local counter, so it has to be cleared
    // before this function returns.
    EditorBaseImpl::setStandaloneOptionsHandler([&](EditorBaseImpl&) { ++shown; });

    EXPECT_TRUE(editor().keyPressed(key(',', ctrl)));
    editor().performSettingsMenuResult(EditorBaseImpl::preferencesItem);
    // One call came from the key and one from the menu item. With the dialog up the command
    // answers false and the count stays at 2.
    EXPECT_EQ(shown, 2);

    juce::Component dialog;
    dialog.enterModalState(false);
    EXPECT_FALSE(editor().performCommand(EditorBaseImpl::openOptions, 0));
    EXPECT_EQ(shown, 2);
    dialog.exitModalState(0);

    EditorBaseImpl::setStandaloneOptionsHandler(nullptr);
    setProgramWrapperType(1);
}
