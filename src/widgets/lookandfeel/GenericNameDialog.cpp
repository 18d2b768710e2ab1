/*
 * Asks for a name in a dialog and, on top of that, creates a new folder. OK or Return stores the
 * trimmed text and hands it to the validator; acceptance comes back through confirm(), which ends
 * the surrounding window's modal state with 1, while cancelling ends it with 0. For a new folder
 * the validator refuses bad names while the dialog is open. The closed callback then reads the
 * name from the dialog, checks it again and makes the directory.
 */
#include "widgets/lookandfeel/GenericNameDialog.h"

#include "foundation/settings/ProductInfo.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/ShowModalDialog.h"

#include <climits>

namespace
{
/** Keeps folder names to one plain entry of the parent folder. */
class NewFolderNameValidator : public GenericNameDialog::Validator
{
public:
    explicit NewFolderNameValidator(juce::String parentPath) : parent(std::move(parentPath)) {}

    void validate(juce::Component& dialog, const juce::String& name,
                  ValidatorConfirmation& confirmation) override
    {
        if (name.isEmpty())
        {
            showWarningMessage("Please specify a name for this folder.", &dialog);
            return;
        }

        // Must come before the path is built below: a name such as "a/b" would otherwise be looked
        // up inside another folder.
        if (const auto problem = checkFolderName(name); problem.isNotEmpty())
        {
            showWarningMessage(problem, &dialog);
            return;
        }

        // True for a plain file as well as a folder, so either one blocks the name.
        if (juce::File(parent + "/" + name).exists())
        {
            showWarningMessage("A folder with that name already exists. Please choose another name.",
                               &dialog);
            return;
        }

        // Reached only when no check has refused; returning without this call is what keeps the
        // dialog open.
        confirmation.confirm();
    }

private:
    juce::String parent;
};

// Makes the folder once the dialog has ended. It is held by shared_ptr and may outlive both dialog
// and owner, hence the SafePointers, which turn null when their component is deleted.
class FolderNameDialogClosedCallback : public ModalDialogCallback
{
public:
    FolderNameDialogClosedCallback(GenericNameDialog& dialogToRead, juce::String parentPath,
                                   juce::Component& ownerToTell,
                                   std::function<void(const juce::File&)> whenCreated)
        : dialog(&dialogToRead), parent(std::move(parentPath)), owner(&ownerToTell),
          onCreated(std::move(whenCreated))
    {
    }

    void dialogClosed(bool confirmed) override
    {
        if (!confirmed || dialog == nullptr)
            return;

        const juce::File parentFolder(parent);
        const auto name = dialog->getName();
        // For "a/b" this gives parent/a/b, whose parent directory is parent/a and not
        // parentFolder, so the test below refuses it.
        const auto folder = parentFolder.getChildFile(name);

        // getChildFile reads separators and ".." as a path: only a direct child may be made.
        if (checkFolderName(name).isNotEmpty() || folder.getParentDirectory() != parentFolder ||
            !folder.createDirectory())
        {
            showWarningMessage(
                "Folder could not be created. Please ensure that you have permission to create "
                "this folder.",
                owner.getComponent());
            return;
        }

        // Calling an empty std::function would throw.
        if (onCreated)
            onCreated(folder);
    }

private:
    juce::Component::SafePointer<GenericNameDialog> dialog;
    juce::String parent;
    juce::Component::SafePointer<juce::Component> owner;
    std::function<void(const juce::File&)> onCreated;
};
} // namespace

GenericNameDialog::GenericNameDialog(const juce::String& initialName,
                                     std::unique_ptr<Validator> validatorToUse, const juce::String& label)
    : name(initialName), validator(std::move(validatorToUse)), labelText(label), labelFont(boldFont())
{
    editor.setFont(regularFont());
    // Typing replaces the initial name at once, without deleting it first.
    editor.setSelectAllWhenFocused(true);
    editor.setText(initialName, false);

    for (auto* button : {&okButton, &cancelButton})
    {
        button->setWantsKeyboardFocus(true);
        button->addListener(this);
        addAndMakeVisible(*button);
    }

    editor.addListener(this);
    addAndMakeVisible(editor);
    setSize(340, 96);
}

GenericNameDialog::~GenericNameDialog()
{
    editor.removeListener(this);
    okButton.removeListener(this);
    cancelButton.removeListener(this);
}

// At the initial 340 x 96, OK spans x 192 to 256 and Cancel 264 to 328, both from y 62 to 86. The
// buttons follow the right and bottom edges, the field only the width.
void GenericNameDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    editor.setBounds(10, 30, w - 20, 22);
    okButton.setBounds(w - 148, h - 34, 64, 24);
    cancelButton.setBounds(w - 76, h - 34, 64, 24);
}

void GenericNameDialog::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white);
    g.setFont(labelFont);
    g.drawText(labelText, 8, 8, getWidth() - 16, 22, juce::Justification::centredLeft, false);
}

void GenericNameDialog::buttonClicked(juce::Button* button)
{
    if (button == &okButton)
        confirming();
    else if (button == &cancelButton)
        cancelling();
}

void GenericNameDialog::textEditorReturnKeyPressed(juce::TextEditor&)
{
    confirming();
}

void GenericNameDialog::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    cancelling();
}

void GenericNameDialog::confirming()
{
    // Stored before the validator runs: confirm() carries no name, so the closed callback has to
    // find it through getName().
    name = editor.getText().trim();

    // With no validator every name is accepted, even an empty one.
    if (validator == nullptr)
        confirm();
    else
        validator->validate(*this, name, *this);
}

void GenericNameDialog::cancelling()
{
    closeWith(0);
}

void GenericNameDialog::confirm()
{
    closeWith(1);
}

void GenericNameDialog::closeWith(int result)
{
    // Without a dialog window around it the component has nothing to close, and the call does
    // nothing.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(result);
}

// An empty name passes here; NewFolderNameValidator refuses it with its own message first.
juce::String checkFolderName(const juce::String& name)
{
    const bool controlCharacter =
        name.containsAnyOf("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                           "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e"
                           "\x1f\x7f");
    // The limit counts bytes, not characters: 100 characters of three UTF-8 bytes each make 300,
    // too long for a NAME_MAX of 255.
    const auto bytes = (int)name.getNumBytesAsUTF8();

    if (name == "." || name == ".." || name.containsAnyOf("/\\") || controlCharacter || bytes > NAME_MAX)
        return "A folder name cannot be \".\" or \"..\", contain \"/\", \"\\\" or control characters, or be "
               "longer than the file system allows. Please choose another name.";

    return {};
}

void showWarningMessage(const juce::String& message, juce::Component* associatedComponent)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, product::name, message,
                                           "OK", associatedComponent);
}

void showNewFolderDialog(const juce::File& parentFolder, juce::Component& owner, double uiScale,
                         std::function<void(const juce::File&)> onCreated)
{
    // Validator and callback each keep their own copy of the path, so parentFolder need not
    // outlive this call.
    const auto parentPath = parentFolder.getFullPathName();
    auto* dialog = new GenericNameDialog({}, std::make_unique<NewFolderNameValidator>(parentPath), "Name:");
    auto callback =
        std::make_shared<FolderNameDialogClosedCallback>(*dialog, parentPath, owner, std::move(onCreated));
    showModalDialog("New Folder Name", dialog, &owner, uiScale, callback, true, false, false,
                    juce::DocumentWindow::closeButton);
}
