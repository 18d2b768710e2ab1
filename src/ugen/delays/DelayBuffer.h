#pragma once

#include "ugen/delays/CubicReader.h"

#include <cmath>

/**
    The ring buffer of the delay unit generators: sized from a maximum delay in
    milliseconds and a sample rate, zeroed when made, read back at fractional
    delays with the wrapped cubic interpolator.

    resize() and allocate() allocate and belong outside rendering; the rest
    runs on the audio thread and allocates nothing. A ring shorter than two
    samples is not kept (the interpolator needs two), so hasBuffer() is the
    test every render makes before touching the ring.
*/
class DelayBuffer
{
public:
    DelayBuffer() = default;
    ~DelayBuffer();

    DelayBuffer(const DelayBuffer&) = delete;
    DelayBuffer& operator=(const DelayBuffer&) = delete;

    /** Reallocates when the length for (maxDelayMs, rate) differs from the held one. */
    void resize(float maxDelayMs, float rate);
    /** Always reallocates; false (and no buffer) when the memory cannot be had. */
    bool allocate(float maxDelayMs, float rate);

    /** Zeroes the ring unless it is known to be clear, and restarts it at 0. */
    void reset() noexcept;

    bool hasBuffer() const noexcept { return buffer != nullptr; }
    float* getBuffer() const noexcept { return buffer; }
    float getBufferLength() const noexcept { return static_cast<float>(length); }
    float getWritePosition() const noexcept { return static_cast<float>(writePosition); }
    float getBlockStartPosition() const noexcept { return static_cast<float>(blockStartPosition); }

    bool isClear() const noexcept { return clear; }
    void markUsed() noexcept { clear = false; }

    /** Start of a chunk: the reader follows the ring and the chunk's start is noted. */
    void beginChunk() noexcept
    {
        reader.init(length, buffer, nullptr);
        blockStartPosition = writePosition;
    }

    /**
        The ring's moving parts copied into locals for a block loop: kept in the members, the write
        position and the buffer would be loaded again after every store to an output. store() hands
        the position back.
    */
    struct Cursor
    {
        const CubicReader* reader;
        float* buffer;
        int length;
        int position;

        void write(float x) noexcept { buffer[position] = x; }

        /** The sample `delay` samples before the write position (negative delays wrap too). */
        float read(float delay) const noexcept
        {
            double r = static_cast<double>(position) - static_cast<double>(delay);

            if (!(r >= 0.0 && r < static_cast<double>(length)))
            {
                r -= static_cast<double>(length) * std::floor(r / static_cast<double>(length));

                // A NaN delay reads the write position; rounding may land exactly on the length.
                if (!(r >= 0.0 && r < static_cast<double>(length)))
                    r = r == r ? 0.0 : static_cast<double>(position);
            }

            const float x = static_cast<float>(r);
            const int i = static_cast<int>(x);

            // Away from the ends the four taps need no wrapping; the ends go the general way.
            if (i >= 1 && i < length - 2)
                return cubicHermite(buffer[i - 1], buffer[i], buffer[i + 1], buffer[i + 2],
                                    x - static_cast<float>(i));

            return interpolateCubicWrap(*reader, x);
        }

        void advance() noexcept
        {
            if (++position >= length)
                position -= length;
        }
    };

    Cursor cursor() const noexcept { return {&reader, buffer, length, writePosition}; }
    void store(const Cursor& c) noexcept { writePosition = c.position; }

    void write(float x) noexcept { buffer[writePosition] = x; }

    /** The sample `delay` samples before the write position (negative delays wrap too). */
    float read(float delay) const noexcept { return cursor().read(delay); }

    void advance() noexcept
    {
        if (++writePosition >= length)
            writePosition -= length;
    }

private:
    void release() noexcept;

    CubicReader reader;
    int writePosition = 0;
    int blockStartPosition = 0;
    bool clear = false;
    float* buffer = nullptr;
    int length = 0;
};
