/*
 * Replaces, saves and restores the current document. Loading a preset, resetting and applying a
 * host state share one pattern: take the document lock, suspend processing, change the document,
 * call finishNewDocument, let both go, and only then report a refusal and update the host's
 * display. A host state that arrives off the message thread is parked in pending and applied later
 * by an async update. Refusals travel as std::runtime_error; other exceptions pass through, with
 * the guards undone on the way.
 */
#include "core/presets/PresetService.h"

#include "core/document/DocumentRefusal.h"
#include "core/document/DocumentState.h"
#include "core/document/HostState.h"
#include "core/presets/PartsetRegistry.h"
#include "core/presets/PresetReader.h"
#include "core/presets/PresetWriter.h"
#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"

#include <exception>
#include <stdexcept>

namespace
{
/** Suspends processing for its lifetime, so no exit path leaves it suspended. */
class ScopedSuspension
{
public:
    explicit ScopedSuspension(PresetService::Core& c) : core(c) { core.suspendProcessing(true); }
    ~ScopedSuspension() { core.suspendProcessing(false); }

private:
    PresetService::Core& core;
};
} // namespace

PresetService::PresetService(Core& c, DocumentState& d, PresetReader& r, const PresetWriter& w,
                             const filesystem::FileSystem& files, std::recursive_mutex& mutex)
    : core(c), document(d), reader(r), writer(w), fileSystem(files), documentMutex(mutex)
{
}

PresetService::~PresetService()
{
    // Keeps an update still queued from calling into a destroyed object.
    cancelPendingUpdate();
}

void PresetService::finishNewDocument()
{
    core.prepareForNewDocument();
    core.clearUndoHistory();
}

bool PresetService::loadPreset(const juce::String& path)
{
    core.log("Loading preset from " + path);
    bool loaded = false;
    // Reported once the document is let go (see applyState).
    std::exception_ptr refusal;
    {
        const std::lock_guard<std::recursive_mutex> lock(documentMutex);
        // Declared after the lock and so destroyed first: processing resumes while the document is
        // still held.
        const ScopedSuspension suspension(core);

        try
        {
            auto element = reader.readCheckedPreset(path);
            if (element == nullptr)
                throw std::runtime_error(couldNotLoadMessage);

            document.loadXmlOrReset(*element, path);
            core.log("Preset loaded OK");
            loaded = true;
        }
        catch (const std::runtime_error&)
        {
            refusal = std::current_exception();
        }

        // Runs after a refusal too, so the undo history is cleared on both outcomes.
        finishNewDocument();
    }

    if (refusal != nullptr)
    {
        const bool inBank = filesystem::isUserBankPath(path) || filesystem::isBankCheckPath(path) ||
                            filesystem::isUserFxbPath(path) || filesystem::isFactoryPath(path);
        reportRefusal(inBank ? "Bank entry" : "Preset", path, refusal);
    }
    core.updateHostDisplay();
    return loaded;
}

bool PresetService::savePreset()
{
    try
    {
        const auto location = document.getPresetAttributes().getLocation();
        const auto resolved = fileSystem.resolve(location);
        core.log("Saving preset to " + resolved);

        if (resolved.isEmpty())
            throw std::runtime_error(PresetWriter::cannotWriteMessage);

        // The extension is replaced by xml: a location resolving to "Lead.fxp" is written as
        // "Lead.xml".
        const auto file = juce::File(resolved).withFileExtension("xml");
        // Write access is asked only of an existing file, and presetSaved can also stop the save
        // by answering false.
        if ((file.exists() && !file.hasWriteAccess()) || !core.presetSaved(file))
            throw std::runtime_error(PresetWriter::cannotWriteMessage);

        writer.write(*document.toXml(), file);
        // Comes after the write, so a write that throws leaves the document not marked as saved.
        document.markSaved();
        core.log("Preset saved OK");
        core.addToRecentPresets(location);
        return true;
    }
    catch (const std::runtime_error& e)
    {
        core.log(e.what());
        core.showAlert(e.what());
        return false;
    }
}

bool PresetService::setToDefault()
{
    core.log("Setting preset state to default");
    {
        const std::lock_guard<std::recursive_mutex> lock(documentMutex);
        const ScopedSuspension suspension(core);

        document.resetToDefault();
        finishNewDocument();
    }
    core.updateHostDisplay();
    return true;
}

