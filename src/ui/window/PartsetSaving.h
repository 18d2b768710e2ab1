#pragma once

#include "widgets/lookandfeel/GenericNameDialog.h"
#include "widgets/lookandfeel/ModalDialogCallback.h"
#include "widgets/popup/ShowAlertMessage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DocumentState;
class PartsetDescriptor;

/*
    Saving a partial preset ("partset"): the name dialog's check and what runs
    when the dialog closes. A partset of a kind is a "Partset" file named after
    the user's name with ".xml", in the kind's folder inside the library's
    "Partsets". Message thread.
*/

/**
    Checks the name typed into the "Save Partial Preset" dialog: it must be a
    plain file name (no separators, no control characters, short enough for the
    file system with ".xml"); a name already taken is confirmed only after the
    user agrees to replace it.
*/
class PartsetNameValidator : public GenericNameDialog::Validator
{
public:
    static constexpr const char* emptyNameMessage = "Please specify a name for this partset.";
    static constexpr const char* invalidNameMessage =
        "This name cannot be used because it contains invalid letters.";
    static constexpr const char* replaceQuestion =
        "A partset with that name already exists. Do you want to replace it?";
    /** The longest file name, in UTF-8 bytes, that the file systems we write to take. */
    static constexpr int maxFileNameBytes = 255;
    static constexpr const char* extension = ".xml";

    /** folder: the absolute path of the folder the partset goes into. */
    explicit PartsetNameValidator(juce::String folder);

    /** The alerts belong to the dialog, so that an answer arriving after the dialog went is dropped. */
    void validate(juce::Component& dialog, const juce::String& name,
                  ValidatorConfirmation& confirmation) override;

    /** Whether a (trimmed) name can be a partset's file name: not empty, no "/" or "\", no control
        characters, and with the extension within maxFileNameBytes. */
    static bool isUsableName(const juce::String& name);

    /** Confirms the name when the user agrees to replace the file (result 1). */
    class Callback : public PopupAlertDialogCallback
    {
    public:
        /** The confirmation (the dialog) is not owned; the alert runs this only while the dialog exists. */
        explicit Callback(ValidatorConfirmation& confirmation) : confirmation(confirmation) {}
        void callback(int result) override;

    private:
        ValidatorConfirmation& confirmation;
    };

private:
    juce::String folder;
};

/**
    Writes the partset when the name dialog closes with OK: the kind's part of
    the document as a "Partset" element with the chosen "Name", through a
    temporary file in the same folder that then replaces the old file in one
    rename. A failed write leaves an existing file as it was and throws
    std::runtime_error(cannotWriteMessage), which the dialog shows as a warning.
*/
class PartsetNameDialogClosedCallback : public ModalDialogCallback
{
public:
    static constexpr const char* cannotWriteMessage =
        "Partial preset could not be saved because Tavrelion cannot write to the specified file.";

    /** None of them is owned; the descriptor and the document must outlive the callback. */
    PartsetNameDialogClosedCallback(GenericNameDialog& dialog, juce::String folder,
                                    const PartsetDescriptor& descriptor, DocumentState& document);

    void dialogClosed(bool ok) override;

private:
    juce::Component::SafePointer<GenericNameDialog> dialog;
    juce::String folder;
    const PartsetDescriptor& descriptor;
    DocumentState& document;
};

namespace partset
{
/** The document's part that the kind covers: the document's "Partset" root with a "Parameters" child
    written by each of the kind's elements. */
std::shared_ptr<juce::XmlElement> makePartsetXml(DocumentState& document,
                                                 const PartsetDescriptor& descriptor);

/** Replaces file with the element as an XML document (declaration, UTF-8) through a temporary file beside
    it; false, the old file untouched, when any step fails. */
bool writeReplacing(const juce::XmlElement& element, const juce::File& file);
} // namespace partset
