/*
 * Exercises a bank of control levels that is written in sample time within an audio block. A test
 * prepares a buffer size, and beginBlock takes that buffer and starts the block. From there
 * setLevel fills a channel with its old level up to a position before switching to the new one,
 * and fillTo carries the current level further. The later tests check how a buffer passes from
 * prepare to beginBlock: when it is taken, that taking it neither allocates nor locks, and that it
 * holds up with two threads running.
 */
#include "hosting/mixer/nodes/CvOut.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{

using mixer::nodes::CvOut;

constexpr int blockSize = 512;

// The constructor just prepares. A test must still call beginBlock before it writes, because that
// is where the prepared buffer is taken.
struct PreparedCvOut
{
    PreparedCvOut() { cv.prepare(blockSize); }

    float sample(int channel, int index) const { return cv.getLevels().getSample(channel, index); }

    // True when every sample from begin up to end of the channel equals the value.
    bool holds(int channel, int begin, int end, float value) const
    {
        // The comparison is exact, which suits levels that are written unchanged. An empty range
        // counts as holding.
        for (int i = begin; i < end; ++i)
            if (sample(channel, i) != value)
                return false;
        return true;
    }

    CvOut cv;
};

TEST(CvOut, aWriteHoldsThePreviousLevelUpToItsPositionAndTheNewOneFromThere)
{
    PreparedCvOut p;
    p.cv.beginBlock();
    p.cv.setLevel(3, 1.0f, 100);
    p.cv.fillTo(3, blockSize);

    // The position itself belongs to the new level: samples 0 to 99 keep the starting level 0, and
    // 100 to 511 hold 1.
    EXPECT_TRUE(p.holds(3, 0, 100, 0.0f));
    EXPECT_TRUE(p.holds(3, 100, blockSize, 1.0f));
    EXPECT_TRUE(p.holds(4, 0, blockSize, 0.0f));
}

TEST(CvOut, anEarlierPositionAfterALaterOneReplacesTheLaterLevelUnheard)
{
    PreparedCvOut p;
    p.cv.beginBlock();
    p.cv.setLevel(0, 0.25f, 0);
    p.cv.setLevel(0, 0.5f, 300);
    // The write at 300 has already filled samples up to 299 with 0.25. This one goes back to 200,
    // so 200 to 299 are overwritten with 0.75 and 0.5 reaches no sample.
    p.cv.setLevel(0, 0.75f, 200);
    p.cv.fillTo(0, blockSize);

    EXPECT_TRUE(p.holds(0, 0, 200, 0.25f));
    EXPECT_TRUE(p.holds(0, 200, blockSize, 0.75f));
}

TEST(CvOut, levelsAreClampedToTheControlRangeAndValuesThatAreNotFiniteAreIgnored)
{
    struct Case
    {
        float written, level;
    };
    // Infinities are not clamped to the nearest limit: like NaN they leave the 0.5 written before,
    // whereas 1.5 becomes 1 and -3 becomes -1.
    for (const auto& c : {Case{1.5f, 1.0f}, Case{-3.0f, -1.0f}, Case{NAN, 0.5f}, Case{INFINITY, 0.5f},
                          Case{-INFINITY, 0.5f}, Case{-0.25f, -0.25f}})
    {
        PreparedCvOut p;
        p.cv.beginBlock();
        p.cv.setLevel(6, 0.5f, 0);
        p.cv.setLevel(6, c.written, 200);
        p.cv.fillTo(6, blockSize);

        EXPECT_EQ(p.cv.getLevel(6), c.level) << c.written;
        EXPECT_TRUE(p.holds(6, 0, 200, 0.5f)) << c.written;
        EXPECT_TRUE(p.holds(6, 200, blockSize, c.level)) << c.written;
    }
}

TEST(CvOut, positionsAreClampedToTheBlock)
{
    struct Case
    {
        int position;
        int filledAfter;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {blockSize, blockSize}, {blockSize * 4, blockSize}};

    for (auto& c : cases)
    {
        PreparedCvOut p;
        p.cv.beginBlock();
        p.cv.setLevel(1, 0.75f, c.position);
        EXPECT_EQ(p.cv.getFilled(1), c.filledAfter) << c.position;
        // At position 512 or beyond no sample of this block is left for the new level, but it is
        // still stored as the channel's level.
        EXPECT_EQ(p.cv.getLevel(1), 0.75f);
    }
}

TEST(CvOut, theLevelCarriesIntoTheNextBlockWhileItsSamplesStartAgain)
{
    PreparedCvOut p;
    p.cv.beginBlock();
    p.cv.setLevel(5, 0.5f, 10);
    p.cv.fillTo(5, blockSize);

    p.cv.beginBlock();
    EXPECT_EQ(p.cv.getFilled(5), 0);
    // The cleared state has to be checked before fillTo writes into the buffer again.
    EXPECT_TRUE(p.cv.getLevels().hasBeenCleared());
    p.cv.fillTo(5, 64);

    EXPECT_TRUE(p.holds(5, 0, 64, 0.5f));
    EXPECT_TRUE(p.holds(5, 64, blockSize, 0.0f));
}

