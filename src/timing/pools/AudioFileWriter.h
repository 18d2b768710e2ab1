#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/pools/AudioSink.h"
#include "timing/midi/WakeSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace logging
{
class InstanceLog;
}

namespace audio
{
class AudioPool;
class AudioPoolAppSettings;

/**
    Records the mixer's output into the audio pool's folder while recording
    is armed in the pool and the transport plays.

    Each start of the transport with recording enabled opens a new file named
    after the clock's local time, "recording-%Y-%m-%d-%H-%M-%S" plus the
    format's extension ("(2)", "(3)" before the extension when the name is
    taken), in the format, bit depth and quality of the export settings. When
    the transport stops the file is completed and added to the pool; a file
    that stayed empty (0 bytes) is deleted instead.

    The audio thread (start, write, stop) pushes stereo frames into a
    32768-frame FIFO inside the object as soon as the transport starts, so
    the take keeps its first samples even though its file opens a moment
    later on the "AudioFileWriter" thread. A full FIFO drops frames.

    Constructed and destroyed on the message thread; the pool must outlive
    the writer. Destruction completes a file still being written and adds it
    to the pool.
*/
class AudioFileWriter : public AudioSink, public Broadcaster::Listener, public juce::Thread
{
public:
    /** The local time that names a new recording. */
    using Clock = std::function<juce::Time()>;

    static constexpr int fifoFrames = 32768;

    /** Nothing is owned; the log may be null; without a clock the system time is used.
        Registers with the pool; the thread starts when the pool arms recording. */
    AudioFileWriter(AudioPool& pool, AudioPoolAppSettings& settings, std::recursive_mutex& documentMutex,
                    logging::InstanceLog* log, Clock clock = {});
    ~AudioFileWriter() override;

    /** The rate of the next file opened. Message thread. */
    void setSampleRate(double rate);

    void start() override;
    void write(const juce::AudioBuffer<float>& block) override;
    void stop() override;

    void broadcasterChanged(Broadcaster& source) override;

private:
    void run() override;

    void openFile();
    bool writePending();
    void discardPending();
    /** Completes the current file; returns it unless it was empty (then it is deleted). */
    std::optional<juce::File> closeFile();
    void addFileToPool(const juce::File& file);
    void addPendingFiles();
    juce::AudioFormat* chooseFormat() const;

    AudioPool& pool;
    AudioPoolAppSettings& settings;
    std::recursive_mutex& documentMutex;
    logging::InstanceLog* log;
    Clock clock;

    juce::CriticalSection lock;
    double sampleRate = 44100.0;

    std::atomic<bool> recordingEnabled;
    std::atomic<bool> armed{false};
    std::atomic<int> startCount{0};
    std::atomic<int> stopCount{0};
    int openedTake = 0; // the recorder thread's, once started
    WakeSignal wake;

    std::unique_ptr<juce::File> currentFile;
    std::unique_ptr<juce::AudioFormatWriter> formatWriter;
    juce::Array<float> left, right;

    // Completed files the thread could not hand to the pool because it was
    // being stopped; the destructor adds them on the message thread.
    juce::Array<juce::File> pendingFiles;

    juce::AbstractFifo fifo{fifoFrames};
    std::array<float, 2 * fifoFrames> frames{};

    JUCE_DECLARE_NON_COPYABLE(AudioFileWriter)
};
} // namespace audio
