/*
 * Tests the saving of a partset from the typed name to the file on disk. A validator checks the
 * name and may raise an alert, to refuse it or to ask about replacing a file; a good name goes on
 * to a confirmation. When the dialog closes with true, the callback writes the document's values
 * to a file of that name. A failed write throws to a direct caller but becomes a warning when the
 * dialog runs the callback. Alerts and dialogs work through the message loop, so the tests run it
 * until the awaited state is there.
 */
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"
#include "support/WindowFixture.h"

#include "core/document/DocumentSections.h"
#include "core/document/DocumentState.h"
#include "core/document/ModifiedFlag.h"
#include "core/presets/PartsetDescriptor.h"
#include "foundation/parameters/ParameterChanger.h"
#include "ui/window/PartsetSaving.h"
#include "widgets/lookandfeel/ShowModalDialog.h"

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// One object serves as both the source of the values and their changer, so a value set through one
// side is read back through the other. Indices must be 0 or 1.
struct TwoParameters : DocumentState::Parameters, ParameterChanger
{
    std::vector<float> values{0.25f, 0.5f};

    int getNumParameters() const override { return 2; }
    juce::String getParameterName(int i) const override { return "P" + juce::String(i); }
    juce::String getSecondName(int) const override { return {}; }
    float getDefaultValue(int) const override { return 0.0f; }
    float getValue(int i) const override { return values[(size_t)i]; }
    int getRestorePass(int) const override { return 0; }

    void setParameterNotifyingHost(int i, float v) override { values[(size_t)i] = v; }
    void beginParameterChangeGesture(int) override {}
    void endParameterChangeGesture(int) override {}
    void changeParameter(int i, int, float v) override { values[(size_t)i] = v; }
};

/** A document whose "Mix" partsets carry the two parameters as "Level" and "Pan". */
struct PartsetDocument
{
    PartsetDocument()
    {
        kind.addElement(partset::makeParameterElement(0, "Level", parameters, parameters));
        kind.addElement(partset::makeParameterElement(1, "Pan", parameters, parameters));
    }

    // The document is built from the flag, the parameters and the sections, so they stay above it.
    // The constructor fills kind once all members exist.
    ModifiedFlag modified{nullptr};
    TwoParameters parameters;
    DocumentSections sections;
    DocumentState document{nullptr, modified, parameters, parameters, nullptr, sections};
    PartsetDescriptor kind{"Mix", "Mix partsets"};
};

// Counts instead of setting a flag, so that a name confirmed twice would show.
struct CountingConfirmation : ValidatorConfirmation
{
    void confirm() override { ++confirmed; }
    int confirmed = 0;
};

juce::AlertWindow* currentAlert()
{
    // The name dialog is modal too; the cast gives null for it, so waiting for an alert does not
    // stop at the dialog beneath.
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

/** The alert's message: its description is the title, ". " and the message. */
juce::String messageOf(juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf("Tavrelion. ", false, false);
}

// Lists plain files only, without subfolders, sorted because folder order is not fixed. The
// pattern takes in every name, so a leftover temporary file shows up as well.
juce::StringArray filesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (auto& file :
         folder.findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        names.add(file.getFileName());
    names.sort(false);
    return names;
}

class PartsetSavingTest : public testsupport::WindowFixture
{
protected:
    /** Runs the validator on a name and answers the alert it raises (if any) with the button given. */
    juce::String validate(const juce::String& name, const juce::String& answer = "OK")
    {
        PartsetNameValidator validator(folder.get().getFullPathName());
        validator.validate(dialog, name, confirmation);

        // Stays empty when no alert came, which means the name was accepted. The message is read
        // before the click, since the answer closes the alert, and the loop runs until it has
        // gone, while the validator still exists.
        juce::String message;
        if (auto* alert = currentAlert())
        {
            message = messageOf(*alert);
            alert->triggerButtonClick(answer);
            loop.runUntil([] { return currentAlert() == nullptr; });
        }
        return message;
    }

    juce::String writeOld(const juce::String& name)
    {
        // The Old attribute marks this file: a saved partset has none, so the tests can tell
        // whether it was replaced.
        const auto text = juce::String("<Partset Name=\"") + name + "\" Old=\"1\"/>";
        (folder / (name + ".xml")).replaceWithText(text);
        return text;
    }

    testsupport::TempFolder folder{"tav-partsets"};
    juce::Component dialog;
    CountingConfirmation confirmation;
    PartsetDocument rig;
};
} // namespace

