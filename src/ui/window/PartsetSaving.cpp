/*
 * Checks a typed partset name and, once the dialog closes with OK, writes the matching part of the
 * document under that name. validate either confirms at once, asks about an existing file or shows
 * a warning; dialogClosed then reads the name from the dialog again, builds the XML and replaces
 * the file. Both steps share isUsableName and partsetFile, so they agree on which file is meant.
 */
#include "ui/window/PartsetSaving.h"

#include "core/document/DocumentState.h"
#include "core/presets/PartsetDescriptor.h"
#include "foundation/files/ReplaceWhole.h"

#include <stdexcept>

namespace
{
constexpr int warningIcon = 2;
constexpr int questionIcon = 1;

bool hasControlCharacter(const juce::String& name)
{
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f)
            return true;
    }
    return false;
}

// Plain concatenation: "Bass" becomes "Bass.xml" in the folder. A separator in the name would lead
// elsewhere, so isUsableName has to come first.
juce::File partsetFile(const juce::String& folder, const juce::String& name)
{
    return juce::File(folder + "/" + name + PartsetNameValidator::extension);
}
} // namespace

PartsetNameValidator::PartsetNameValidator(juce::String folderPath) : folder(std::move(folderPath)) {}

bool PartsetNameValidator::isUsableName(const juce::String& name)
{
    // Counted in bytes, not characters: ".xml" takes 4 of the 255, leaving 251 for the name, and
    // an "ä" uses two of them.
    const auto bytes = name.getNumBytesAsUTF8() + juce::String(extension).getNumBytesAsUTF8();
    return name.isNotEmpty() && !name.containsAnyOf("/\\") && !hasControlCharacter(name) &&
           bytes <= (size_t)maxFileNameBytes;
}

void PartsetNameValidator::validate(juce::Component& dialog, const juce::String& typed,
                                    ValidatorConfirmation& confirmation)
{
    const auto name = typed.trim();

    if (name.isEmpty())
    {
        showAlertMessage(warningIcon, emptyNameMessage, nullptr, &dialog);
        return;
    }

    if (!isUsableName(name))
    {
        showAlertMessage(warningIcon, invalidNameMessage, nullptr, &dialog);
        return;
    }

    // The answer comes through Callback, so this path returns without confirming.
    if (partsetFile(folder, name).exists())
    {
        showYesNoAlert(questionIcon, replaceQuestion, new Callback(confirmation), &dialog);
        return;
    }

    confirmation.confirm();
}

void PartsetNameValidator::Callback::callback(int result)
{
    // With another result nothing is confirmed and the existing file stays.
    if (result == 1)
        confirmation.confirm();
}

PartsetNameDialogClosedCallback::PartsetNameDialogClosedCallback(GenericNameDialog& nameDialog,
                                                                 juce::String folderPath,
                                                                 const PartsetDescriptor& kind,
                                                                 DocumentState& documentToSave)
    : dialog(&nameDialog), folder(std::move(folderPath)), descriptor(kind), document(documentToSave)
{
}

void PartsetNameDialogClosedCallback::dialogClosed(bool ok)
{
    // The SafePointer is null once the dialog is deleted, and then there is no name to read.
    if (!ok || dialog == nullptr)
        return;

    // Trimmed as in validate, so the name written is the one that was checked.
    const auto name = dialog->getName().trim();

    // The validator let the name through, but the file is made from it here: a name that would leave the
    // folder is never written, whoever confirmed it.
    if (!PartsetNameValidator::isUsableName(name))
        throw std::runtime_error(cannotWriteMessage);

    const juce::File folderFile(folder);
    // createDirectory also makes missing parents; it fails if a plain file already has this path.
    if (!folderFile.isDirectory() && !folderFile.createDirectory())
        throw std::runtime_error(cannotWriteMessage);

    auto element = partset::makePartsetXml(document, descriptor);
    element->setAttribute("Name", name);

    if (!partset::writeReplacing(*element, partsetFile(folder, name)))
        throw std::runtime_error(cannotWriteMessage);
}

namespace partset
{
std::shared_ptr<juce::XmlElement> makePartsetXml(DocumentState& document, const PartsetDescriptor& descriptor)
{
    auto root = document.makePartsetElement();
    auto* parameters = root->createNewChildElement("Parameters");
    // The elements write into one shared child, which the root owns; a descriptor without elements
    // leaves it empty.
    for (auto& element : descriptor.getElements())
        element->write(*parameters);
    return root;
}

bool writeReplacing(const juce::XmlElement& element, const juce::File& file)
{
    // The whole text is built in memory first, so replaceWhole receives a complete document.
    juce::MemoryOutputStream text;
    element.writeTo(text, juce::XmlElement::TextFormat());

    return filesystem::replaceWhole(file, text.getData(), text.getDataSize());
}
} // namespace partset
