#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/pools/AudioFile.h"
#include "values/attributes/Section.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace audio
{
class RecordingPrompts;

/**
    The document section "AudioPool": the recorded files, the folder new
    recordings go into, and the switch that arms recording.

    @code
    <AudioPool>
      <File Path="/home/me/Takes/recording-2021-01-01-10-00-00.wav"/>
      <Path>/home/me/Takes</Path>
      <AutoPath>false</AutoPath>
      <ThumbnailHeight>40</ThumbnailHeight>
    </AudioPool>
    @endcode

    A document is outside input, so its "Path" is not trusted to decide where
    the program creates folders and writes recordings. A loaded path becomes
    the folder only when it lies in the library folder or is one the user has
    picked in this program; otherwise it is kept as a proposal (saved again
    with the document, offered as the start of the folder dialog) and the pool
    has no folder until the user confirms one, so arming recording asks.

    The pool belongs to the message thread. getFolder() may be called from any
    thread; the recorder changes the list only while it holds the
    message-manager lock.
*/
class AudioPool : public Section, public Broadcaster
{
public:
    /** Where the pool may write without asking, and where the folder dialog starts. */
    struct Places
    {
        juce::File library; // recordings below it are trusted
        juce::File home;    // the folder dialog's start when nothing better is known
    };

    explicit AudioPool(Places places = {});
    ~AudioPool() override;

    bool isRecording() const noexcept { return recording; }
    /** Broadcasts when the flag changes. */
    void setRecordingFlag(bool shouldRecord);

    /** The confirmed folder for new recordings; empty when none. Any thread. */
    juce::String getFolder() const;
    /** The program's own choice (the user's pick, or beside the saved preset): confirmed at once.
        Broadcasts, under the lock, when it changes. */
    void setFolder(const juce::String& newFolder);
    /** A folder a loaded document named that is not confirmed yet; empty when none. */
    juce::String getProposedFolder() const;

    /**
        Lets the user pick a writable folder, starting at the folder, the
        proposal or the home folder. A pick sets AutoPath false and becomes
        the folder; false when cancelled or not a writable directory (nothing changes).
    */
    bool chooseFolder(RecordingPrompts& prompts);

    /** Whether a folder may be used without asking: an absolute, plain path
        in the library or in a folder the user has picked. */
    bool isTrustedFolder(const juce::String& path) const;
    /** A file the program may rename, delete or write beside: a plain name in a trusted folder. */
    bool isTrustedFile(const juce::String& path) const;

    bool getAutoPath() const noexcept { return autoPath.load(); }
    void setAutoPath(bool follow) noexcept { autoPath.store(follow); }

    int getThumbnailHeight() const noexcept { return thumbnailHeight; }
    void setThumbnailHeight(int height) noexcept { thumbnailHeight = height; }

    int getNumFiles() const noexcept { return static_cast<int>(files.size()); }
    /** Null for an index outside the list. */
    AudioFile* getFile(int index) const noexcept;
    bool containsFile(const AudioFile* file) const noexcept;
    /** The row of the entry; -1 when it is not in the pool. */
    int indexOf(const AudioFile* file) const noexcept;
    /** Takes the entry and broadcasts; null throws boost::bad_pointer and changes nothing. */
    void addFile(std::unique_ptr<AudioFile> file);
    /** Deletes the entry (null: erases null entries); broadcasts when something went. */
    void removeFile(const AudioFile* file);

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override;

    void adoptFolder(const juce::String& newFolder);

    Places places;
    mutable juce::CriticalSection lock;
    bool recording = false;
    juce::String folder;
    juce::String proposedFolder;
    juce::Array<juce::File> userFolders;
    std::vector<std::unique_ptr<AudioFile>> files;
    std::atomic<bool> autoPath{true};
    int thumbnailHeight = 40;

    JUCE_DECLARE_NON_COPYABLE(AudioPool)
};

/**
    Arms or disarms recording. Arming needs a folder: without one the user is
    told "Please select a location into which the audio files will be saved",
    then asked for a folder, and recording arms only when the pool has one
    afterwards. Arming also makes the shared format manager exist. The pool
    and the prompts must outlive a pending message. Message thread.
*/
void setRecording(bool on, AudioPool& pool, RecordingPrompts& prompts);
} // namespace audio