TEST_F(PartsetSavingTest, NamesThatCannotBeAPartsetFileAreRefusedWithTheirMessage)
{
    struct Case
    {
        juce::String name;
        const char* message;
    };

    const auto longest = juce::String::repeatedString("a", 251); // 255 bytes with ".xml"

    // Blank names get their own message; separators, control characters and file names over 255
    // bytes share the other.
    for (const auto& c :
         {Case{"", PartsetNameValidator::emptyNameMessage},
          Case{" \t ", PartsetNameValidator::emptyNameMessage},
          Case{"a/b", PartsetNameValidator::invalidNameMessage},
          Case{"a\\b", PartsetNameValidator::invalidNameMessage},
          Case{"../up", PartsetNameValidator::invalidNameMessage},
          Case{"tab\tinside", PartsetNameValidator::invalidNameMessage},
          Case{juce::String("bell") + juce::String::charToString(7),
               PartsetNameValidator::invalidNameMessage},
          Case{juce::String::repeatedString("a", 300), PartsetNameValidator::invalidNameMessage},
          Case{longest + "a", PartsetNameValidator::invalidNameMessage},
          // 126 two-byte letters: 252 bytes, 256 with the extension.
          Case{juce::String::repeatedString(juce::String::charToString(0xe9), 126),
               PartsetNameValidator::invalidNameMessage}})
    {
        SCOPED_TRACE(c.name.quoted());
        EXPECT_EQ(validate(c.name), c.message);
        EXPECT_EQ(confirmation.confirmed, 0);
    }

    // A file name of exactly 255 bytes still passes, as do spaces round a name.
    for (const auto& usable : {juce::String("Bright mix"), longest, juce::String("  Padded  ")})
    {
        SCOPED_TRACE(usable.quoted());
        confirmation.confirmed = 0;
        EXPECT_EQ(validate(usable), "");
        EXPECT_EQ(confirmation.confirmed, 1);
    }
}

TEST_F(PartsetSavingTest, ATakenNameIsConfirmedOnlyWhenTheUserAgreesToReplaceIt)
{
    writeOld("Taken");

    EXPECT_EQ(validate("Taken", "No"), PartsetNameValidator::replaceQuestion);
    EXPECT_EQ(confirmation.confirmed, 0);

    EXPECT_EQ(validate("Taken", "Yes"), PartsetNameValidator::replaceQuestion);
    EXPECT_EQ(confirmation.confirmed, 1);
}

TEST_F(PartsetSavingTest, TheFileIsAPartsetDocumentNamedAsTyped)
{
    auto nameDialog = std::make_unique<GenericNameDialog>("Warm", nullptr, "Name:");
    PartsetNameDialogClosedCallback callback(*nameDialog, folder.get().getFullPathName(), rig.kind,
                                             rig.document);

    // The callback is called directly, with no dialog on screen. Here false stands for a cancelled
    // dialog and must leave no file.
    callback.dialogClosed(false);
    EXPECT_TRUE(filesIn(folder.get()).isEmpty());

    callback.dialogClosed(true);
    EXPECT_EQ(filesIn(folder.get()), juce::StringArray("Warm.xml"));

    const auto text = (folder / "Warm.xml").loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    auto root = juce::parseXML(text);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "Partset");
    EXPECT_EQ(root->getStringAttribute("Name"), "Warm");
    auto* parameters = root->getChildByName("Parameters");
    ASSERT_NE(parameters, nullptr);
    EXPECT_DOUBLE_EQ(parameters->getDoubleAttribute("Level"), 0.25);
    EXPECT_DOUBLE_EQ(parameters->getDoubleAttribute("Pan"), 0.5);
}

TEST_F(PartsetSavingTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFileBehind)
{
    const auto old = writeOld("Warm");
    auto nameDialog = std::make_unique<GenericNameDialog>("Warm", nullptr, "Name:");
    PartsetNameDialogClosedCallback callback(*nameDialog, folder.get().getFullPathName(), rig.kind,
                                             rig.document);

    enum class Failure
    {
        diskFull,
        folderReadOnly
    };

    for (auto failure : {Failure::diskFull, Failure::folderReadOnly})
    {
        // Permissions do not hold back root, so the read-only folder only tells for other users.
        if (failure == Failure::folderReadOnly && geteuid() == 0)
            continue;

        SCOPED_TRACE((int)failure);
        try
        {
            if (failure == Failure::diskFull)
            {
                // The XML declaration alone has 38 characters, so a limit of 16 breaks the write
                // off partway. The limit ends with the block, when the exception leaves it.
                const testsupport::FileSizeLimit limit(16);
                callback.dialogClosed(true);
            }
            else
            {
                // Without write permission on the folder no file can be created or renamed in it,
                // though Warm.xml itself could still be written. The failure thus shows that the
                // save does not write into the old file directly.
                chmod(folder.get().getFullPathName().toRawUTF8(), 0555);
                callback.dialogClosed(true);
            }
            ADD_FAILURE() << "the write did not fail";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), PartsetNameDialogClosedCallback::cannotWriteMessage);
        }
        // Restored after both kinds of failure, so files in the folder can be made and removed
        // again.
        chmod(folder.get().getFullPathName().toRawUTF8(), 0755);

        // The full old text must be there, and no second file: a temporary one would be listed.
        EXPECT_EQ((folder / "Warm.xml").loadFileAsString(), old);
        EXPECT_EQ(filesIn(folder.get()), juce::StringArray("Warm.xml"));
    }
}