TEST(CvOut, channelsOutsideTheRangeAreIgnored)
{
    PreparedCvOut p;
    p.cv.beginBlock();
    for (int channel : {-1, CvOut::numChannels})
    {
        p.cv.setLevel(channel, 1.0f, 10);
        p.cv.fillTo(channel, blockSize);
        p.cv.addUser(channel);
        EXPECT_EQ(p.cv.getLevel(channel), 0.0f);
    }
    EXPECT_TRUE(p.cv.getLevels().hasBeenCleared());
    EXPECT_TRUE(p.cv.getUsedChannels().empty());
}

TEST(CvOut, usedChannelsAreThoseWithUsersInAscendingOrder)
{
    CvOut cv;
    cv.addUser(7);
    cv.addUser(3);
    cv.addUser(3);
    cv.addUser(31);
    cv.removeUser(31);
    cv.removeUser(3);

    // Channel 3 had two users and lost one, so it stays, while 31 lost its single user. No buffer
    // is needed for this count.
    EXPECT_EQ(cv.getUsedChannels(), (std::vector<int>{3, 7}));
}

TEST(CvOut, aPreparedBufferIsTakenAtTheNextBlockWhereEveryChannelStartsFromLevelZero)
{
    PreparedCvOut p;
    p.cv.beginBlock();
    p.cv.setLevel(2, 1.0f, 5);

    p.cv.prepare(128);

    // Until the audio side takes it, the block goes on in the buffer it has.
    EXPECT_EQ(p.cv.getLevel(2), 1.0f);
    EXPECT_EQ(p.cv.getLevels().getNumSamples(), blockSize);

    p.cv.beginBlock();
    // Taking a new buffer drops the level of 1, unlike a beginBlock that keeps its buffer and
    // carries the level over.
    EXPECT_EQ(p.cv.getLevel(2), 0.0f);
    EXPECT_EQ(p.cv.getFilled(2), 0);
    EXPECT_EQ(p.cv.getLevels().getNumSamples(), 128);
    EXPECT_EQ(p.cv.getLevels().getNumChannels(), CvOut::numChannels);
    EXPECT_TRUE(p.cv.getLevels().hasBeenCleared());
}

TEST(CvOut, takingAPreparedBufferAllocatesNothingAndTakesNoLock)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "no allocation hooks in this build";

    PreparedCvOut p;
    p.cv.prepare(256);

    // Created after both prepare calls, so that whatever they allocate stays out of the counts.
    const HeapCounter counter;
    p.cv.beginBlock();
    p.cv.setLevel(0, 0.5f, 10);
    p.cv.fillTo(0, 256);

    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
    EXPECT_EQ(p.cv.getLevels().getNumSamples(), 256);
}

TEST(CvOut, blocksRunningWhileTheMessageThreadPreparesAgainAndAgainSeeWholeBuffers)
{
    // The audio side writes every block in full while prepare hands it buffers of
    // other sizes: each block must see one whole buffer of a prepared size, holding
    // what it wrote, and the last buffer prepared must be the one in use at the end.
    constexpr int sizes[] = {64, 128, 256, 512, 96}; // the last one only at the end
    PreparedCvOut p;
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<int> faults{0};

    std::thread audio(
        [&]
        {
            while (!done.load())
            {
                p.cv.beginBlock();
                const int length = p.cv.getLevels().getNumSamples();
                if (std::find(std::begin(sizes), std::end(sizes), length) == std::end(sizes))
                    faults.fetch_add(1);

                for (int c = 0; c < CvOut::numChannels; ++c)
                {
                    // The levels differ from channel to channel and stay inside the control range,
                    // so a mixed-up channel shows and clamping cannot alter the comparison.
                    const float level = static_cast<float>(c) / CvOut::numChannels;
                    p.cv.setLevel(c, level, 0);
                    p.cv.fillTo(c, length);
                    if (!p.holds(c, 0, length, level))
                        faults.fetch_add(1);
                }
                blocks.fetch_add(1);
            }
        });

    // At least 1000 buffers are prepared, and more until 100 blocks have run, so that the two
    // threads really overlap.
    for (int i = 0; i < 1000 || blocks.load() < 100; ++i)
        p.cv.prepare(sizes[i % 4]);
    p.cv.prepare(sizes[4]);

    const int reached = blocks.load();
    // A block already under way at the last prepare may be counted without having taken that
    // buffer. The second one counted must have begun after it.
    while (blocks.load() < reached + 2)
        std::this_thread::yield();
    done = true;
    audio.join();

    EXPECT_EQ(faults.load(), 0);
    // The buffer may be read from this thread because the audio thread has been joined.
    EXPECT_EQ(p.cv.getLevels().getNumSamples(), sizes[4]);
}

} // namespace
