#pragma once

#include "foundation/queues/FifoIndex.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

/**
    Writes 16-bit mono samples handed over by the audio thread into a WAV file,
    from a thread of its own: the audio thread only copies samples into a ring
    and never touches the file system.

    The file is created exclusively (an existing file is never overwritten: the
    name then gains a number) in the folder given at construction. finish(),
    called by the owner off the audio thread, drains the ring, writes the
    44-byte header with the sample rate last reported and closes the file.
*/
class DumpFileWriter
{
public:
    /** Starts the writer thread; nothing is created on disk until samples arrive. */
    DumpFileWriter(std::string folder, std::string baseName);
    ~DumpFileWriter();

    DumpFileWriter(const DumpFileWriter&) = delete;
    DumpFileWriter& operator=(const DumpFileWriter&) = delete;

    /** Audio thread. Queues the samples; those that find no room are dropped and counted. */
    void push(const std::int16_t* samples, int count) noexcept;

    /**
        Audio thread. Queues count samples that fill(destination, first, length) writes straight into the
        ring: samples first to first + length - 1 of the count, once, or twice where the ring wraps. When
        the ring has no room, fill is not called and the samples are dropped and counted.
    */
    template <typename Fill>
    void write(int count, Fill&& fill) noexcept
    {
        const auto start = index.reserve(count);

        if (start < 0)
        {
            dropped.fetch_add(count, std::memory_order_relaxed);
            return;
        }

        const int slot = index.slotOf(start);
        const int first = count < ringSamples - slot ? count : ringSamples - slot;
        fill(ring.get() + slot, 0, first);

        if (first < count)
            fill(ring.get(), first, count - first);

        index.commit(start, count);
    }

    /** Audio thread. The rate the header will carry. */
    void setSampleRate(float hz) noexcept { sampleRate.store(hz, std::memory_order_relaxed); }

    /** Any thread: true once the file could not be created. */
    bool hasFailed() const noexcept { return failed.load(std::memory_order_relaxed); }

    /** Owner, off the audio thread: writes what is left, the header, and closes. Idempotent. */
    void finish();

    /** The file written, empty until it was created. Valid after finish(). */
    const std::string& getPath() const noexcept { return path; }
    std::int64_t getDroppedSamples() const noexcept { return dropped.load(std::memory_order_relaxed); }

    static constexpr int ringSamples = 1 << 17;

    /** The 44-byte header of a 16-bit mono PCM file. */
    static void makeHeader(unsigned char* header, std::uint32_t sampleRate, std::uint32_t dataBytes) noexcept;

private:
    void run();
    bool drain();
    bool open();

    std::string folder, baseName, path;
    std::unique_ptr<std::int16_t[]> ring;
    FifoIndex index;
    std::atomic<float> sampleRate{0.0f};
    std::atomic<bool> failed{false};
    std::atomic<std::int64_t> dropped{0};
    std::FILE* file = nullptr;
    std::uint32_t written = 0;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};
