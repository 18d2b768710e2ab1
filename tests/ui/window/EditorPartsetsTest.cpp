/*
 * Checks how the editor asks about unsaved changes, writes part of the document as a partset and
 * lists the partsets of a kind. The fixture registers one kind with a fixed value and a browser
 * position. The tests have the editor open a dialog, find it on JUCE's modal stack and answer it
 * as a user would. Callbacks are handed over to the editor and note their fate in an Answer that
 * outlives them. Two tests close the editor first and answer the dialog afterwards, when nothing
 * may be carried out any more.
 */
#include "EditorRig.h"
#include "ui/browsers/PartsetBrowserComponent.h"

#include "core/document/DocumentState.h"
#include "core/presets/PartsetRegistry.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/undo/AbstractAction.h"
#include "support/WindowFixture.h"
#include "widgets/lookandfeel/GenericNameDialog.h"
#include "widgets/lookandfeel/RYNModalDialogWindow.h"
#include "widgets/popup/HoverBox.h"

#include <gtest/gtest.h>

namespace
{
// The number under which the fixture registers its kind. No kind is added under 99, which serves
// as the unknown one.
constexpr int mixId = 3;

/** A part of the document that writes one fixed value. */
struct LevelElement : PartsetDescriptor::Element
{
    std::unique_ptr<AbstractAction> makeAction(const juce::XmlElement&) const override { return nullptr; }
    bool write(juce::XmlElement& parameters) override
    {
        parameters.setAttribute("Level", 0.5);
        return true;
    }
};

// Kept apart from the callback, which is deleted before the checks read these counts. A result of
// -1 means that no answer has come.
struct Answer
{
    int calls = 0;
    int result = -1;
    int deletions = 0;
};

struct RecordingCallback : PopupAlertDialogCallback
{
    explicit RecordingCallback(Answer& a) : answer(a) {}
    // Counting deletions shows that the callback was released exactly once, even where it was
    // never called.
    ~RecordingCallback() override { ++answer.deletions; }
    void callback(int result) override
    {
        ++answer.calls;
        answer.result = result;
    }
    Answer& answer;
};

juce::Component* modalOnTop()
{
    return juce::Component::getCurrentlyModalComponent();
}

juce::AlertWindow* alertShown()
{
    // Looks at the topmost modal component only, so an alert beneath another component gives null.
    return dynamic_cast<juce::AlertWindow*>(modalOnTop());
}

class EditorPartsets : public testsupport::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The base fixture may skip the test, in which case no rig is built.
        if (IsSkipped())
            return;
        rig = std::make_unique<editorrig::EditorRig>();
        auto kind = std::make_unique<PartsetDescriptor>("Mix", "Mix partsets");
        kind->addElement(std::make_unique<LevelElement>());
        kind->setBrowserPosition(40, 60);
        rig->getCore().getPartsetRegistry().add(mixId, std::move(kind));
    }

    void TearDown() override
    {
        // Modal components are closed while the rig still exists to run the message loop. If the
        // same one is still on top after its turn, the loop gives up rather than running forever.
        while (auto* modal = modalOnTop())
        {
            modal->exitModalState(0);
            rig->pump(20);
            if (modalOnTop() == modal)
                break;
        }
        rig.reset();
    }

    UIEditor& editor() { return rig->editor(); }

    juce::File partsetFolder()
    {
        return juce::File(rig->getCore().getFileSystem()->getFolder("Partsets/Mix"));
    }

    /** The dialog window and its name dialog, once shown. */
    std::pair<RYNModalDialogWindow*, GenericNameDialog*> shownNameDialog()
    {
        // The dialog may appear only after the message loop has run. The wait's result is ignored
        // because the lookup below gives null after a timeout.
        rig->runUntil([] { return dynamic_cast<RYNModalDialogWindow*>(modalOnTop()) != nullptr; }, 2000);
        auto* window = dynamic_cast<RYNModalDialogWindow*>(modalOnTop());
        if (window == nullptr || window->getContentComponent() == nullptr)
            return {window, nullptr};
        // The window's content is a wrapper that carries the UI scale, and the name dialog is its
        // first child.
        auto* scaled = window->getContentComponent();
        return {window, scaled->getNumChildComponents() > 0
                            ? dynamic_cast<GenericNameDialog*>(scaled->getChildComponent(0))
                            : nullptr};
    }

    HoverBox* shownHoverBox()
    {
        for (auto* child : editor().getMainComponent().getChildren())
            if (auto* box = dynamic_cast<HoverBox*>(child))
                return box;
        return nullptr;
    }

    std::unique_ptr<editorrig::EditorRig> rig;
};
} // namespace

TEST_F(EditorPartsets, TheUnsavedChangesQuestionNamesThePresetAndBelongsToTheEditor)
{
    rig->getCore().getDocumentState().getPresetAttributes().setName("Night Bass");

    Answer answer;
    editor().askToSaveChanges(new RecordingCallback(answer));
    auto* alert = alertShown();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "Tavrelion");
    // The description starts with the title, so the comparison takes only the text after it.
    EXPECT_EQ(alert->getDescription().fromFirstOccurrenceOf("Tavrelion. ", false, false),
              "Do you want to save the changes you made to Night Bass?");
    alert->triggerButtonClick("Don't Save");
    ASSERT_TRUE(rig->runUntil([&] { return answer.deletions == 1; }));
    EXPECT_EQ(answer.calls, 1);
    // The "Don't Save" button reports 2.
    EXPECT_EQ(answer.result, 2);

    // Answered after the editor went: nobody is left to carry on.
    Answer late;
    editor().askToSaveChanges(new RecordingCallback(late));
    alert = alertShown();
    ASSERT_NE(alert, nullptr);
    // The alert outlives the editor and can still be clicked. Its callback must then be deleted
    // without being called.
    rig->closeEditor();
    alert->triggerButtonClick("Save");
    ASSERT_TRUE(rig->runUntil([&] { return late.deletions == 1; }));
    EXPECT_EQ(late.calls, 0);
}

