/*
 * Allocates 16-byte aligned sample memory and copies or fills it in shrinking block sizes. Sizes
 * are in bytes except in fillBlock, which counts samples.
 */
#include "foundation/memory/SampleBuffers.h"

#include <cstdlib>
#include <cstring>

namespace audio
{

float* allocateAligned(int bytes)
{
    // A negative count would turn into a huge size_t in the cast below.
    if (bytes < 0)
        return nullptr;

    void* memory = nullptr;
    if (posix_memalign(&memory, 16, static_cast<std::size_t>(bytes)) != 0)
        return nullptr;

    return static_cast<float*>(memory);
}

void freeAligned(void* pointer)
{
    std::free(pointer);
}

void copyBlock(float* destination, const float* source, int bytes)
{
    auto* to = reinterpret_cast<unsigned char*>(destination);
    auto* from = reinterpret_cast<const unsigned char*>(source);

    // Fixed-size copies let the compiler emit wide moves for each block.
    for (; bytes >= 64; bytes -= 64, to += 64, from += 64)
        std::memcpy(to, from, 64);

    // The remainder falls through to smaller steps: 103 bytes go as 64, 16, 16, 4 and then 3
    // single bytes.
    for (; bytes >= 16; bytes -= 16, to += 16, from += 16)
        std::memcpy(to, from, 16);

    for (; bytes >= 4; bytes -= 4, to += 4, from += 4)
        std::memcpy(to, from, 4);

    for (; bytes > 0; --bytes)
        *to++ = *from++;
}

void fillBlock(float* destination, float value, int count)
{
    for (; count >= 64; count -= 64, destination += 64)
        for (int i = 0; i < 64; ++i)
            destination[i] = value;

    // 100 samples are set as 64, 16, 16 and then 4 single ones.
    for (; count >= 16; count -= 16, destination += 16)
        for (int i = 0; i < 16; ++i)
            destination[i] = value;

    for (; count > 0; --count)
        *destination++ = value;
}

} // namespace audio
