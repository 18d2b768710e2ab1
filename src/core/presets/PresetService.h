#pragma once

#include <juce_events/juce_events.h>

#include <exception>
#include <mutex>

class ActionHandler;
class DocumentState;
class PartsetRegistry;
class PresetReader;
class PresetWriter;
namespace filesystem
{
class FileSystem;
}

/**
    The roads on which the whole document is replaced or written: loading a
    preset file, saving to the preset's own file, the default document, and the
    state exchanged with a plug-in host.

    Every road that replaces the document holds the core's document lock from
    before processing is suspended until after it has resumed, so a host that
    reads the state (getState, under the same lock) sees the old document or
    the new one, never a half-loaded one; and processing resumes only after the
    core has reset its engine and queues for the new document
    (Core::prepareForNewDocument). Failures are std::runtime_error texts, shown
    through Core::showAlert; none is reported as success. Every refused preset,
    bank entry, partset or host state also leaves one line in the log and in the
    console of an open editor, naming the document where it has a name and saying
    why it was refused, so that a session that reopens empty can be explained.

    Message thread, except getState and setState, which a host may call from any
    thread (setState then only keeps a copy; the message thread applies the
    newest one).
*/
class PresetService : private juce::AsyncUpdater
{
public:
    /** What the roads need of the processor core, which implements it. */
    class Core
    {
    public:
        virtual ~Core() = default;
        /** juce::AudioProcessor::suspendProcessing. */
        virtual void suspendProcessing(bool shouldSuspend) = 0;
        /** Resets the engine and its queues for a new document and posts the
            mark-all event; called while processing is suspended.
        */
        virtual void prepareForNewDocument() = 0;
        virtual void clearUndoHistory() = 0;
        virtual void updateHostDisplay() = 0;
        /** The editor, when one is open, puts its main content back and closes modal views. */
        virtual void closeTemporaryViews() {}
        /** A warning alert, only while the editor is open. */
        virtual void showAlert(const juce::String& text) = 0;
        virtual void log(const juce::String& text) = 0;
        /** One line into the console of the open editor; nothing while none is open. */
        virtual void printToConsole(const juce::String&) {}
        /** Asked before a save writes the file; false refuses the save. */
        virtual bool presetSaved(const juce::File&) { return true; }
        /** After a successful save, with the tagged location; true when the list was stored. */
        virtual bool addToRecentPresets(const juce::String&) { return false; }
    };

    static constexpr const char* couldNotLoadMessage = "Preset could not be loaded.";
    static constexpr const char* hostLocation = "[Host]";

    /** Nothing is owned; everything must outlive the service. */
    PresetService(Core& core, DocumentState& document, PresetReader& reader, const PresetWriter& writer,
                  const filesystem::FileSystem& fileSystem, std::recursive_mutex& documentMutex);
    ~PresetService() override;

    /** Loads a tagged preset path; false (with its alert) when it failed. */
    bool loadPreset(const juce::String& path);

    /** The editor's word after each successful load; nothing more needs doing here. */
    void presetLoaded(const juce::String&) {}

    /** Writes the document to its own file; false (with its alert) when it failed,
        the document then still modified and the old file untouched.
    */
    bool savePreset();

    /** The default document; always true. */
    bool setToDefault();

    /** Applies the partset of a kind as one undoable action; failures ("Invalid
        partsetId", a partset that cannot be read or is refused) are shown, not
        returned: always true. Processing goes on and the undo history stays.
    */
    bool loadPartset(PartsetRegistry& registry, ActionHandler& actions, int partsetId,
                     const juce::String& path);

    /** The host state: the document, with "FileUrl" for a user preset. Any thread. */
    void getState(juce::MemoryBlock& destination);

    /** Applies at once on the message thread; elsewhere keeps a copy (the
        newest replaces an older one) for the message thread to apply.
    */
    void setState(const void* data, int size);

    /** Applies a state waiting from another thread now; message thread. */
    void applyPendingState();

    /** The location a restored state takes: its "FileUrl" when that is a user
        preset inside the library, else "[Host]".
    */
    juce::String getRestoredLocation(const juce::XmlElement& program) const;

private:
    void handleAsyncUpdate() override;
    void reportRefusal(const juce::String& kind, const juce::String& name, const std::exception& e);
    /** Reports a refusal caught under the document lock, then alerts the user. */
    void reportRefusal(const juce::String& kind, const juce::String& name, std::exception_ptr refusal);
    void applyState(const void* data, size_t size);
    void finishNewDocument();

    Core& core;
    DocumentState& document;
    PresetReader& reader;
    const PresetWriter& writer;
    const filesystem::FileSystem& fileSystem;
    std::recursive_mutex& documentMutex;

    std::mutex pendingLock;
    juce::MemoryBlock pending;

    JUCE_DECLARE_NON_COPYABLE(PresetService)
};
