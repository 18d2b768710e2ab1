/*
 * Drives the new-folder dialog as a user would: open it, type a name, press OK or Escape, then
 * look at the alert, the reported folders and the disk. showNewFolderDialog() puts a
 * GenericNameDialog inside a modal window and calls back with the folder it made. Windows and
 * alerts come and go through the message loop, so the steps wait on the loop until the modal
 * component has changed. The last two tests check the dialog without a window and the name rules
 * alone.
 */
#include "GuiFixture.h"

#include "support/TempFolder.h"
#include "widgets/lookandfeel/GenericNameDialog.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/RYNModalDialogWindow.h"

#include <vector>

namespace
{
juce::Component* topModal()
{
    return juce::Component::getCurrentlyModalComponent();
}

class NewFolderDialogTest : public WindowFixture
{
protected:
    // Ends whatever is still modal, topmost first, before the fixture's members go: the dialog's
    // callback writes to created. Leaving the modal state takes effect through the loop, so each
    // round waits for it. The old pointer is only compared, not followed.
    void TearDown() override
    {
        while (auto* modal = topModal())
        {
            modal->exitModalState(0);
            loop.runUntil([modal] { return topModal() != modal; }, 2000);
        }
    }

    GenericNameDialog& open(double scale = 1.0)
    {
        showNewFolderDialog(folder.get(), owner, scale,
                            [this](const juce::File& made) { created.push_back(made); });
        auto* window = dynamic_cast<RYNModalDialogWindow*>(topModal());
        EXPECT_NE(window, nullptr);
        // The window's content is a wrapper that carries the scale. The dialog itself is its first
        // child.
        auto* dialog = dynamic_cast<GenericNameDialog*>(window->getContentComponent()->getChildComponent(0));
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }

    /** Types the name, presses OK and gives back the message of the alert that refused it (empty when none).
     */
    juce::String submit(GenericNameDialog& dialog, const juce::String& name)
    {
        dialog.getEditor().setText(name, false);
        dialog.buttonClicked(&dialog.getOkButton());

        juce::AlertWindow* alert = nullptr;
        // A name that is accepted brings no alert, so this wait then runs its full second before
        // the empty string is returned.
        loop.runUntil([&alert] { return (alert = dynamic_cast<juce::AlertWindow*>(topModal())) != nullptr; },
                      1000);

        if (alert == nullptr)
            return {};

        // Taken before OK is pressed, as the alert may be gone afterwards. A description without
        // this prefix would also come back empty.
        const auto message = alert->getDescription().fromFirstOccurrenceOf("Tavrelion. ", false, false);
        alert->triggerButtonClick("OK");
        // Without this wait the next submit() could find the same alert again and read an old
        // message.
        loop.runUntil([alert] { return topModal() != alert; });
        return message;
    }

    bool dialogClosed()
    {
        // Also true while an alert lies on top of the dialog, so alerts have to be dismissed
        // first, as submit() does.
        return loop.runUntil([] { return dynamic_cast<RYNModalDialogWindow*>(topModal()) == nullptr; });
    }

    testsupport::TempFolder folder{"tav-newfolder"};
    juce::Component owner;
    std::vector<juce::File> created;
};
} // namespace

TEST_F(NewFolderDialogTest, AnEmptyOrTakenNameIsRefusedWhileTheDialogStaysOpen)
{
    auto& dialog = open();
    (folder / "taken").replaceWithText("a file, not a folder");

    EXPECT_EQ(submit(dialog, "   "), "Please specify a name for this folder.");
    EXPECT_EQ(submit(dialog, "  taken "),
              "A folder with that name already exists. Please choose another name.");
    EXPECT_NE(dynamic_cast<RYNModalDialogWindow*>(topModal()), nullptr) << "still open";
    EXPECT_TRUE(created.empty());
}

TEST_F(NewFolderDialogTest, ATrimmedNameIsCreatedInTheParentFolder)
{
    auto& dialog = open();
    EXPECT_EQ(submit(dialog, "  Drums  "), "");
    ASSERT_TRUE(dialogClosed());

    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], folder / "Drums");
    EXPECT_TRUE((folder / "Drums").isDirectory());
}

TEST_F(NewFolderDialogTest, HostileNamesAreRefusedAndNothingIsCreated)
{
    auto& dialog = open();
    // One byte over the limit of 255 that the FolderNames test pins down.
    const juce::String longName = juce::String::repeatedString("x", 256);

    for (const auto& name : {juce::String("a/b"), juce::String(".."), juce::String("."), juce::String("a\\b"),
                             juce::String("bell\x07"), longName})
    {
        const auto message = submit(dialog, name);
        EXPECT_TRUE(message.startsWith("A folder name cannot")) << name << ": " << message;
    }

    EXPECT_TRUE(created.empty());
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    // Looks beside the parent folder too, where a name that climbs out of it could have left
    // something.
    EXPECT_FALSE(folder.get().getSiblingFile("b").exists());
}

TEST_F(NewFolderDialogTest, EscapeClosesWithoutCreatingAnything)
{
    auto& dialog = open();
    // A valid name is typed first, so that a folder made by mistake would be found below.
    dialog.getEditor().setText("Never", false);
    dialog.textEditorEscapeKeyPressed(dialog.getEditor());

    ASSERT_TRUE(dialogClosed());
    EXPECT_TRUE(created.empty());
    EXPECT_FALSE((folder / "Never").exists());
}

TEST_F(NewFolderDialogTest, AtScaleOneAndAHalfTheDialogShowsLargerWithItsOwnLayout)
{
    auto& dialog = open(1.5);
    auto* wrapper = dialog.getParentComponent();

    // The dialog keeps its unscaled bounds, since the scale is applied as a transform. Only the
    // wrapper grows: 340 x 1.5 = 510 and 96 x 1.5 = 144.
    EXPECT_EQ(dialog.getBounds(), juce::Rectangle<int>(0, 0, 340, 96));
    EXPECT_EQ(wrapper->getBounds().getWidth(), 510);
    EXPECT_EQ(wrapper->getBounds().getHeight(), 144);
    EXPECT_EQ(dialog.getOkButton().getBounds(), juce::Rectangle<int>(192, 62, 64, 24));
    EXPECT_EQ(dialog.getEditor().getBounds(), juce::Rectangle<int>(10, 30, 320, 22));
}

TEST(GenericNameDialog, WithoutValidatorItConfirmsTheTrimmedName)
{
    testsupport::MessageLoop loop;
    GenericNameDialog dialog("start", nullptr, "Name:");
    EXPECT_EQ(dialog.getName(), "start");
    dialog.getEditor().setText("  Bass ", false);
    dialog.textEditorReturnKeyPressed(dialog.getEditor()); // no window around it: nothing to close
    EXPECT_EQ(dialog.getName(), "Bass");
}

TEST(FolderNames, OnlyASinglePlainEntryIsAFolderName)
{
    EXPECT_TRUE(checkFolderName("Drums and Bass").isEmpty());
    EXPECT_TRUE(checkFolderName("..hidden").isEmpty());
    EXPECT_TRUE(checkFolderName(juce::String::repeatedString("x", 255)).isEmpty());
    // The limit counts UTF-8 bytes and not characters: 128 letters of two bytes each make 256.
    EXPECT_FALSE(
        checkFolderName(juce::String::repeatedString(juce::String::fromUTF8("\xc3\xa9"), 128)).isEmpty())
        << "256 bytes";
}
