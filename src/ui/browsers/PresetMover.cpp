/*
 * Carries out a drop of presets as a loop that can stop for a message box and pick up again later.
 * processNext takes the next path and mode from the lines, and transferOne turns that path into a
 * file, works out the target and moves or copies it. When a box is needed, the mover wraps itself
 * in the box's callback and false travels back to resume or resumeReplacing, which then gives up
 * its own pointer. Position, source and mode are members, so they survive the wait.
 */
#include "ui/browsers/PresetMover.h"

#include "core/presets/PresetReader.h"
#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"
#include "library/FindPresets.h"
#include "library/FolderPresets.h"
#include "ui/browsers/FoundPresetsList.h"
#include "widgets/popup/ShowAlertMessage.h"

#include <cstdlib>

namespace
{
constexpr int questionIcon = 1;
constexpr int warningIcon = 2;

/** Where the mover has put itself while a message box waits: the box's callback owns it. */
class PresetMoverCallback : public PopupAlertDialogCallback
{
public:
    explicit PresetMoverCallback(std::unique_ptr<PresetMover> m) : mover(std::move(m)) {}
    // The result does not matter here: the failed preset is left behind and the run goes on with
    // the next one.
    void callback(int) override { PresetMover::resume(std::move(mover)); }

private:
    // If the callback is deleted without having run, this pointer still deletes the mover and its
    // temporary folder.
    std::unique_ptr<PresetMover> mover;
};

class PresetMoverOverwriteCallback : public PopupAlertDialogCallback
{
public:
    explicit PresetMoverOverwriteCallback(std::unique_ptr<PresetMover> m) : mover(std::move(m)) {}
    void callback(int result) override
    {
        // Any result other than 1 skips this preset, because next already points past it.
        if (result == 1)
            PresetMover::resumeReplacing(std::move(mover));
        else
            PresetMover::resume(std::move(mover));
    }

private:
    std::unique_ptr<PresetMover> mover;
};

/** The preset's name as a file name of its own: no separators, never "." or "..", never empty. */
juce::String fileNameFor(const juce::String& presetName)
{
    // "Pad/Lead: 1" becomes "PadLead 1" and so "PadLead 1.xml"; a name made up only of separators
    // ends as "untitled.xml".
    auto name = juce::File::createLegalFileName(presetName.removeCharacters("\\/")).trim();
    if (name.isEmpty() || name == "." || name == "..")
        name = "untitled";
    return name + ".xml";
}

/** A fresh folder only this process can enter: mkdtemp makes it, or fails, atomically. */
juce::File makePrivateFolder()
{
    const auto base = juce::File::getSpecialLocation(juce::File::tempDirectory);
    // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
    // buffer.
    auto pattern = base.getChildFile("tavrelion-presets-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    return juce::File(juce::String(pattern));
}
} // namespace

PresetMover::PresetMover(const juce::String& description, const juce::String& d, bool copy,
                         juce::Component& message, const filesystem::FileSystem& files,
                         FoundPresetsList& results, PresetReader& store, presetfinder::Presets& found)
    : messageComponent(&message), destination(d), copyOnly(copy), fileSystem(files), resultsList(&results),
      presetStore(store), presets(found)
{
    lines.addTokens(description, "\n", {});
    // The limit is one leading location plus 65536 pairs of path and mode, so the cut never
    // separates a path from its mode.
    if (lines.size() > maxLines)
        lines.removeRange(maxLines, lines.size() - maxLines);
}

PresetMover::~PresetMover()
{
    // An empty File means no temporary folder was ever made, so there is nothing to delete.
    if (temporaryFolder != juce::File())
        temporaryFolder.deleteRecursively();
}

void PresetMover::start(const juce::String& description, const juce::String& destination, bool copyOnly,
                        juce::Component& messageComponent, const filesystem::FileSystem& fileSystem,
                        FoundPresetsList& resultsList, PresetReader& presetStore,
                        presetfinder::Presets& presets)
{
    resume(std::unique_ptr<PresetMover>(new PresetMover(description, destination, copyOnly, messageComponent,
                                                        fileSystem, resultsList, presetStore, presets)));
}

void PresetMover::resume(std::unique_ptr<PresetMover> mover)
{
    if (!mover->processNext())
        mover.release(); // a message box's callback holds it now
}

void PresetMover::resumeReplacing(std::unique_ptr<PresetMover> mover)
{
    if (!mover->transferOne(true))
    {
        mover.release();
        return;
    }
    resume(std::move(mover));
}

bool PresetMover::processNext()
{
    while (next < lines.size())
    {
        source = lines[next];
        const bool empty = source.isEmpty();
        // StringArray answers an index past its end with an empty string, so a last path without a
        // mode line counts as a move unless copyOnly is set.
        move = !copyOnly && lines[next + 1] != "copy";
        // Stepping on before the transfer makes a resumed run start at the following preset,
        // whether this one failed or was declined.
        next += 2;

        if (!empty && !transferOne(false))
            return false;
    }
    return true;
}

juce::File PresetMover::writeTemporaryCopy(const juce::XmlElement& preset)
{
    // The folder is made on first need and shared by the later presets of the run; a failed
    // attempt leaves it empty, so the next preset tries again.
    if (temporaryFolder == juce::File())
        temporaryFolder = makePrivateFolder();
    if (temporaryFolder == juce::File())
        return {};

    // Each preset in a folder of its own: two of one name never meet there.
    const auto folder = temporaryFolder.getNonexistentChildFile("p", {}, false);
    if (!folder.createDirectory())
        return {};

    const auto file = folder.getChildFile(fileNameFor(preset.getStringAttribute("Name")));
    if (!file.replaceWithText(preset.toString()))
        return {};
    return file;
}

void PresetMover::showFailure(const juce::String& message)
{
    // For a moment two unique_ptrs hold this object. Callers must return false straight away so
    // that the outer one is released, and the box must answer only after that.
    showAlertMessage(warningIcon, message, new PresetMoverCallback(std::unique_ptr<PresetMover>(this)),
                     messageComponent.getComponent());
}

// A call with overwrite set starts again from the source path, so a preset from a bank is read
// again and written to a second temporary file before it replaces the target.
bool PresetMover::transferOne(bool overwrite)
{
    const auto verb = juce::String(move ? "moved." : "copied.");

    juce::File file;
    const bool inside = filesystem::isUserBankPath(source) || filesystem::isUserFxbPath(source) ||
                        filesystem::isFactoryPath(source) || filesystem::isBankCheckPath(source);
    if (inside)
    {
        std::unique_ptr<juce::XmlElement> preset;
        try
        {
            preset = presetStore.readPreset(source);
        }
        catch (const std::exception&)
        {
            // A reader that throws and one that returns null end in the same message.
            preset.reset();
        }

        if (preset == nullptr)
        {
            showFailure("The preset could not be opened, so it could not be " + verb);
            return false;
        }
        file = writeTemporaryCopy(*preset);
    }
    else if (const auto resolved = fileSystem.resolve(source); resolved.isNotEmpty())
    {
        file = juce::File(resolved);
    }

    // Without a file the message falls back on the last part of the source path: "A/B/Lead" is
    // reported as "Lead".
    const auto fileName =
        file == juce::File() ? source.fromLastOccurrenceOf("/", false, false) : file.getFileName();
    const auto extension = file.getFileExtension().isEmpty() ? juce::String(".xml") : file.getFileExtension();
    const auto folder = presetfinder::resolveUserFolder(destination, fileSystem);

    if (file == juce::File() || !file.existsAsFile() || folder == juce::File())
    {
        showFailure("The preset " + fileName + " could not be " + verb);
        return false;
    }

    // A file without an extension gets ".xml", so "Lead" lands as "Lead.xml", while any existing
    // extension is kept.
    const auto target = folder.getChildFile(file.getFileName()).withFileExtension(extension);
    // A file dropped onto its own folder finds itself here and is asked about too; after a yes,
    // the target == file case below leaves it untouched.
    if (target.exists() && !overwrite)
    {
        showYesNoAlert(questionIcon, "The preset " + fileName + " already exists. Do you want to replace it?",
                       new PresetMoverOverwriteCallback(std::unique_ptr<PresetMover>(this)),
                       messageComponent.getComponent());
        return false;
    }

    // A temporary copy is always moved: it is the program's own.
    const bool done = (move || inside) && target != file ? file.moveFileTo(target)
                      : target == file                   ? true
                                                         : file.copyFileTo(target);
    if (!done)
    {
        showFailure("The preset " + fileName + " could not be " + verb);
        return false;
    }

    if (move)
    {
        // The pointer is null if the list was closed while a message box was waiting.
        if (resultsList != nullptr)
            resultsList->deselectAll();
        for (int i = 0; i < presets.size(); ++i)
            if (presets.getPreset(i).path == source)
            {
                // Removing shifts the later indices, so the loop ends here; only the first entry
                // with this path goes.
                presets.remove(i);
                break;
            }
        presets.broadcast();
    }
    return true;
}
