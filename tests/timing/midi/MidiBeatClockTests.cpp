/*
 * Drives MidiBeatClock with hand-made times in milliseconds and checks what its listener hears. At
 * 24 clocks per beat the tempo is 2500 divided by the typical interval, so 20.833 ms gives 120.
 * The fixture's clock, recorder and running time carry over from one call of its helper to the
 * next, so two calls in a test make one unbroken stream.
 */
#include "timing/midi/MidiBeatClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Records every report as text, in order.
struct Recorder : MidiBeatClock::Listener
{
    void tempoChanged(double bpm) override
    {
        tempos.push_back(bpm);
        events.push_back("tempo");
    }
    void songPositionChanged(int sixteenths) override
    {
        events.push_back("position " + std::to_string(sixteenths));
    }
    void started() override { events.push_back("start"); }
    void stopped() override { events.push_back("stop"); }

    std::vector<double> tempos;
    std::vector<std::string> events;
};

class BeatClock : public ::testing::Test
{
protected:
    // Clock messages `interval` apart, the first one at `time`; returns the indices (0-based) that reported a
    // tempo.
    std::vector<int> clocks(int count, double interval)
    {
        std::vector<int> reporting;
        for (int i = 0; i < count; ++i)
        {
            // A report arrives during onClock(), so a longer list afterwards means that this very
            // message caused it.
            const auto before = recorder.tempos.size();
            clock.onClock(time);
            if (recorder.tempos.size() > before)
                reporting.push_back(i);
            time += interval;
        }
        return reporting;
    }

    Recorder recorder;
    MidiBeatClock clock{&recorder};
    double time = 1000.0;
};

TEST_F(BeatClock, aSteadyClockAtOneTwentyIsReportedOnTheSecondMessageThenEveryThirteen)
{
    const auto reporting = clocks(40, 20.833);
    EXPECT_EQ(reporting, (std::vector<int>{1, 14, 27}));
    for (auto bpm : recorder.tempos)
        EXPECT_NEAR(bpm, 120.0, 0.01);
}

TEST_F(BeatClock, aTempoChangeOfMoreThanHalfABeatIsReportedAtOnce)
{
    clocks(5, 20.833);
    ASSERT_EQ(recorder.tempos.size(), 1u);

    // The median moves once half of the stored intervals are new (the first new clock still ends a 20.833
    // gap).
    const auto reporting = clocks(12, 20.0);
    ASSERT_GE(reporting.size(), 1u);
    // Five old and five new intervals are stored at index 5. Their median is the mean of 20.833
    // and 20.0, or 20.4165, which gives about 122.45 and so differs from 120 by more than half a
    // beat.
    EXPECT_EQ(reporting.front(), 5);
    EXPECT_NEAR(recorder.tempos[1], 1000.0 / 20.4165 / 24.0 * 60.0, 0.01);
    EXPECT_NEAR(recorder.tempos.back(), 125.0, 0.01);
}

TEST_F(BeatClock, temposAreClampedToThirtyAndTwoFifty)
{
    clocks(2, 5.0);
    ASSERT_EQ(recorder.tempos.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder.tempos.back(), 250.0);

    // A new clock has no 5 ms interval that could pull its median down. It shares the recorder, so
    // its report is the last one there. The raw tempos are 500 and 25, both outside the limits.
    MidiBeatClock slow(&recorder);
    slow.onClock(1000.0);
    slow.onClock(1100.0);
    EXPECT_DOUBLE_EQ(recorder.tempos.back(), 30.0);
}

TEST_F(BeatClock, startDeliversPositionZeroThenStartAtTheNextClock)
{
    clock.onStart();
    EXPECT_TRUE(recorder.events.empty());
    clock.onClock(1000.0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"position 0", "start"}));
}

TEST_F(BeatClock, stopIsDeliveredAtOnce)
{
    clock.onStop();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"stop"}));
}

TEST_F(BeatClock, theTypicalIntervalIsTheMedian)
{
    for (const double t : {1000.0, 1020.0, 1041.0, 1063.0, 1163.0})
        clock.onClock(t);

    // The intervals are 20, 21, 22 and 100. The median is the mean of the middle two, while the
    // average of all four would be 40.75.
    EXPECT_DOUBLE_EQ(clock.typicalInterval(), 21.5);
}

TEST_F(BeatClock, aLongSilenceDerivesNoTempoButTheNextClockDoes)
{
    clocks(2, 20.833);
    ASSERT_EQ(recorder.tempos.size(), 1u);

    // The last clock came one interval before `time`, so the gap is 1520.833 ms. It must not be
    // stored either: with it, the median after the next clock would be 20.833 again.
    clock.onClock(time + 1500.0);
    time += 1500.0 + 10.0;
    clock.onClock(time);
    ASSERT_EQ(recorder.tempos.size(), 2u);
    EXPECT_NEAR(recorder.tempos.back(), 1000.0 / 15.4165 / 24.0 * 60.0, 0.01); // median of 20.833 and 10
}

TEST_F(BeatClock, afterAResetTheNextTempoComesOnTheSecondClock)
{
    clocks(3, 20.833);
    clock.reset();
    // Without the reset these would be the fourth and fifth clocks of a steady run, which report
    // nothing.
    EXPECT_EQ(clocks(2, 20.833), (std::vector<int>{1}));
}

} // namespace
