#include "timing/pools/AudioFileWriter.h"

#include "foundation/logging/InstanceLog.h"
#include "timing/pools/AudioFormatManagerSingleton.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/AudioPoolAppSettings.h"

namespace audio
{
AudioFileWriter::AudioFileWriter(AudioPool& poolToFill, AudioPoolAppSettings& settingsToRead,
                                 std::recursive_mutex& mutex, logging::InstanceLog* instanceLog, Clock clockToUse)
    : juce::Thread("AudioFileWriter"), pool(poolToFill), settings(settingsToRead), documentMutex(mutex),
      log(instanceLog),
      clock(clockToUse ? std::move(clockToUse) : Clock([] { return juce::Time::getCurrentTime(); })),
      recordingEnabled(poolToFill.isRecording())
{
    pool.addListener(this);
}

AudioFileWriter::~AudioFileWriter()
{
    pool.removeListener(this);
    signalThreadShouldExit();
    wake.signal();
    stopThread(-1);

    if (currentFile != nullptr)
    {
        writePending();

        if (auto completed = closeFile())
            pendingFiles.add(*completed);
    }

    addPendingFiles();
}

void AudioFileWriter::setSampleRate(double rate)
{
    const juce::ScopedLock sl(lock);
    sampleRate = rate;
}

void AudioFileWriter::start()
{
    // Counted before it is armed (release): the thread, reading the flag first, then counts this take
    // whenever it sees it armed. Armed first, it could count only the takes before, open a file for
    // this one as if it were the last and close it at once, splitting the take in two.
    if (!armed.load(std::memory_order_relaxed))
    {
        startCount.fetch_add(1, std::memory_order_release);
        armed.store(true, std::memory_order_release);
    }

    wake.signal();
}

void AudioFileWriter::stop()
{
    // Disarmed before it is counted: a thread that sees the stop counted and closes the file must not
    // find the take still armed and open another for it.
    if (armed.exchange(false, std::memory_order_acq_rel))
        stopCount.fetch_add(1, std::memory_order_acq_rel);

    wake.signal();
}

void AudioFileWriter::write(const juce::AudioBuffer<float>& block)
{
    if (!armed.load(std::memory_order_acquire) || !recordingEnabled.load(std::memory_order_relaxed) ||
        block.getNumChannels() < 2)
        return;

    const auto* l = block.getReadPointer(0);
    const auto* r = block.getReadPointer(1);

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const juce::AbstractFifo::ScopedWrite slot(fifo, 1);

        if (slot.blockSize1 == 0)
            break;

        frames[static_cast<size_t>(2 * slot.startIndex1)] = l[i];
        frames[static_cast<size_t>(2 * slot.startIndex1 + 1)] = r[i];
    }

    wake.signal();
}

void AudioFileWriter::broadcasterChanged(Broadcaster&)
{
    const auto enabled = pool.isRecording();
    recordingEnabled.store(enabled);

    if (enabled && !isThreadRunning())
    {
        openedTake = startCount.load(); // takes that ended before recording was enabled are not recorded
        startThread();
    }
}

void AudioFileWriter::run()
{
    // Takes are counted, not only flagged, so that one started and stopped
    // between two passes still gets its file.
    while (!threadShouldExit())
    {
        const auto enabled = recordingEnabled.load();
        const auto isArmed = armed.load(std::memory_order_acquire); // before the count: see start()
        const auto starts = startCount.load(std::memory_order_acquire);

        if (currentFile == nullptr)
        {
            if (enabled && (starts != openedTake || isArmed))
            {
                openedTake = starts;
                openFile();
            }
            else if (!enabled)
            {
                openedTake = starts;
            }
        }

        auto wrote = false;

        if (formatWriter != nullptr)
            wrote = writePending();
        else
            discardPending();

        if (currentFile != nullptr && stopCount.load(std::memory_order_acquire) >= openedTake)
        {
            // Frames pushed just before the stop are still due to this file.
            writePending();

            if (auto completed = closeFile())
                addFileToPool(*completed);
        }

        wake.waitFor(wrote ? 1 : 50);
    }
}

