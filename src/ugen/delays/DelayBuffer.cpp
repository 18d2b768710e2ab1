/*
 * Owns the memory of a delay ring and keeps its length, reader and clear flag in step. resize()
 * goes through allocate() only when the length changes.
 */
#include "ugen/delays/DelayBuffer.h"

#include "foundation/memory/SampleBuffers.h"

#include <cstring>

namespace
{
int lengthFor(float maxDelayMs, float rate) noexcept
{
    const float samples = maxDelayMs * rate / 1000.0f;

    // A bound far above any useful delay that keeps the byte count within an int.
    constexpr float limit = 1 << 28;
    // 500 ms at 48000 Hz gives 24000 samples; a negative or NaN product gives 0.
    return samples > 0.0f ? static_cast<int>(samples < limit ? samples : limit) : 0;
}
} // namespace

DelayBuffer::~DelayBuffer()
{
    release();
}

void DelayBuffer::release() noexcept
{
    audio::freeAligned(buffer);
    buffer = nullptr;
    length = 0;
    reader.clear();
}

void DelayBuffer::resize(float maxDelayMs, float rate)
{
    // Written as a negation so that a NaN is refused too; the held ring stays as it is.
    if (!(maxDelayMs > 0.0f))
        return;

    if (lengthFor(maxDelayMs, rate) == length && buffer != nullptr)
        return;

    allocate(maxDelayMs, rate);
}

bool DelayBuffer::allocate(float maxDelayMs, float rate)
{
    // The old ring goes first, so a failure below leaves no buffer and a length of 0.
    release();
    writePosition = blockStartPosition = 0;
    const int newLength = lengthFor(maxDelayMs, rate);

    if (newLength < 2)
        return false;

    buffer = audio::allocateAligned(newLength * static_cast<int>(sizeof(float)));

    if (buffer == nullptr)
        return false;

    length = newLength;
    std::memset(buffer, 0, sizeof(float) * static_cast<std::size_t>(length));
    clear = true;
    reader.init(length, buffer, nullptr);
    return true;
}

void DelayBuffer::reset() noexcept
{
    // A ring nobody has marked as used is still all zeros, which saves the memset.
    if (buffer != nullptr && !clear)
        std::memset(buffer, 0, sizeof(float) * static_cast<std::size_t>(length));

    clear = true;
    writePosition = blockStartPosition = 0;
}
