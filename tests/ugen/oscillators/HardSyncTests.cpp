/*
 * Tests hard sync between UGSuperOsc units and their rendering inside feedback loops. Outlet 1
 * gives 0 on a sample without a wrap, otherwise the fraction of a sample since the wrap plus
 * syncOffset; a slave takes that value on inlet 1 and restarts from it. The sync tests run one
 * sample per slice so that the phase can be read after it. The loop tests record the samples at
 * the width input and replay them to an oscillator outside the loop.
 */
#include "LibraryRig.h"

#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/oscillators/UGSuperOsc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using rig::Feed;
using rig::pitchIsHz;
using rig::Rig;

// Keeps a wrap that lands exactly on a sample apart from no wrap, as 0 means none; taking it off
// again gives the time since the wrap in samples.
constexpr float syncOffset = UGSuperOsc::syncOffset;

const char* nameOf(int waveform)
{
    static const char* names[] = {"sawtooth", "sine", "pulse", "triangle"};
    return names[waveform];
}

/** Oscillators at exact frequencies in one rig; waveforms are set before the first sample. */
struct OscRig : Rig
{
    // The engine's pitch function is replaced by pitchIsHz, so a pitch feed holds Hz directly and
    // the expected increment is hz / sampleRate, within the oscillator's limits.
    explicit OscRig(float sampleRate = 44100.0f) : Rig(sampleRate) { engine.setExp2Function(&pitchIsHz); }

    // The caller picks both node ids, which must be unused in the rig. Inlets 1 and 2, sync and
    // width, stay unconnected until the test wires them.
    UGSuperOsc* osc(int id, float hz, int waveform, int pitchFeedId)
    {
        constant(pitchFeedId, hz);
        auto* o = add<UGSuperOsc>(UGSuperOsc::typeId, id);
        connect(pitchFeedId, 0, id, 0);
        send(id, UgEvent::makeInt(UgEvent::waveform, waveform));
        return o;
    }
};

//==============================================================================
TEST(HardSync, aFreeRunningOscillatorMarksEachWrapWithItsPhaseOverItsIncrement)
{
    for (int waveform = 0; waveform < 4; ++waveform)
    {
        for (float hz : {441.0f, 3001.0f, 15000.0f})
        {
            OscRig r;
            r.constant(3, 0.3f);
            auto* o = r.osc(10, hz, waveform, 1);
            r.connect(3, 0, 10, 2);
            auto* tap = r.tap(10, 1);
            int wraps = 0;
            float before = 0.0f;

            // One sample per slice, so the phase can be read after every sample.
            for (int i = 0; i < 2000; ++i)
            {
                r.run(1);
                const float s = tap->samples().back();
                const float phase = o->getPhase();

                if (s != 0.0f)
                {
                    ++wraps;
                    // At 441 Hz the increment is 0.01: a phase of 0.004 after the wrap means the
                    // wrap came 0.4 samples ago, and the outlet gives 0.4 + syncOffset.
                    ASSERT_LT(phase, before) << nameOf(waveform) << " " << hz << " sample " << i;
                    ASSERT_EQ(s, phase / o->getIncrement() + syncOffset) << nameOf(waveform) << " " << hz;
                    ASSERT_TRUE(s > 0.0f && s <= 1.0f) << s;
                }
                else if (i > 0)
                {
                    // The first sample is left out because before still holds its starting 0
                    // rather than a phase that was read.
                    ASSERT_GT(phase, before) << nameOf(waveform) << " " << hz << " sample " << i;
                }

                before = phase;
            }

            // 441 Hz makes 20 wraps in 2000 samples; the margin covers the part cycles at the
            // start and end.
            EXPECT_NEAR(wraps, 2000.0 * hz / 44100.0, 1.5) << nameOf(waveform) << " " << hz;
        }
    }
}

TEST(HardSync, aSlaveRestartsAtTheMastersSubSamplePositionAndPassesItsValueOn)
{
    struct Case
    {
        float master, slave;
    };

    for (int waveform = 0; waveform < 4; ++waveform)
    {
        for (auto c : {Case{300.0f, 1000.0f}, Case{1234.5f, 3100.0f}, Case{2000.0f, 1500.0f}})
        {
            OscRig r;
            r.constant(3, 0.4f);
            r.osc(5, c.master, 0, 1);
            auto* slave = r.osc(10, c.slave, waveform, 2);
            r.connect(5, 1, 10, 1);
            r.connect(3, 0, 10, 2);
            auto* tap = r.tap(5, 1, 10, 1);
            int syncs = 0;

            for (int i = 0; i < 1500; ++i)
            {
                r.run(1);
                const float s = tap->samples(0).back();
                const float passed = tap->samples(1).back();

                if (s != 0.0f)
                {
                    ++syncs;
                    // The master's value has to win even if the slave would wrap in the same
                    // sample.
                    ASSERT_EQ(passed, s) << nameOf(waveform) << " sample " << i;
                    // The slave has run for s - syncOffset samples since the restart: 0.4 of a
                    // sample at 1000 Hz, increment 0.0227, gives phase 0.0091.
                    ASSERT_FLOAT_EQ(slave->getPhase(), slave->getIncrement() * (s - syncOffset))
                        << nameOf(waveform) << " sample " << i;
                }
                else if (passed != 0.0f)
                {
                    // The slave's own wrap between two syncs.
                    ASSERT_FLOAT_EQ(passed, slave->getPhase() / slave->getIncrement() + syncOffset);
                }

                // The pulse may stand up to one increment below zero; the other waveforms stay at
                // 0 or above.
                ASSERT_GE(slave->getPhase(), waveform == 2 ? -slave->getIncrement() : 0.0f);
                ASSERT_LT(slave->getPhase(), 1.0f);
            }

            EXPECT_NEAR(syncs, 1500.0 * c.master / 44100.0, 1.0) << nameOf(waveform);
        }
    }
}