TEST_F(EditorPartsets, WhileAnotherModalComponentIsUpNothingOpensAndTheCallbackIsDropped)
{
    juce::Component other;
    other.enterModalState(false);

    Answer answer;
    editor().askToSaveChanges(new RecordingCallback(answer));
    editor().savePartialPreset(mixId);

    EXPECT_EQ(modalOnTop(), &other);
    // Deleted by the time the call returns, with no pumping: a refused question must still release
    // the callback it was given.
    EXPECT_EQ(answer.deletions, 1);
    EXPECT_EQ(answer.calls, 0);
    other.exitModalState(0);
}

TEST_F(EditorPartsets, TheNameDialogIsScaledAndWritesThePartsetIntoTheKindsFolder)
{
    editor().setUiScale(1.5);
    editor().savePartialPreset(mixId);

    auto [window, dialog] = shownNameDialog();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(window->getName(), "Save Partial Preset");
    const int flags = window->getDesktopWindowStyleFlags();
    EXPECT_NE(flags & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_EQ(
        flags & (juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasMaximiseButton),
        0);
    // The wrapper has the scaled size while the dialog keeps its own: a width of 300 would give
    // 450.
    EXPECT_EQ(window->getContentComponent()->getWidth(), (int)(dialog->getWidth() * 1.5));

    // The spaces around the name must be trimmed, both in the file name and in the Name attribute.
    dialog->getEditor().setText(" Wide ");
    dialog->getOkButton().triggerClick();
    ASSERT_TRUE(rig->runUntil([&] { return partsetFolder().getChildFile("Wide.xml").existsAsFile(); }));

    auto root = juce::parseXML(partsetFolder().getChildFile("Wide.xml"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "Partset");
    EXPECT_EQ(root->getStringAttribute("Name"), "Wide");
    ASSERT_NE(root->getChildByName("Parameters"), nullptr);
    EXPECT_EQ(root->getChildByName("Parameters")->getStringAttribute("Level"), "0.5");
}

TEST_F(EditorPartsets, EscapeClosesTheNameDialogWithoutWriting)
{
    editor().savePartialPreset(mixId);
    auto [window, dialog] = shownNameDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->getEditor().setText("Never");

    // The window may be deleted as it closes. This pointer then turns null, and the wait accepts
    // either a deleted window or one that is no longer modal.
    juce::Component::SafePointer<RYNModalDialogWindow> alive(window);
    dialog->getEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(rig->runUntil([&] { return alive == nullptr || !alive->isCurrentlyModal(); }));
    // Gives a write that comes late time to show itself before its absence is checked.
    rig->pump(50);
    EXPECT_FALSE(partsetFolder().getChildFile("Never.xml").exists());
}

TEST_F(EditorPartsets, TheBrowserOpensAtItsKindsPlaceAfterASnapshot)
{
    // The file holds no name of its own, so the listed "Soft" comes from the file name.
    partsetFolder().getChildFile("Soft.xml").replaceWithText("<Partset/>");
    ASSERT_FALSE(rig->getCore().getDocumentState().hasSnapshot());

    editor().showPartsetBrowser(mixId);

    auto* box = shownHoverBox();
    ASSERT_NE(box, nullptr);
    auto* browser = box->getContent();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->getBounds(), juce::Rectangle<int>(1, 1, 230, 300));
    // The browser sits one pixel inside the box on every side: 230 by 300 becomes 232 by 302, and
    // a box at (39, 59) puts the browser at the kind's (40, 60).
    EXPECT_EQ(box->getBounds(), juce::Rectangle<int>(39, 59, 232, 302));

    auto* partsets = dynamic_cast<PartsetBrowserComponent*>(browser);
    ASSERT_NE(partsets, nullptr);
    EXPECT_EQ(partsets->getListedNames(), juce::StringArray("Soft")); // the kind's one file
    EXPECT_TRUE(rig->getCore().getDocumentState().hasSnapshot());
}

TEST_F(EditorPartsets, AnUnknownKindEndsSilently)
{
    editor().showPartsetBrowser(99);
    editor().savePartialPreset(99);
    // Without this a dialog that opens late would be missed.
    rig->pump(50);

    EXPECT_EQ(shownHoverBox(), nullptr);
    EXPECT_EQ(modalOnTop(), nullptr);
}

TEST_F(EditorPartsets, ADialogConfirmedAfterTheEditorWentWritesNothing)
{
    editor().savePartialPreset(mixId);
    auto [window, dialog] = shownNameDialog();
    ASSERT_NE(dialog, nullptr);
    // Closing the editor may or may not delete the dialog. If it survives, its OK button is
    // clicked, and in both cases no file may appear.
    juce::Component::SafePointer<GenericNameDialog> alive(dialog);
    alive->getEditor().setText("Orphan");

    rig->closeEditor();
    if (alive != nullptr)
        alive->getOkButton().triggerClick();
    rig->pump(100);

    EXPECT_FALSE(partsetFolder().getChildFile("Orphan.xml").exists());
}
