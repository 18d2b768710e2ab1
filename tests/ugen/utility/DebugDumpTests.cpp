#include "LibraryRig.h"

#include "ugen/engine/VoiceManager.h"
#include "ugen/utility/UGDbgDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using rig::Feed;
using rig::Rig;
namespace fs = std::filesystem;

std::vector<unsigned char> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t u32(const std::vector<unsigned char>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t u16(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::int16_t sampleAt(const std::vector<unsigned char>& b, std::size_t index)
{
    return static_cast<std::int16_t>(u16(b, 44 + 2 * index));
}

struct DebugDump : ::testing::Test
{
    DebugDump()
    {
        char pattern[] = "/tmp/tav-dbgdump-XXXXXX";
        folder = mkdtemp(pattern);
        UGDbgDump::setDumpFolder(folder.string());
    }

    ~DebugDump() override
    {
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

    for (auto c : {Case{0.5f, 1.0f, 16383}, Case{1.5f, 1.0f, -16386}, Case{-0.5f, 1.0f, -16383},
                   Case{0.25f, 2.0f, 16383}, Case{std::nanf(""), 1.0f, 0}})
    {
        EXPECT_EQ(UGDbgDump::convert(c.x, c.gain), c.expected) << c.x;
    }
}

TEST_F(DebugDump, marksTheFirstSampleOfEachSliceOrOfEachChunk)
{
    dump(0.0f, 1, 512, 512);
    auto slices = readFile(folder / "dbgdump7.wav");
    ASSERT_EQ(slices.size(), 44u + 1024u);
    EXPECT_EQ(sampleAt(slices, 0), 10000);
    EXPECT_EQ(sampleAt(slices, 1), -10000);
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

TEST(DebugDumpFolder, isTheTemporaryFolderUnlessOneWasChosen)
{
    UGDbgDump::setDumpFolder({});
    EXPECT_EQ(UGDbgDump::getDumpFolder(), fs::temp_directory_path().string());
}

} // namespace