bool PresetService::loadPartset(PartsetRegistry& registry, ActionHandler& actions, int partsetId,
                                const juce::String& path)
{
    try
    {
        auto& descriptor = registry.getDescriptor(partsetId);
        // The local pointer keeps the bank alive during the read; a kind without a bank gives
        // null, which readPartset accepts.
        auto bank = registry.findBank(descriptor.getName());
        auto element = reader.readPartset(bank.get(), path);
        if (element == nullptr)
            throw std::runtime_error(couldNotLoadMessage);

        // The change goes through the action handler, and the undo history is not cleared here as
        // it is for a whole preset.
        document.loadPartset(*element, descriptor, actions);
    }
    catch (const std::runtime_error& e)
    {
        reportRefusal("Partset", path, e);
        core.showAlert(e.what());
    }
    return true;
}

void PresetService::reportRefusal(const juce::String& kind, const juce::String& name, const std::exception& e)
{
    const auto line = DocumentRefusal::describe(kind, name, e);
    core.log(line);
    core.printToConsole(line);
}

void PresetService::reportRefusal(const juce::String& kind, const juce::String& name, std::exception_ptr refusal)
{
    try
    {
        // Rethrown only to get at the message; callers store nothing but runtime errors, the one
        // type caught here.
        std::rethrow_exception(refusal);
    }
    catch (const std::runtime_error& e)
    {
        reportRefusal(kind, name, e);
        core.showAlert(e.what());
    }
}

void PresetService::getState(juce::MemoryBlock& destination)
{
    std::shared_ptr<juce::XmlElement> element;
    {
        const std::lock_guard<std::recursive_mutex> lock(documentMutex);
        element = document.toXml();

        const auto location = document.getPresetAttributes().getLocation();
        // Only a path in the user's presets travels with the state; getRestoredLocation reads it
        // back from "FileUrl".
        if (filesystem::isUserPath(location))
            element->setAttribute("FileUrl", location);
    }
    // Encoding needs only the element, so the document lock is already released.
    hoststate::encode(*element, destination);
}

void PresetService::setState(const void* data, int size)
{
    // Also stops a negative size from becoming a huge one in the casts to size_t below.
    if (data == nullptr || size <= 0)
        size = 0;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyState(data, (size_t)size);
        return;
    }

    {
        const std::lock_guard<std::mutex> lock(pendingLock);
        // Copies the bytes, since the host's buffer need not outlive this call, and overwrites a
        // state not yet applied.
        pending.replaceAll(data, (size_t)size);
    }
    // Several calls before the message thread gets to it lead to one handleAsyncUpdate.
    triggerAsyncUpdate();
}

void PresetService::handleAsyncUpdate()
{
    applyPendingState();
}

void PresetService::applyPendingState()
{
    // Held while applying: a host thread delivering a newer state waits, so
    // the newest one is the one left pending.
    const std::lock_guard<std::mutex> lock(pendingLock);
    // Nothing is left when an earlier call already applied the state.
    if (pending.isEmpty())
        return;

    // applyState takes the document lock while pendingLock is held, so code holding the document
    // lock must not wait for pendingLock.
    applyState(pending.getData(), pending.getSize());
    pending.reset();
}

juce::String PresetService::getRestoredLocation(const juce::XmlElement& program) const
{
    // The state comes from outside: its path counts only when it names a
    // file inside the user's presets, never a place the file system refuses.
    const auto url = program.getStringAttribute("FileUrl");
    if (filesystem::isUserPath(url) && fileSystem.resolve(url).isNotEmpty())
        return url;
    return hostLocation;
}

void PresetService::applyState(const void* data, size_t size)
{
    // The refusal is reported once the document is let go: telling the editor
    // takes the toolkit's editor lock, which opening an editor holds while it
    // reads the document, so taking it under the document would invert the two.
    juce::String name;
    std::exception_ptr refusal;
    {
        const std::lock_guard<std::recursive_mutex> lock(documentMutex);
        const ScopedSuspension suspension(core);

        core.closeTemporaryViews();
        // The host keeps no name for its state: the document's own name tells the user which it was.
        try
        {
            auto program = reader.restoreHostState(data, size);
            // Set before the load so that a refusal there can name the state; it stays empty when
            // restoreHostState throws.
            name = program->getStringAttribute("Name");
            document.loadXmlOrReset(*program, getRestoredLocation(*program));
        }
        catch (const std::runtime_error&)
        {
            refusal = std::current_exception();
        }

        finishNewDocument();
    }
    if (refusal != nullptr)
        reportRefusal("Host state", name, refusal);
    core.updateHostDisplay();
}