TEST_F(PartsetSavingTest, ANameThatSlipsPastTheCheckIsNeverWrittenOutsideTheFolder)
{
    // The dialog has no validator, so the callback gets the bad name. Taken literally it would
    // lead from Mix up to Escaped.xml in the outer folder, which is why both are checked; Mix
    // itself is a folder and not listed.
    const auto inner = folder / "Mix";
    ASSERT_TRUE(inner.createDirectory());
    auto nameDialog = std::make_unique<GenericNameDialog>("../Escaped", nullptr, "Name:");
    PartsetNameDialogClosedCallback callback(*nameDialog, inner.getFullPathName(), rig.kind, rig.document);

    EXPECT_THROW(callback.dialogClosed(true), std::runtime_error);
    EXPECT_TRUE(filesIn(folder.get()).isEmpty());
    EXPECT_TRUE(filesIn(inner).isEmpty());
}

TEST_F(PartsetSavingTest, InTheDialogNoKeepsItOpenWithTheNameAndYesReplacesTheFile)
{
    writeOld("Warm");
    const auto path = folder.get().getFullPathName();
    // Created with new because showModalDialog takes it over. The pointer alive turns null when
    // the dialog is deleted, and nameDialog must not be used after that.
    auto* nameDialog = new GenericNameDialog({}, std::make_unique<PartsetNameValidator>(path), "Name:");
    juce::Component::SafePointer<GenericNameDialog> alive(nameDialog);
    showModalDialog(
        "Save Partial Preset", nameDialog, nullptr, 1.0,
        std::make_shared<PartsetNameDialogClosedCallback>(*nameDialog, path, rig.kind, rig.document), true,
        false, false, juce::DocumentWindow::closeButton);

    nameDialog->getEditor().setText("Warm");
    nameDialog->getOkButton().triggerClick();
    // triggerClick only posts the click, so the alert appears once the loop has run.
    ASSERT_TRUE(loop.runUntil([] { return currentAlert() != nullptr; }));
    EXPECT_EQ(messageOf(*currentAlert()), PartsetNameValidator::replaceQuestion);

    currentAlert()->triggerButtonClick("No");
    loop.runUntil([] { return currentAlert() == nullptr; });
    ASSERT_NE(alive, nullptr);
    EXPECT_TRUE(alive->isShowing());
    EXPECT_EQ(alive->getEditor().getText(), "Warm");
    EXPECT_EQ((folder / "Warm.xml").loadFileAsString(), "<Partset Name=\"Warm\" Old=\"1\"/>");

    alive->getOkButton().triggerClick();
    ASSERT_TRUE(loop.runUntil([] { return currentAlert() != nullptr; }));
    currentAlert()->triggerButtonClick("Yes");
    // Yes closes the dialog, and the null pointer is the sign that it has been deleted.
    ASSERT_TRUE(loop.runUntil([&] { return alive == nullptr; }));

    auto root = juce::parseXML(folder / "Warm.xml");
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->hasAttribute("Old"));
    EXPECT_NE(root->getChildByName("Parameters"), nullptr);
}

TEST_F(PartsetSavingTest, AWriteThatFailsAfterTheDialogClosedIsShownAsAWarning)
{
    const auto old = writeOld("Warm");
    const auto path = folder.get().getFullPathName();
    // No validator here, so the existing Warm.xml raises no question and the first alert is the
    // warning.
    auto* nameDialog = new GenericNameDialog("Warm", nullptr, "Name:");
    juce::Component::SafePointer<GenericNameDialog> alive(nameDialog);
    showModalDialog(
        "Save Partial Preset", nameDialog, nullptr, 1.0,
        std::make_shared<PartsetNameDialogClosedCallback>(*nameDialog, path, rig.kind, rig.document), true,
        false, false, juce::DocumentWindow::closeButton);

    {
        // The write happens inside the loop and not in triggerClick, so the limit has to last
        // until the alert is up.
        const testsupport::FileSizeLimit limit(16);
        nameDialog->getOkButton().triggerClick();
        ASSERT_TRUE(loop.runUntil([] { return currentAlert() != nullptr; }));
    }

    EXPECT_EQ(alive, nullptr);
    EXPECT_EQ(messageOf(*currentAlert()), PartsetNameDialogClosedCallback::cannotWriteMessage);
    currentAlert()->triggerButtonClick("OK");
    loop.runUntil([] { return currentAlert() == nullptr; });
    EXPECT_EQ((folder / "Warm.xml").loadFileAsString(), old);
}