juce::AudioFormat* AudioFileWriter::chooseFormat() const
{
    auto& manager = AudioFormatManagerSingleton::getInstance().getManager();

    if (auto* named = AudioPoolAppSettings::findFormat(settings.getFormatName()))
        return named;

    return manager.getDefaultFormat();
}

void AudioFileWriter::openFile()
{
    currentFile.reset();

    double rate;
    {
        const juce::ScopedLock sl(lock);
        rate = sampleRate;
    }

    const auto folderPath = pool.getFolder();

    if (!juce::File::isAbsolutePath(folderPath))
        return;

    const juce::File folder(folderPath);

    if (!folder.exists())
        folder.createDirectory();

    if (!folder.isDirectory() || !folder.hasWriteAccess())
        return;

    auto* format = chooseFormat();

    if (format == nullptr)
        return;

    // The settings may name a depth or quality that this format (the default,
    // when the named one is unknown) cannot write; never open a file that
    // cannot receive samples for that reason.
    auto bitDepth = settings.getBitDepth();
    const auto depths = format->getPossibleBitDepths();

    if (!depths.contains(bitDepth) && !depths.isEmpty())
    {
        bitDepth = depths.getFirst();

        for (auto preferred : {32, 16, 24})
            if (depths.contains(preferred))
            {
                bitDepth = preferred;
                break;
            }
    }

    auto quality = settings.getQuality().value_or(0);

    if (!juce::isPositiveAndBelow(quality, juce::jmax(1, format->getQualityOptions().size())))
        quality = 0;

    const auto name = clock().formatted("recording-%Y-%m-%d-%H-%M-%S");
    const auto extension = format->getFileExtensions()[0];
    currentFile = std::make_unique<juce::File>(folder.getNonexistentChildFile(name, extension, true));

    auto stream = std::make_unique<juce::FileOutputStream>(*currentFile, 16384);

    if (stream->openedOk())
    {
        formatWriter.reset(format->createWriterFor(stream.get(), rate, 2, bitDepth, {}, quality));

        if (formatWriter != nullptr)
            stream.release(); // the format writer owns it now
    }

    pool.setAutoPath(false);
}

bool AudioFileWriter::writePending()
{
    left.clearQuick();
    right.clearQuick();

    while (fifo.getNumReady() > 0)
    {
        const juce::AbstractFifo::ScopedRead slot(fifo, 1);
        left.add(frames[static_cast<size_t>(2 * slot.startIndex1)]);
        right.add(frames[static_cast<size_t>(2 * slot.startIndex1 + 1)]);
    }

    if (left.isEmpty() || formatWriter == nullptr)
        return false;

    const float* channels[] = {left.getRawDataPointer(), right.getRawDataPointer()};
    formatWriter->writeFromFloatArrays(channels, 2, left.size());
    return true;
}

void AudioFileWriter::discardPending()
{
    const auto ready = fifo.getNumReady();

    if (ready > 0)
        fifo.finishedRead(ready);
}

std::optional<juce::File> AudioFileWriter::closeFile()
{
    if (formatWriter != nullptr)
    {
        formatWriter->flush();
        formatWriter.reset();
    }

    if (currentFile == nullptr)
        return std::nullopt;

    std::optional<juce::File> completed;
    const auto file = *currentFile;
    currentFile.reset();

    if (!file.existsAsFile())
        return completed;

    if (file.getSize() == 0)
        file.deleteFile();
    else
        completed = file;

    return completed;
}

void AudioFileWriter::addFileToPool(const juce::File& file)
{
    if (log != nullptr)
        log->log("Adding audio file " + file.getFullPathName() + " to audio pool");

    const juce::MessageManagerLock mml(this);

    if (!mml.lockWasGained())
    {
        pendingFiles.add(file);
        return;
    }

    const std::lock_guard<std::recursive_mutex> documentLock(documentMutex);
    pool.addFile(std::make_unique<AudioFile>(pool, file.getFullPathName()));
}

void AudioFileWriter::addPendingFiles()
{
    for (auto& file : pendingFiles)
    {
        const std::lock_guard<std::recursive_mutex> documentLock(documentMutex);
        pool.addFile(std::make_unique<AudioFile>(pool, file.getFullPathName()));
    }

    pendingFiles.clear();
}
} // namespace audio