TEST(HardSync, aChainOfSlavesRestartsTogetherAtEveryWrapOfTheFirstMaster)
{
    OscRig r;
    r.osc(5, 500.0f, 0, 1);
    auto* first = r.osc(10, 1300.0f, 0, 2);
    auto* second = r.osc(11, 2900.0f, 3, 3);
    r.connect(5, 1, 10, 1);
    r.connect(10, 1, 11, 1);
    auto* tap = r.tap(5, 1, 11, 1);

    for (int i = 0; i < 1000; ++i)
    {
        r.run(1);
        const float s = tap->samples(0).back();

        // The value crosses two links unchanged, and both slaves restart at the same instant.
        // Their phases still differ, as each covers that time with its own increment.
        if (s != 0.0f)
        {
            ASSERT_EQ(tap->samples(1).back(), s) << i;
            ASSERT_FLOAT_EQ(first->getPhase(), first->getIncrement() * (s - syncOffset)) << i;
            ASSERT_FLOAT_EQ(second->getPhase(), second->getIncrement() * (s - syncOffset)) << i;
        }
    }
}

TEST(HardSync, aSlaveInsideAFeedbackLoopRendersWhatItsBlockFormRendersFromTheSameSamples)
{
    // The loop runs through the width input: width = 0.5 + the slave's own sync output.
    constexpr int n = 900;

    for (int waveform = 0; waveform < 4; ++waveform)
    {
        OscRig loop;
        loop.constant(3, 0.5f);
        loop.osc(5, 700.0f, 0, 1);
        auto* inLoop = loop.osc(10, 1900.0f, waveform, 2);
        loop.add(UG2Add::typeId, 20);
        loop.connect(3, 0, 20, 0);
        loop.connect(10, 1, 20, 1);
        loop.connect(20, 0, 10, 2);
        loop.connect(5, 1, 10, 1);
        auto* loopTap = loop.tap(10, 0, 20, 0);
        loop.run(n);
        ASSERT_TRUE(inLoop->isInFeedbackLoop());

        std::vector<float> widthRead = loopTap->samples(1);

        if (inLoop->getOrderIndex() < loop.get(20)->getOrderIndex())
        {
            // The held value before the first sample is 0, but the per-sample restart does not read
            // the width: it starts at 0.5, which is what the block form must read to match.
            widthRead.insert(widthRead.begin(), 0.5f);
            widthRead.pop_back();
        }

        // The second rig has its own master at the same 700 Hz, so both slaves receive the same
        // sync values and what is left to differ is the way they are rendered.
        OscRig plain;
        plain.feed(3, Feed::Kind::audioRate, widthRead);
        plain.osc(5, 700.0f, 0, 1);
        auto* outside = plain.osc(10, 1900.0f, waveform, 2);
        plain.connect(3, 0, 10, 2);
        plain.connect(5, 1, 10, 1);
        auto* plainTap = plain.tap(10);
        plain.run(n);
        ASSERT_FALSE(outside->isInFeedbackLoop());

        // Rounding may differ between the two forms here, hence the tolerance; the free oscillator
        // below must match exactly.
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(loopTap->samples(0)[i], plainTap->samples(0)[i], 1.0e-6f)
                << nameOf(waveform) << " " << i;
    }
}

TEST(FreeOscillator, insideAFeedbackLoopRendersWhatItsBlockFormRendersBitForBit)
{
    // Sample by sample inside the loop, in blocks outside it: the same samples from both. The loop
    // runs through the width input (0.3 + the oscillator's own sync output), so the pulse's edges
    // move at every wrap.
    constexpr int n = 1500;

    for (int waveform = 0; waveform < 4; ++waveform)
    {
        OscRig loop;
        loop.constant(3, 0.3f);
        auto* inLoop = loop.osc(10, 1900.0f, waveform, 2);
        loop.add(UG2Add::typeId, 20);
        loop.connect(3, 0, 20, 0);
        // On a wrap the width rises by up to 1, to as much as 1.3, so for the pulse this also
        // covers widths beyond the cycle.
        loop.connect(10, 1, 20, 1);
        loop.connect(20, 0, 10, 2);
        auto* loopTap = loop.tap(10, 0, 20, 0);
        loop.run(n);
        ASSERT_TRUE(inLoop->isInFeedbackLoop());

        std::vector<float> widthRead = loopTap->samples(1);

        if (inLoop->getOrderIndex() < loop.get(20)->getOrderIndex())
        {
            // As above: the per-sample restart starts the edge at 0.5 without reading the width.
            widthRead.insert(widthRead.begin(), 0.5f);
            widthRead.pop_back();
        }

        // The loop output is compared with two block layouts, so the result may not depend on
        // where a block ends.
        for (int slice : {256, 37})
        {
            OscRig plain;
            plain.feed(3, Feed::Kind::audioRate, widthRead);
            auto* outside = plain.osc(10, 1900.0f, waveform, 2);
            plain.connect(3, 0, 10, 2);
            auto* plainTap = plain.tap(10);
            plain.run(n, slice);
            ASSERT_FALSE(outside->isInFeedbackLoop());

            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(loopTap->samples(0)[i], plainTap->samples(0)[i])
                    << nameOf(waveform) << " slices of " << slice << " " << i;
        }
    }
}

} // namespace
