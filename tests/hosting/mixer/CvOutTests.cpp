#include "hosting/mixer/nodes/CvOut.h"

#include <gtest/gtest.h>

namespace
{

using mixer::nodes::CvOut;

constexpr int blockSize = 512;

struct PreparedCvOut
{
    PreparedCvOut() { cv.prepare(blockSize); }

    float sample(int channel, int index) const { return cv.getLevels().getSample(channel, index); }

    // True when every sample from begin up to end of the channel equals the value.
    bool holds(int channel, int begin, int end, float value) const
    {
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
    p.cv.setLevel(0, 0.75f, 200);
    p.cv.fillTo(0, blockSize);

    EXPECT_TRUE(p.holds(0, 0, 200, 0.25f));
    EXPECT_TRUE(p.holds(0, 200, blockSize, 0.75f));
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
        p.cv.setLevel(1, 2.0f, c.position);
        EXPECT_EQ(p.cv.getFilled(1), c.filledAfter) << c.position;
        EXPECT_EQ(p.cv.getLevel(1), 2.0f);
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

    EXPECT_EQ(cv.getUsedChannels(), (std::vector<int>{3, 7}));
}

TEST(CvOut, prepareStartsEveryChannelFromLevelZero)
{
    PreparedCvOut p;
    p.cv.beginBlock();
    p.cv.setLevel(2, 1.0f, 5);

    p.cv.prepare(128);

    EXPECT_EQ(p.cv.getLevel(2), 0.0f);
    EXPECT_EQ(p.cv.getFilled(2), 0);
    EXPECT_EQ(p.cv.getLevels().getNumSamples(), 128);
    EXPECT_EQ(p.cv.getLevels().getNumChannels(), CvOut::numChannels);
}

} // namespace
