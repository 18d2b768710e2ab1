/*
 * Runs an export from selection to written file, with a test host in place of the editor.
 * exportSelection opens a description dialog in the host's window, OK leads to chooseFileToSave,
 * and the callback kept there continues the export once the test calls it with a file. These steps
 * pass through the message loop, so openFor and confirm run it until the next stage shows. Call
 * them in that order, then host.answer.
 */
#include "support/MessageLoop.h"
#include "support/PatchRig.h"
#include "support/TempFolder.h"
#include "support/XErrors.h"

#include "arrangement/Lanes.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "library/Export.h"
#include "library/ExportHost.h"
#include "library/FragmentReader.h"
#include "patterns/Playlist.h"
#include "values/attributes/AttrString.h"
#include "widgets/popup/HoverBox.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{

// An action takes effect before the call returns, and no history is kept, so nothing can be undone
// here.
struct Performing : ActionHandler
{
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override { return action->perform(); }
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
};

/** An editor window of 800 × 600 whose save dialog and alerts are the test's. */
struct TestHost : module::ExportHost
{
    TestHost(const juce::File& home) : fileSystem(home.getFullPathName(), {home, home, home})
    {
        ignoreXErrors();
        main.setSize(800, 600);
        main.addToDesktop(0);
        main.setVisible(true);
    }

    ActionHandler& getActionHandler() override { return actions; }
    arrange::Lanes& getLanes() override { return lanes; }
    pattern::Playlist& getPlaylist() override { return playlist; }
    const filesystem::FileSystem& getFileSystem() override { return fileSystem; }
    juce::Component& getMainComponent() override { return main; }

    void chooseFileToSave(const juce::String& title, const juce::File& initialFile,
                          const juce::String& pattern, std::function<void(const juce::File&)> chosen) override
    {
        asked.add(title + " | " + initialFile.getFileName() + " | " + pattern);
        lastInitial = initialFile;
        // Returns without choosing, like a dialog that is still open. The test plays the user
        // later by calling answer, and a new request replaces the callback.
        answer = std::move(chosen);
    }

    void showFailure(const juce::String& message) override { failures.add(message); }

    /** The description dialog inside the hover box, or null. */
    juce::Component* dialog()
    {
        // A hover box that is hidden but still a child counts as closed.
        for (auto* child : main.getChildren())
            if (auto* box = dynamic_cast<HoverBox*>(child); box != nullptr && box->isVisible())
                return box->getContent();
        return nullptr;
    }

    juce::TextEditor& description() { return *dynamic_cast<juce::TextEditor*>(find("description")); }

    // The dialog must be open. triggerClick only posts the click, so its effect shows after the
    // message loop has run.
    void press(const juce::String& button) { dynamic_cast<juce::Button*>(find(button))->triggerClick(); }

    juce::Component* find(const juce::String& id)
    {
        auto* shown = dialog();
        if (shown == nullptr)
            return nullptr;
        for (auto* child : shown->getChildren())
            if (child->getComponentID() == id)
                return child;
        return nullptr;
    }

    juce::Component main;
    Performing actions;
    arrange::Lanes lanes;
    pattern::Playlist playlist;
    filesystem::FileSystemImpl fileSystem;
    juce::StringArray asked, failures;
    juce::File lastInitial;
    std::function<void(const juce::File&)> answer;
};

class ExportDialogTest : public ::testing::Test, public PatchRig
{
protected:
    Operator* addNamed(const juce::String& name, int type = 21)
    {
        auto* op = add(type);
        op->getNameAttribute()->setValue(name);
        return op;
    }

    /** Opens the dialog for the selection and waits until it shows. */
    void openFor(const std::set<int>& selection)
    {
        exporter.exportSelection(selection, host);
        ASSERT_TRUE(loop.runUntil([this] { return host.dialog() != nullptr; }));
    }

