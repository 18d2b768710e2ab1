#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Lets a validator accept the name it was given. */
class ValidatorConfirmation
{
public:
    virtual ~ValidatorConfirmation() = default;
    virtual void confirm() = 0;
};

/**
    The content of every dialog that asks for a name: a label, one text field,
    OK and Cancel. OK and Return confirm the trimmed text (through the
    validator when there is one: it may refuse the name with a message while
    the dialog stays open); Cancel and Escape close it with result 0.
    The dialog closes by ending the modal state of the dialog window around
    it. Message thread.
*/
class GenericNameDialog : public juce::Component,
                          public juce::Button::Listener,
                          public juce::TextEditor::Listener,
                          public ValidatorConfirmation
{
public:
    /** Decides whether a name may be used. */
    class Validator
    {
    public:
        virtual ~Validator() = default;

        /** Either reports the problem (the dialog stays open) or calls confirmation.confirm(). */
        virtual void validate(juce::Component& dialog, const juce::String& name,
                              ValidatorConfirmation& confirmation) = 0;
    };

    /** The validator may be null. */
    GenericNameDialog(const juce::String& initialName, std::unique_ptr<Validator> validator,
                      const juce::String& labelText);
    ~GenericNameDialog() override;

    /** The last name confirmed, trimmed; the initial name until then. */
    const juce::String& getName() const noexcept { return name; }

    /** Closes the surrounding dialog window with result 1. */
    void confirm() override;

    juce::TextEditor& getEditor() noexcept { return editor; }
    juce::Button& getOkButton() noexcept { return okButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }

    void resized() override;
    void paint(juce::Graphics&) override;
    void buttonClicked(juce::Button*) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;

private:
    void confirming();
    void cancelling();
    void closeWith(int result);

    juce::String name;
    std::unique_ptr<Validator> validator;
    juce::String labelText;
    juce::Font labelFont;
    juce::TextButton okButton{"OK"};
    juce::TextButton cancelButton{"Cancel"};
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE(GenericNameDialog)
};

/**
    Shows the "New Folder Name" dialog and creates the folder the user names
    inside parentFolder, then calls onCreated with it (when set). A name that
    is empty, already taken or not a single plain folder name ("/", "\\",
    "." or "..", control characters, longer than the file system allows) is
    refused with a message while the dialog stays open; a folder that cannot
    be created is reported to the owner. uiScale is the editor's UI scale.
    Returns at once. Message thread.
*/
void showNewFolderDialog(const juce::File& parentFolder, juce::Component& owner, double uiScale,
                         std::function<void(const juce::File&)> onCreated);

/** Why a name cannot be a folder of its own, or empty when it can. */
juce::String checkFolderName(const juce::String& name);

/** An asynchronous warning box titled with the product name, with one "OK", attached to the component. */
void showWarningMessage(const juce::String& message, juce::Component* associatedComponent);
