/*
 * Renders signals into a debug dump unit, or writes straight to its file writer, then reads the
 * resulting WAV file back as bytes and checks header and samples. Each fixture test works in its
 * own temporary folder, which is removed afterwards. A file may be read only once the engine is
 * destroyed or the writer finished, so the rigs live in inner scopes or inside the fixture's
 * helper.
 */
#include "LibraryRig.h"

#include "ugen/engine/VoiceManager.h"
#include "ugen/utility/UGDbgDump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>
#include <utility>

namespace
{
using rig::Feed;
using rig::Rig;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, which is why tests that index many bytes
// assert the size first.
std::vector<unsigned char> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t u32(const std::vector<unsigned char>& b, std::size_t at)
{
    // Lowest byte first: D0 07 00 00 reads as 2000. The top byte is widened to unsigned before the
    // shift, since a value of 128 or more would not fit a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t u16(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::int16_t sampleAt(const std::vector<unsigned char>& b, std::size_t index)
{
    // Skips the 44-byte header, then two bytes per sample: sample 999 sits at bytes 2042 and 2043.
    // The cast turns the upper half of the 16-bit range into negative values.
    return static_cast<std::int16_t>(u16(b, 44 + 2 * index));
}

struct DebugDump : ::testing::Test
{
    DebugDump()
    {
        // Must be a writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/tav-dbgdump-XXXXXX";
        folder = mkdtemp(pattern);
        UGDbgDump::setDumpFolder(folder.string());
    }

    ~DebugDump() override
    {
        // The folder setting is static and would outlive this fixture, so it is cleared for the
        // tests that follow.
        UGDbgDump::setDumpFolder({});
        fs::remove_all(folder);
    }

    /** Runs a dump of id 7 on a constant input, then destroys the engine so the file is finished. */
    void dump(float input, int mode, int samples, int slice = 512, float rate = 48000.0f,
              VoiceManager* voices = nullptr)
    {
        Rig r(rate);

        if (voices != nullptr)
            r.engine.setVoiceManager(voices);

        r.constant(1, input);
        auto* d = r.add<UGDbgDump>(UGDbgDump::typeId, 7);
        r.connect(1, 0, 7, 0);
        // Sent before the run so that the mode applies from the first sample.
        r.send(7, UgEvent::makeInt(UgEvent::dumpMode, mode));
        r.run(samples, slice);
        ASSERT_NE(d, nullptr);
    }

    fs::path folder;
};

TEST_F(DebugDump, writesA44ByteHeaderWithTheEngineRateIntoTheChosenFolder)
{
    dump(0.5f, 0, 1000, 512, 48000.0f);
    const auto bytes = readFile(folder / "dbgdump7.wav");

    ASSERT_EQ(bytes.size(), 44u + 2u * 1000u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes, so it is 36 header bytes plus the data.
    EXPECT_EQ(u32(bytes, 4), 36u + 2000u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(bytes, 16), 16u);
    EXPECT_EQ(u16(bytes, 20), 1);
    EXPECT_EQ(u16(bytes, 22), 1);
    EXPECT_EQ(u32(bytes, 24), 48000u);
    EXPECT_EQ(u32(bytes, 28), 96000u);
    EXPECT_EQ(u16(bytes, 32), 2);
    EXPECT_EQ(u16(bytes, 34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(u32(bytes, 40), 2000u);
    // 0.5 times 32767 is 16383.5, and the fraction is cut off.
    EXPECT_EQ(sampleAt(bytes, 0), 16383);
    EXPECT_EQ(sampleAt(bytes, 999), 16383);
    EXPECT_FALSE(fs::exists(fs::current_path() / "dbgdump7.wav"));
}

TEST_F(DebugDump, convertsByGainTruncatesAndKeepsTheLow16Bits)
{
    struct Case
    {
        float x, gain;
        std::int16_t expected;
    };

    // 1.5 scales to 49150, which does not fit 16 bits and wraps to 49150 - 65536 = -16386 instead
    // of being clipped. The negative case shows truncation towards zero.
    for (auto c : {Case{0.5f, 1.0f, 16383}, Case{1.5f, 1.0f, -16386}, Case{-0.5f, 1.0f, -16383},
                   Case{0.25f, 2.0f, 16383}, Case{std::nanf(""), 1.0f, 0}})
    {
        EXPECT_EQ(UGDbgDump::convert(c.x, c.gain), c.expected) << c.x;
    }
}

TEST_F(DebugDump, aSignalIsWrittenSampleBySampleAsConvertGivesIt)
{
    // Groups of 16 within 32 bits, groups holding larger, infinite or NaN values, and a remainder.
    std::vector<float> signal;
    for (int i = 0; i < 37; ++i)
        signal.push_back(std::sin(0.3f * static_cast<float>(i)) * (i < 16 ? 1.5f : 40000.0f));
    // Samples 20, 25 and 30 fall in the second group of 16; sample 36 falls in the remainder of
    // five.
    signal[20] = 1.0e15f;
    signal[25] = -std::numeric_limits<float>::infinity();
    signal[30] = std::nanf("");
    signal[36] = 70000.0f;

    // Slices of 7 never contain a full group of 16, so both lengths together compare the grouped
    // and the single-sample conversion.
    for (int slice : {512, 7})
    {
        // With the earlier file still there, the dump would go to a new name and the old bytes
        // would be read again.
        fs::remove(folder / "dbgdump7.wav");
        {
            Rig r;
            r.feed(1, Feed::Kind::block, signal);
            r.add<UGDbgDump>(UGDbgDump::typeId, 7);
            r.connect(1, 0, 7, 0);
            r.send(7, UgEvent::makeFloat(UgEvent::setConstant, 3.0f));
            r.run(static_cast<int>(signal.size()), slice);
        }
        const auto bytes = readFile(folder / "dbgdump7.wav");
        ASSERT_EQ(bytes.size(), 44u + 2u * signal.size());

        for (std::size_t i = 0; i < signal.size(); ++i)
            EXPECT_EQ(sampleAt(bytes, i), UGDbgDump::convert(signal[i], 3.0f))
                << i << ", slices of " << slice;
    }
}

TEST_F(DebugDump, samplesWrittenStraightIntoTheRingContinueAtItsStartWhereItEnds)
{
    // Seven is odd, so the 16-bit values repeat only after 65536 samples and a misplaced block
    // shows up.
    auto valueOf = [](int i) { return static_cast<std::int16_t>(i * 7); };
    // Leaves 72 samples before the end of the ring, so the 200 that follow must split into 72 and
    // 128.
    const int early = DumpFileWriter::ringSamples - 72, late = 200;
    DumpFileWriter writer(folder.string(), "ring");

    writer.write(early,
                 [&](std::int16_t* to, int first, int length)
                 {
                     for (int i = 0; i < length; ++i)
                         to[i] = valueOf(first + i);
                 });
    ASSERT_EQ(writer.getDroppedSamples(), 0);

    // The rest fits once the writer thread has drained the ring; a write that finds no room is dropped
    // whole and tried again.
    std::vector<std::pair<int, int>> pieces;
    for (int attempt = 0; attempt < 500; ++attempt)
    {
        const auto before = writer.getDroppedSamples();
        // Forgets the pieces of a dropped attempt, so that only the accepted write is compared
        // below.
        pieces.clear();
        writer.write(late,
                     [&](std::int16_t* to, int first, int length)
                     {
                         pieces.emplace_back(first, length);
                         for (int i = 0; i < length; ++i)
                             to[i] = valueOf(early + first + i);
                     });

        // An unchanged drop count means the write was accepted; otherwise the loop waits, for
        // about five seconds in all.
        if (writer.getDroppedSamples() == before)
            break;

        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    writer.finish();
    EXPECT_EQ(pieces, (std::vector<std::pair<int, int>>{{0, 72}, {72, late - 72}}));

    const auto bytes = readFile(writer.getPath());
    ASSERT_EQ(bytes.size(), 44u + 2u * static_cast<std::size_t>(early + late));

    for (int i = 0; i < early + late; ++i)
        ASSERT_EQ(sampleAt(bytes, static_cast<std::size_t>(i)), valueOf(i)) << i;
}

TEST_F(DebugDump, marksTheFirstSampleOfEachSliceOrOfEachChunk)
{
    dump(0.0f, 1, 512, 512);
    auto slices = readFile(folder / "dbgdump7.wav");
    ASSERT_EQ(slices.size(), 44u + 1024u);
    EXPECT_EQ(sampleAt(slices, 0), 10000);
    EXPECT_EQ(sampleAt(slices, 1), -10000);
    // Sample 256 starts the second chunk but not a new slice, so it separates mode 1 from mode 2.
    EXPECT_EQ(sampleAt(slices, 256), -10000);

    fs::remove(folder / "dbgdump7.wav");
    dump(0.0f, 2, 512, 512);
    auto chunks = readFile(folder / "dbgdump7.wav");
    EXPECT_EQ(sampleAt(chunks, 0), 10000);
    EXPECT_EQ(sampleAt(chunks, 255), -10000);
    EXPECT_EQ(sampleAt(chunks, 256), 10000);
}

TEST_F(DebugDump, writesTheShareOfVoicesInUse)
{
    // The overrides are stubs; the test needs only the base class's record of its 8 voices. Two
    // are marked, and releasing voices count as in use: 0.25 times 32767 truncates to 8191.
    struct Voices : VoiceManager
    {
        Voices() : VoiceManager(8) {}
        int allocate(int, int, int, Allocation*) override { return 0; }
        int findVoices(int, int*) override { return 0; }
    } voices;

    voices.markReleasing(1);
    voices.markReleasing(4);
    dump(0.0f, 3, 16, 512, 48000.0f, &voices);
    const auto bytes = readFile(folder / "dbgdump7.wav");

    EXPECT_EQ(sampleAt(bytes, 0), 8191);
    EXPECT_EQ(sampleAt(bytes, 15), 8191);
}

TEST_F(DebugDump, neverOverwritesAnExistingFile)
{
    {
        std::ofstream existing(folder / "dbgdump7.wav");
        existing << "keep";
    }

    dump(0.5f, 0, 10);

    EXPECT_EQ(readFile(folder / "dbgdump7.wav").size(), 4u);
    EXPECT_EQ(readFile(folder / "dbgdump7-1.wav").size(), 44u + 20u);
}

// Does without the fixture, whose constructor would choose a folder.
TEST(DebugDumpFolder, isTheTemporaryFolderUnlessOneWasChosen)
{
    UGDbgDump::setDumpFolder({});
    EXPECT_EQ(UGDbgDump::getDumpFolder(), fs::temp_directory_path().string());
}

} // namespace
