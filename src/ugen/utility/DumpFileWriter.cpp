/*
 * Moves samples from a lock-free ring to a WAV file on disk. push() reserves a stretch of the
 * ring, copies into it and commits it; the writer thread wakes about every 20 ms and drains what
 * was committed, creating the file at the first samples. The header's sizes are known only at the
 * end, so zeros hold its place until finish() has joined the thread, drained the rest itself and
 * gone back to offset 0.
 */
#include "ugen/utility/DumpFileWriter.h"

#include "foundation/queues/RingCopy.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace
{
void put32(unsigned char* p, std::uint32_t v) noexcept
{
    // Lowest byte first whatever the host's byte order: 44100 (0xAC44) becomes 44 AC 00 00.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put16(unsigned char* p, std::uint16_t v) noexcept
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
} // namespace

void DumpFileWriter::makeHeader(unsigned char* h, std::uint32_t rate, std::uint32_t dataBytes) noexcept
{
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data: 1000
    // samples give 2000 and 2036.
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 1);
    put32(h + 24, rate);
    put32(h + 28, rate * 2);
    put16(h + 32, 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

// The thread starts in the initialiser list, so it must stay the last member declared: run() uses
// the ring, index and mutex at once.
DumpFileWriter::DumpFileWriter(std::string folderToUse, std::string name)
    : folder(std::move(folderToUse)), baseName(std::move(name)), ring(new std::int16_t[ringSamples]),
      index(ringSamples), thread([this] { run(); })
{
}

DumpFileWriter::~DumpFileWriter()
{
    finish();
}

void DumpFileWriter::push(const std::int16_t* samples, int count) noexcept
{
    const auto start = index.reserve(count);

    if (start < 0)
    {
        dropped.fetch_add(count, std::memory_order_relaxed);
        return;
    }

    // RingCopy is given bytes, so sizes and slots are doubled; the commit follows the copy so that
    // the reader never sees unfilled slots.
    ringcopy::write(reinterpret_cast<char*>(ring.get()), ringSamples * 2, index.slotOf(start) * 2, samples,
                    count * 2);
    index.commit(start, count);
}

bool DumpFileWriter::open()
{
    // Exclusive create: a name that is taken gets a number rather than being overwritten.
    for (int attempt = 0; attempt < 1000 && file == nullptr; ++attempt)
    {
        const auto name =
            attempt == 0 ? baseName + ".wav" : baseName + "-" + std::to_string(attempt) + ".wav";
        const auto candidate = folder + "/" + name;
        file = std::fopen(candidate.c_str(), "wbx");

        if (file != nullptr)
            path = candidate;
        else if (errno != EEXIST)
            break;
    }

    if (file == nullptr)
    {
        failed.store(true, std::memory_order_relaxed);
        return false;
    }

    // Room for the header, which is written for real when the file is finished.
    const unsigned char placeholder[44] = {};
    std::fwrite(placeholder, 1, sizeof(placeholder), file);
    return true;
}

bool DumpFileWriter::drain()
{
    const auto available = static_cast<int>(index.getNumAvailable());

    if (available == 0)
        return true;

    // After a failed open the ring is still emptied, without writing, so push() keeps finding
    // room.
    if (file == nullptr && !failed.load(std::memory_order_relaxed))
        open();

    std::int16_t chunk[4096];

    for (int left = available; left > 0;)
    {
        const int n = left < 4096 ? left : 4096;
        ringcopy::read(reinterpret_cast<const char*>(ring.get()), ringSamples * 2,
                       index.slotOf(index.getReadPosition()) * 2, chunk, n * 2);
        index.advanceRead(n);
        left -= n;

        if (file == nullptr)
            continue;

        unsigned char bytes[4096 * 2];

        for (int i = 0; i < n; ++i)
            put16(bytes + 2 * i, static_cast<std::uint16_t>(chunk[i]));

        std::fwrite(bytes, 2, static_cast<std::size_t>(n), file);
        written += static_cast<std::uint32_t>(n);
    }

    return true;
}

void DumpFileWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex);

    while (!stopping)
    {
        // Unlocked during disk work, so finish() can set stopping without waiting for it.
        lock.unlock();
        drain();
        lock.lock();
        wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping; });
    }
}

void DumpFileWriter::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);

        if (stopping && !thread.joinable())
            return;

        stopping = true;
    }

    wake.notify_all();

    if (thread.joinable())
        thread.join();

    // With the thread joined, this caller is the ring's only reader.
    drain();

    if (file == nullptr)
        return;

    const float rate = sampleRate.load(std::memory_order_relaxed);
    const auto headerRate = static_cast<std::uint32_t>(rate > 0.0f ? std::lround(rate) : 44100);
    unsigned char header[44];
    makeHeader(header, headerRate, written * 2);
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof(header), file);
    std::fclose(file);
    file = nullptr;
}
