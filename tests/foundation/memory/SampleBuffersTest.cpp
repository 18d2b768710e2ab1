/*
 * Checks the aligned sample buffers and the block copy and fill that work on them. Copy takes its
 * count in bytes and fill takes it in samples, so each test works out its expected limit in that
 * unit. Destinations are marked beforehand and compared element by element, which shows both
 * missing writes and writes past the end.
 */
#include "foundation/memory/SampleBuffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

TEST(SampleBuffers, allocatedBuffersAreSixteenByteAligned)
{
    // Zero bytes still gives a real buffer, unlike the negative size below, which gives null.
    for (int bytes : {0, 4, 100, 4096, 1 << 20})
    {
        auto* buffer = audio::allocateAligned(bytes);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % 16, 0u);
        // Writes to every requested byte, so a buffer that is too short has a chance to show
        // itself.
        if (bytes > 0)
            std::memset(buffer, 0, static_cast<std::size_t>(bytes));
        audio::freeAligned(buffer);
    }

    EXPECT_EQ(audio::allocateAligned(-4), nullptr);
    audio::freeAligned(nullptr);
}

// Copies into a buffer of marked bytes and checks that exactly the count changed.
TEST(SampleBuffers, copyBlockCopiesExactlyTheGivenNumberOfBytes)
{
    constexpr int capacity = 512;
    std::vector<unsigned char> source(capacity);
    // The values step by 7 and repeat only after 256 bytes, so bytes copied from a nearby wrong
    // position would not match.
    for (int i = 0; i < capacity; ++i)
        source[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i * 7 + 1);

    // The counts lie on and around multiples of 4, 16 and 64, where a copy that works in larger
    // steps has to finish a remainder. Some are not whole floats, so single bytes must be copied
    // too.
    for (int bytes : {0, 1, 3, 4, 7, 15, 16, 17, 63, 64, 65, 80, 84, 100, 332, 333, 500})
    {
        std::vector<unsigned char> destination(capacity, 0);
        audio::copyBlock(reinterpret_cast<float*>(destination.data()),
                         reinterpret_cast<const float*>(source.data()), bytes);

        for (int i = 0; i < capacity; ++i)
            ASSERT_EQ(destination[static_cast<std::size_t>(i)],
                      i < bytes ? source[static_cast<std::size_t>(i)] : 0)
                << bytes << " bytes, byte " << i;
    }
}

TEST(SampleBuffers, copyBlockOf332BytesCopiesEightyThreeSamples)
{
    std::vector<float> source(100), destination(100, -1.0f);
    for (int i = 0; i < 100; ++i)
        source[static_cast<std::size_t>(i)] = static_cast<float>(i);

    // 83 * 4 = 332 bytes end exactly after index 82, so index 83 must keep its marker.
    audio::copyBlock(destination.data(), source.data(), 83 * 4);
    EXPECT_EQ(destination[82], 82.0f);
    EXPECT_EQ(destination[83], -1.0f);

    // A negative count must copy nothing; read as unsigned it would be enormous.
    audio::copyBlock(destination.data(), source.data(), -4);
    EXPECT_EQ(destination[83], -1.0f);
}

TEST(SampleBuffers, fillBlockSetsExactlyTheGivenNumberOfSamples)
{
    // Here the counts are samples, again around 16 and 64, with 0 writing nothing.
    for (int count : {0, 1, 15, 16, 17, 63, 64, 65, 83, 100, 200})
    {
        std::vector<float> buffer(256, -1.0f);
        audio::fillBlock(buffer.data(), 0.25f, count);

        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(buffer[static_cast<std::size_t>(i)], i < count ? 0.25f : -1.0f)
                << count << " samples, sample " << i;
    }
}

} // namespace
