/*
 * Records short takes with AudioFileWriter into a temporary folder and checks them by reading the
 * files back. A take runs from start() through write() to stop(), while the pool's recording flag
 * decides whether blocks reach a file. The writer works on a thread of its own, so the tests run
 * the message loop until a file shows up instead of looking at once. Destroying the writer is the
 * other way to end a take, and it waits for the file to be finished.
 */
#include "PoolTestSupport.h"
#include "timing/pools/AudioFileWriter.h"
#include "timing/pools/AudioFormatManagerSingleton.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/AudioPoolAppSettings.h"

#include <gtest/gtest.h>

using namespace audio;

namespace
{
// A fixed clock makes the file names predictable. JUCE counts months from 0, so month 0 and day 1
// appear as 01-01 in the name, and local time keeps the result the same in any time zone.
juce::Time tenOClock()
{
    return juce::Time(2021, 0, 1, 10, 0, 0, 0, true); // 1 January 2021, 10:00:00 local time
}

/** A pool, settings and recorder over a temporary folder, with a transport the test drives. */
class RecorderRig
{
public:
    // Format and folder are in place before the writer is built, and recording is armed through
    // the flag, so no question about a folder comes up.
    explicit RecorderRig(const juce::String& format = "WAV file")
    {
        settings.setFormatName(format);
        pool.setFolder(folder.get().getFullPathName());
        writer = std::make_unique<AudioFileWriter>(pool, settings, documentMutex, nullptr,
                                                   [] { return tenOClock(); });
        pool.setRecordingFlag(true);
    }

    /** Plays `blocks` blocks of 512 frames, counting up, then stops and waits for the file to be listed. */
    bool play(int blocks, int expectedFiles)
    {
        writer->start();

        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> block(2, 512);

            for (int i = 0; i < 512; ++i)
            {
                // The ramp runs on across blocks and starts over after 1000 frames: in block 1,
                // frame 488 is number 1000 and gives 0 again. Values stay below 1 so that integer
                // formats do not clip them, and the negated right channel shows up swapped
                // channels.
                block.setSample(0, i, 0.001f * static_cast<float>((b * 512 + i) % 1000));
                block.setSample(1, i, -0.001f * static_cast<float>((b * 512 + i) % 1000));
            }

            writer->write(block);
        }

        writer->stop();
        // The number is the pool's total, so a second take passes 2. With 0 an empty pool meets
        // the condition from the start, so those callers have to wait in some other way.
        return loop.runUntil([&] { return pool.getNumFiles() == expectedFiles; });
    }

    juce::StringArray fileNames() const
    {
        juce::StringArray names;

        for (int i = 0; i < pool.getNumFiles(); ++i)
            names.add(juce::File(pool.getFile(i)->getPath()).getFileName());

        return names;
    }

    pooltest::MessageLoop loop;
    pooltest::TempFolder folder;
    AudioPoolAppSettings settings{nullptr};
    AudioPool pool;
    std::recursive_mutex documentMutex;
    // Declared last and so destroyed first, while the pool, settings and mutex it was given are
    // still alive.
    std::unique_ptr<AudioFileWriter> writer;
};

// The caller owns the reader. It is null if no registered format can read the file, so a failed
// recording shows up here.
std::unique_ptr<juce::AudioFormatReader> readerFor(const juce::String& path)
{
    return std::unique_ptr<juce::AudioFormatReader>(
        AudioFormatManagerSingleton::getInstance().getManager().createReaderFor(juce::File(path)));
}
} // namespace

TEST(AudioRecorder, ATakeIsWrittenUnderTheClocksTimeAndListedInThePool)
{
    RecorderRig rig;
    ASSERT_TRUE(rig.play(8, 1));

    EXPECT_EQ(rig.fileNames().joinIntoString(" | "), "recording-2021-01-01-10-00-00.wav");
    EXPECT_EQ(juce::File(rig.pool.getFile(0)->getPath()).getParentDirectory(), rig.folder.get());
    EXPECT_FALSE(rig.pool.getAutoPath());

    auto reader = readerFor(rig.pool.getFile(0)->getPath());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->numChannels, 2u);
    // No rate has been set on the writer, so this is the one it starts with.
    EXPECT_EQ(reader->sampleRate, 44100.0);
    EXPECT_EQ(reader->bitsPerSample, 32u);
    EXPECT_EQ(reader->lengthInSamples, 8 * 512); // the first block is kept as well
}

TEST(AudioRecorder, TheFirstSamplesOfATakeAreKept)
{
    RecorderRig rig;
    ASSERT_TRUE(rig.play(1, 1));

    auto reader = readerFor(rig.pool.getFile(0)->getPath());
    ASSERT_NE(reader, nullptr);
    juce::AudioBuffer<float> read(2, 512);
    ASSERT_TRUE(reader->read(&read, 0, 512, 0, true, true));

    EXPECT_EQ(reader->lengthInSamples, 512);
    EXPECT_FLOAT_EQ(read.getSample(0, 0), 0.0f);
    // Frame 0 is zero and would look the same in silence; 0.001 in frame 1 shows that nothing was
    // cut off or put in front.
    EXPECT_FLOAT_EQ(read.getSample(0, 1), 0.001f);
    // The last frame of the right channel: 511 times -0.001.
    EXPECT_FLOAT_EQ(read.getSample(1, 511), -0.511f);
}