    /** Presses "OK" and waits for the save dialog. */
    void confirm()
    {
        // Taken before the click, so a save dialog from an earlier round is not mistaken for the
        // new one.
        const int before = host.asked.size();
        host.press("ok");
        ASSERT_TRUE(loop.runUntil([&] { return host.asked.size() > before; }));
    }

    MessageLoop loop;
    TempFolder home;
    // Must stay below home, because members are made in this order and the host takes its folder
    // from it.
    TestHost host{home.get()};
    module::Export exporter{*patch};
};

} // namespace

TEST_F(ExportDialogTest, TheSaveDialogOffersACleanNameInTheFragmentsFolder)
{
    const int slashed = addNamed("a/b:c")->getId();
    const int marks = addNamed("???")->getId();
    const int other = addNamed("other")->getId();

    const struct
    {
        std::set<int> selection;
        const char* offered;
    } cases[] = {
        {{slashed}, "abc.frag"}, {{marks}, "fragment.frag"}, {{slashed, other}, "Untitled Fragment.frag"}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offered);
        openFor(c.selection);
        confirm();
        EXPECT_EQ(host.asked.strings.getLast(),
                  juce::String("Export module(s) | ") + c.offered + " | *.frag");
        EXPECT_EQ(host.lastInitial.getParentDirectory().getFileName(), "Fragments");
        // An empty file stands for cancel. The wait that follows matters for the next round, where
        // openFor would otherwise be satisfied by the old dialog.
        host.answer({});
        EXPECT_TRUE(loop.runUntil([this] { return host.dialog() == nullptr; })) << "OK closes the dialog";
    }
    EXPECT_FALSE(host.lastInitial.getParentDirectory().getChildFile("abc.frag").exists()) << "cancelled";
}

TEST_F(ExportDialogTest, TheDescriptionTypedGoesIntoTheFileAndIsOfferedAgain)
{
    auto* macro = add(macroType);
    macro->getInfoAttribute()->setValue("old words");
    const int id = macro->getId();

    openFor({id});
    EXPECT_EQ(host.description().getText(), "old words");
    EXPECT_EQ(host.dialog()->getParentComponent()->getBounds().getCentre(),
              host.main.getLocalBounds().getCentre());
    host.description().setText("new\nwords");
    confirm();

    const auto file = home.get().getChildFile("mine.frag");
    host.answer(home.get().getChildFile("mine.txt"));
    ASSERT_TRUE(file.existsAsFile()) << "the extension becomes .frag";
    // The text must reach both the file and the macro's own attribute, with its line break intact.
    const auto written = juce::parseXML(file);
    EXPECT_EQ(module::readFragmentInfo(written.get()), "new\nwords");
    EXPECT_EQ(macro->getInfoAttribute()->getValue(), "new\nwords");
    EXPECT_TRUE(host.failures.isEmpty());

    // A second export of the same macro starts from the new text and offers the file written
    // before, not a name built from the module.
    openFor({id});
    EXPECT_EQ(host.description().getText(), "new\nwords");
    confirm();
    EXPECT_EQ(host.lastInitial, file) << "the same modules again: the same file";
}

TEST_F(ExportDialogTest, CancelWritesNothingAndAFileThatCannotBeMadeIsReported)
{
    const int id = addNamed("lead")->getId();

    openFor({id});
    host.press("cancel");
    EXPECT_TRUE(loop.runUntil([this] { return host.dialog() == nullptr; }));
    // The condition is never true, so this gives a save dialog that should not come the time to
    // appear before the check.
    loop.runUntil([] { return false; }, 50);
    EXPECT_TRUE(host.asked.isEmpty());

    openFor({id});
    confirm();
    // The parent folder does not exist, so the file cannot be created. The number of failures is
    // asserted before the first one is read.
    host.answer(home.get().getChildFile("missing/folder/x.frag"));
    ASSERT_EQ(host.failures.size(), 1);
    EXPECT_TRUE(host.failures[0].startsWith("Module(s) could not be exported because ")) << host.failures[0];
}