TEST(AudioRecorder, ASecondTakeInTheSameSecondGetsANumberInBrackets)
{
    RecorderRig rig;
    ASSERT_TRUE(rig.play(2, 1));
    // The clock stands still, so both takes ask for the same name. Numbering starts at 2 and goes
    // in front of the extension.
    ASSERT_TRUE(rig.play(2, 2));

    EXPECT_EQ(rig.fileNames().joinIntoString(" | "),
              "recording-2021-01-01-10-00-00.wav | recording-2021-01-01-10-00-00(2).wav");
}

TEST(AudioRecorder, EachFittedFormatRecordsWithItsExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"AIFF file", ".aiff"}, {"FLAC file", ".flac"}, {"Ogg-Vorbis file", ".ogg"}};

    for (auto& [format, extension] : cases)
    {
        SCOPED_TRACE(format);
        RecorderRig rig(format);
        ASSERT_TRUE(rig.play(16, 1));

        EXPECT_EQ(rig.fileNames()[0], juce::String("recording-2021-01-01-10-00-00") + extension);
        auto reader = readerFor(rig.pool.getFile(0)->getPath());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->numChannels, 2u);
        // All 8192 frames must be there, even in a lossy format such as Ogg Vorbis, whose sample
        // values could not be compared exactly.
        EXPECT_EQ(reader->lengthInSamples, 16 * 512);
    }
}

TEST(AudioRecorder, AnEmptyTakeIsDeletedAndNotListed)
{
    // FLAC cannot encode at this rate: the file gets no writer and stays at 0 bytes.
    RecorderRig rig("FLAC file");
    rig.writer->setSampleRate(2000000.0);
    // The result is ignored: a pool without files already meets the expected 0, so it says nothing
    // about the take.
    rig.play(4, 0);
    // The take is opened and closed on the writer's thread; closing the writer
    // waits for it, so the folder is looked at only once the take is over.
    rig.writer.reset();
    // A condition that is never true runs the loop up to its limit, so that anything the writer
    // left behind can still arrive before the counts are checked.
    rig.loop.runUntil([] { return false; }, 50);

    EXPECT_EQ(rig.pool.getNumFiles(), 0);
    EXPECT_EQ(rig.folder.get().getNumberOfChildFiles(juce::File::findFiles), 0);
}

TEST(AudioRecorder, NothingIsRecordedWhileRecordingIsOff)
{
    RecorderRig rig;
    rig.pool.setRecordingFlag(false);
    rig.play(4, 0);
    // Nothing announces that no file will come, so the loop runs for its full limit to give a
    // wrong one time to appear.
    rig.loop.runUntil([] { return false; }, 200);

    EXPECT_EQ(rig.pool.getNumFiles(), 0);
    EXPECT_EQ(rig.folder.get().getNumberOfChildFiles(juce::File::findFiles), 0);
}

TEST(AudioRecorder, AFileStillOpenAtShutdownIsCompletedAndStaysInThePool)
{
    RecorderRig rig;
    rig.writer->start();
    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    rig.writer->write(block);
    const auto file = rig.folder / "recording-2021-01-01-10-00-00.wav";
    // Waiting for the file makes sure the take is really open before the writer goes away.
    // Otherwise the shutdown could come before there is anything to complete.
    ASSERT_TRUE(rig.loop.runUntil([&] { return file.existsAsFile(); }));

    // There was no stop(), so the destructor alone has to write out the block and close the file.
    // The loop does not run again before the checks.
    rig.writer.reset();

    ASSERT_EQ(rig.pool.getNumFiles(), 1);
    EXPECT_EQ(rig.pool.getFile(0)->getPath(), file.getFullPathName());
    auto reader = readerFor(file.getFullPathName());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 512);
}

TEST(AudioRecorder, ASampleRateChangeAppliesToTheNextFileOnly)
{
    RecorderRig rig;
    ASSERT_TRUE(rig.play(2, 1));
    rig.writer->setSampleRate(48000.0);
    ASSERT_TRUE(rig.play(2, 2));

    // Files are listed in the order they were recorded, so index 0 is the take made before the
    // change of rate.
    EXPECT_EQ(readerFor(rig.pool.getFile(0)->getPath())->sampleRate, 44100.0);
    EXPECT_EQ(readerFor(rig.pool.getFile(1)->getPath())->sampleRate, 48000.0);
}

TEST(AudioRecorder, RecordingEnabledWhileThePlayingTransportRunsOpensAFileFromThenOn)
{
    RecorderRig rig;
    rig.pool.setRecordingFlag(false);
    rig.writer->start();
    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    rig.writer->write(block); // not recorded: recording is off

    rig.pool.setRecordingFlag(true);
    const auto file = rig.folder / "recording-2021-01-01-10-00-00.wav";
    // The transport is not restarted: the flag alone must open the file. The blocks that should
    // count are written only after it exists.
    ASSERT_TRUE(rig.loop.runUntil([&] { return file.existsAsFile(); }));
    rig.writer->write(block);
    rig.writer->write(block);
    rig.writer->stop();

    ASSERT_TRUE(rig.loop.runUntil([&] { return rig.pool.getNumFiles() == 1; }));
    // Two blocks of 512 frames; with the block played before arming it would be 1536.
    EXPECT_EQ(readerFor(file.getFullPathName())->lengthInSamples, 1024);
}
