/*
 * Checks the samples and flags of individual signal units against values worked out in the tests.
 * Most tests build a rig, feed a unit from sources of a chosen kind, send it events, run it and
 * read a tap on its outputs; a few call a unit's static helper directly. Many repeat the run with
 * several slice lengths, since the result must not depend on how the samples are divided. Where
 * samples are compared for equality, the expected value repeats the unit's float operations in the
 * same order, so reordering a sum in a unit can fail a test.
 */
#include "LibraryRig.h"

#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/arithmetic/UG4Add.h"
#include "ugen/arithmetic/UGBounds.h"
#include "ugen/arithmetic/UGCompare.h"
#include "ugen/arithmetic/UGSelectIn.h"
#include "ugen/arithmetic/UGStatic.h"
#include "ugen/arithmetic/UGWrap.h"
#include "ugen/envelopes/UGSampleAndHold.h"
#include "ugen/envelopes/UGSmoother.h"
#include "ugen/mixing/UGLinearCrossfade.h"
#include "ugen/mixing/UGMixer.h"
#include "ugen/mixing/UGPan.h"
#include "ugen/mixing/UGWidenStereo.h"
#include "ugen/oscillators/UGNoise.h"
#include "ugen/utility/UGLevelMeter.h"
#include "ugen/utility/UGState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>

namespace
{
using rig::Feed;
using rig::Rig;

TEST(Comparison, writesOneWhereTheRelationHolds)
{
    struct Case
    {
        int mode;
        float a, c, expected;
    };

    const float nan = std::nanf("");

    // Mode 0 tolerates a difference of 0.0000005 but not one of 0.001. Modes outside the range
    // must still give an answer, as the rows for 7 and -1 show. NaN equals nothing, itself
    // included: with it mode 1 holds, while modes 0 and 2 do not.
    for (auto t : {Case{0, 0.5000005f, 0.5f, 1}, Case{0, 0.501f, 0.5f, 0}, Case{1, 0.501f, 0.5f, 1},
                   Case{2, 0.4f, 0.5f, 1}, Case{3, 0.4f, 0.5f, 0}, Case{4, 0.5f, 0.5f, 1},
                   Case{5, 0.5f, 0.6f, 0}, Case{7, 0.5f, 0.5f, 1}, Case{-1, 0.2f, 0.5f, 0},
                   Case{2, nan, 0.5f, 0}, Case{1, nan, 0.5f, 1}, Case{0, nan, nan, 0}})
    {
        EXPECT_EQ(UGCompare::holds(t.mode, t.a, t.c) ? 1.0f : 0.0f, t.expected) << t.mode << " " << t.a;
    }
}

TEST(Comparison, withNothingConnectedAndGreaterOrEqualToZeroIsTheConstantOne)
{
    Rig r;
    r.add(UGCompare::typeId, 10);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeInt(UgEvent::compareMode, UGCompare::greaterOrEqual));
    r.run(4);

    // Both operands are zero without connections or a constant, and 0 >= 0 holds. With no signal
    // involved the result is marked constant.
    EXPECT_TRUE(tap->lastFlags().constant);
    EXPECT_EQ(tap->samples(), std::vector<float>(4, 1.0f));
}

TEST(Comparison, lessThanAnEqualSignalIsZeroAtEverySample)
{
    Rig r;
    r.feed(1, Feed::Kind::block, {1, 2, 3, 4});
    r.add(UGCompare::typeId, 10);
    r.connect(1, 0, 10, 0);
    r.connect(1, 0, 10, 1);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeInt(UgEvent::compareMode, UGCompare::less));
    r.run(4);

    // Both inputs read one source, so no sample is less than its partner. The zeros are the result
    // of comparing two signals, and the output must not be marked silent because of them.
    EXPECT_FALSE(tap->lastFlags().silent);
    EXPECT_EQ(tap->samples(), std::vector<float>(4, 0.0f));
}

//==============================================================================
TEST(SharedBuffers, aUnitReadingItsOwnBufferThroughAnotherChainGivesWhatItGivesFromABufferApart)
{
    // Modules of one id in different chains share their output buffers: a unit may read the very buffer
    // it writes. Its block loops then take the path for inputs that share the output, which must give
    // the same samples as the one for inputs held elsewhere.
    std::vector<float> signal, other;
    for (int i = 0; i < 40; ++i)
    {
        signal.push_back(std::sin(0.37f * static_cast<float>(i)));
        // Falls from 0.8 to -0.37 and changes sign between samples 26 (0.02) and 27 (-0.01)
        // without reaching zero, so the row that divides by this signal stays finite.
        other.push_back(0.8f - 0.03f * static_cast<float>(i));
    }

    struct Case
    {
        const char* what;
        int type;
        int inputs; ///< input 0 reads the signal, inputs 1 and up the other block or the constant
        // Feeds the last input from a constant of 0.3 instead of the other block, to reach the
        // loops that treat that input as steady.
        bool constantLast;
        std::vector<UgEvent> events;
    };
    // Rows with fewer inputs than the unit has leave the rest unconnected, so the unit's own
    // constant or silence stands in for them.
    const Case cases[] = {
        {"4-input add", UG4Add::typeId, 4, false, {}},
        {"4-input add, constant last", UG4Add::typeId, 4, true, {}},
        {"bounds",
         UGBounds::typeId,
         1,
         false,
         {UgEvent::makeFloat(UgEvent::upperBound, 0.5f), UgEvent::makeFloat(UgEvent::lowerBound, -0.25f)}},
        {"comparison of two signals",
         UGCompare::typeId,
         2,
         false,
         {UgEvent::makeInt(UgEvent::compareMode, 2)}},
        {"comparison with its constant",
         UGCompare::typeId,
         1,
         false,
         {UgEvent::makeInt(UgEvent::compareMode, 3), UgEvent::makeFloat(UgEvent::setConstant, 0.1f)}},
        {"crossfade by a signal", UGLinearCrossfade::typeId, 3, false, {}},
        {"crossfade at a position", UGLinearCrossfade::typeId, 3, true, {}},
        {"crossfade into silence", UGLinearCrossfade::typeId, 1, false, {}},
        {"2-input add", UG2Add::typeId, 2, false, {}},
        {"multiplication by its constant",
         UG2Multiply::typeId,
         1,
         false,
         {UgEvent::makeFloat(UgEvent::setConstant, 0.3f)}},
        {"multiplication by a constant input", UG2Multiply::typeId, 2, true, {}},
        {"division by a signal", UG2Divide::typeId, 2, false, {}},
    };

    for (const auto& c : cases)
    {
        // The 40 samples go through either in one piece or as five slices of 7 and one of 5.
        for (int slice : {256, 7})
        {
            std::vector<float> results[2];

            for (bool shared : {false, true})
            {
                Rig r;
                r.add(c.type, 100);

                if (shared)
                {
                    // The source takes the unit's id, 100, in chain -2, and that is what makes the
                    // two share a buffer. The other branch uses id 1 in the unit's own chain,
                    // which keeps them apart.
                    r.engine.createModule(Feed::type, -2, 100);
                    auto* f = dynamic_cast<Feed*>(r.engine.findModule(-2, 100));
                    f->samples = signal;
                    r.engine.connect(-2, 100, 0, -1, 100, 0);
                }
                else
                {
                    r.feed(1, Feed::Kind::block, signal);
                    r.connect(1, 0, 100, 0);
                }

                for (int k = 1; k < c.inputs; ++k)
                {
                    if (c.constantLast && k == c.inputs - 1)
                        r.constant(10 + k, 0.3f);
                    else
                        r.feed(10 + k, Feed::Kind::block, other);

                    r.connect(10 + k, 0, 100, k);
                }

                for (const auto& e : c.events)
                    r.send(100, e);

                auto* tap = r.tap(100);
                r.run(static_cast<int>(signal.size()), slice);
                results[shared ? 1 : 0] = tap->samples();
            }

            EXPECT_EQ(results[1], results[0]) << c.what << ", slices of " << slice;
            // Guards against an empty comparison: if a unit gave one unchanging value, such as
            // silence, both runs would agree without showing anything.
            EXPECT_NE(std::set<float>(results[0].begin(), results[0].end()).size(), 1u) << c.what;
        }
    }
}

TEST(Mixer, thirtyTwoConstantOnesSumTo32AsAnAudioRateSignal)
{
    Rig r;
    auto* mixer = r.add<UGMixer>(UGMixer::typeId, 100);

    for (int i = 0; i < 32; ++i)
    {
        r.constant(i + 1, 1.0f);
        r.connect(i + 1, 0, 100, i);
    }

    auto* tap = r.tap(100);
    r.run(300);

    EXPECT_EQ(mixer->getActiveCount(), 32);
    EXPECT_EQ(tap->samples(), std::vector<float>(300, 32.0f));
    // The sum is marked audio rate although every input is constant and all 300 samples are equal.
    // The mixer's flags do not follow its inputs here.
    EXPECT_TRUE(tap->lastFlags().audioRate);
    EXPECT_FALSE(tap->lastFlags().constant);
}

TEST(Mixer, sumsOnlyTheConnectedInputsAndIsSilentWithNone)
{
    Rig r;
    r.feed(1, Feed::Kind::block, {1, 2, 3});
    r.constant(2, 10.0f);
    auto* mixer = r.add<UGMixer>(UGMixer::typeId, 100);
    // Inputs 3 and 17 leave gaps before and between them, so the mixer has to find the connected
    // ones rather than take the first two. The sums are 1 + 10, 2 + 10 and 3 + 10.
    r.connect(1, 0, 100, 3);
    r.connect(2, 0, 100, 17);
    auto* tap = r.tap(100);
    r.run(3);

    EXPECT_EQ(mixer->getActiveCount(), 2);
    EXPECT_EQ(tap->samples(), (std::vector<float>{11, 12, 13}));

    Rig empty;
    empty.add(UGMixer::typeId, 100);
    auto* t = empty.tap(100);
    empty.run(3);
    EXPECT_TRUE(t->lastFlags().silent);
}

TEST(FourInputAdd, addsEachSampleInInputOrderForEveryMixOfInputs)
{
    // 1e8 + 1 rounds back to 1e8: only the order ((in0 + in1) + in2) + in3 gives these sums. 40
    // samples: whole groups of the block loop and a remainder.
    std::vector<float> big, back;
    // Floats near 1e8 are 8 apart, so an added 1 or -3 is lost there, while it survives once the
    // large terms have cancelled.
    for (int i = 0; i < 8; ++i)
    {
        big.insert(big.end(), {1.0e8f, 1.0e8f, -3.0f, 0.0f, 1.0e8f});
        back.insert(back.end(), {-1.0e8f, 5.0f, 2.0f, 0.25f, -1.0e8f});
    }

    using K = Feed::Kind;
    struct Case
    {
        K kinds[4];
    };
    // Each row puts the kinds in other places, so that constants, signals and silence meet at
    // different steps of the sum.
    const Case cases[] = {{{K::block, K::constant, K::audioRate, K::constant}},
                          {{K::constant, K::block, K::silent, K::audioRate}},
                          {{K::audioRate, K::silent, K::block, K::block}},
                          {{K::block, K::audioRate, K::constant, K::silent}}};

    for (const auto& c : cases)
    {
        for (int slice : {256, 7})
        {
            Rig r;
            r.add(UG4Add::typeId, 100);
            std::vector<std::vector<float>> read(4);

            for (int k = 0; k < 4; ++k)
            {
                // Signals take turns: big, back, big, back; the constants are 1 and -1e8.
                const auto& signal = k % 2 == 0 ? big : back;
                const float value = k % 2 == 0 ? 1.0f : -1.0e8f;
                r.feed(k + 1, c.kinds[k], signal, value);
                r.connect(k + 1, 0, 100, k);

                // Rebuilds what each input delivers at each sample: zero for silence, the held
                // value for a constant and the signal itself for the other two kinds.
                for (std::size_t i = 0; i < big.size(); ++i)
                    read[k].push_back(c.kinds[k] == K::silent     ? 0.0f
                                      : c.kinds[k] == K::constant ? value
                                                                  : signal[i]);
            }

            auto* tap = r.tap(100);
            r.run(static_cast<int>(big.size()), slice);

            // In the last row sample 0 is ((1e8 - 1e8) + 1) + 0 = 1. Adding the 1 before the
            // subtraction would lose it and give 0.
            std::vector<float> expected;
            for (std::size_t i = 0; i < big.size(); ++i)
                expected.push_back(((read[0][i] + read[1][i]) + read[2][i]) + read[3][i]);

            EXPECT_EQ(tap->samples(), expected) << "slices of " << slice;
        }
    }
}

TEST(Mixer, anInputSilentInOneChunkIsLeftOutOfThatChunkOnly)
{
    Rig r;
    auto* a = r.feed(1, Feed::Kind::silent);
    r.constant(2, 1.0f);
    r.add<UGMixer>(UGMixer::typeId, 100);
    r.connect(1, 0, 100, 0);
    r.connect(2, 0, 100, 1);
    auto* tap = r.tap(100);
    r.run(4);
    // Only the source changes between the runs; the connections stay. The sum goes from 1 to 2 + 1
    // = 3, so the mixer must look at the input's silence again for each chunk.
    a->kind = Feed::Kind::constant;
    a->value = 2.0f;
    r.run(4);

    EXPECT_EQ(tap->samples(), (std::vector<float>{1, 1, 1, 1, 3, 3, 3, 3}));
}

TEST(Mixer, anInputFedBackFromItsOwnOutputCountsUpAcrossChunksAndSlices)
{
    // Input 1 reads the mixer's own output: one sample late, its held value first in every chunk.
    for (int slice : {256, 100, 7})
    {
        Rig r;
        r.constant(1, 1.0f);
        r.add<UGMixer>(UGMixer::typeId, 100);
        r.connect(1, 0, 100, 0);
        r.connect(100, 0, 100, 1);
        auto* tap = r.tap(100);
        r.run(600, slice);

        // Each sample is the previous output plus 1. A value dropped or read twice at the edge of
        // a slice would shift every later sample, and whole numbers up to 600 are exact in a
        // float.
        std::vector<float> expected;
        for (int i = 1; i <= 600; ++i)
            expected.push_back(static_cast<float>(i));

        EXPECT_EQ(tap->samples(), expected) << "slices of " << slice;
    }
}

TEST(Mixer, aConstantInputThatSharesTheMixersBufferHoldsItsValueForTheWholeChunk)
{
    // A module of the mixer's id in the input chain writes into the mixer's own output buffer; its
    // constant is read once a chunk, before the mixer writes over it.
    std::vector<float> signal;
    for (int i = 0; i < 40; ++i)
        signal.push_back(1.0f + 0.5f * static_cast<float>(i));

    Rig r;
    r.engine.createModule(Feed::type, -2, 100);
    auto* shared = dynamic_cast<Feed*>(r.engine.findModule(-2, 100));
    ASSERT_NE(shared, nullptr);
    shared->kind = Feed::Kind::constant;
    shared->value = 2.0f;
    r.feed(1, Feed::Kind::block, signal);
    r.add<UGMixer>(UGMixer::typeId, 100);
    r.engine.connect(-2, 100, 0, -1, 100, 0);
    r.connect(1, 0, 100, 1);
    auto* tap = r.tap(100);
    r.run(40);

    // Sample 0 is 2 + 1 = 3 and sample 1 is 2 + 1.5 = 3.5. If the constant were read again after
    // that 3 had replaced it, sample 1 would come out as 4.5.
    std::vector<float> expected;
    for (float x : signal)
        expected.push_back(2.0f + x);

    EXPECT_EQ(tap->samples(), expected);
}

TEST(Mixer, addsEachSampleInInputOrderWithAMixedSetOfInputs)
{
    // 1e8 + 1 rounds back to 1e8, so only the order input 0, 1, 2, ... gives these sums: a signal
    // that adds 1e8 and then takes it off again leaves the constant 1 out, and the third input in.
    // 40 samples: whole groups of the block loop and a remainder.
    std::vector<float> big, back;
    for (int i = 0; i < 8; ++i)
    {
        big.insert(big.end(), {1.0e8f, 1.0e8f, -3.0f, 0.0f, 1.0e8f});
        back.insert(back.end(), {-1.0e8f, 5.0f, 2.0f, 0.25f, -1.0e8f});
    }

    for (int slice : {256, 3, 1})
    {
        Rig r;
        r.feed(1, Feed::Kind::block, big);
        r.constant(2, 1.0f);
        r.feed(3, Feed::Kind::silent);
        r.feed(4, Feed::Kind::audioRate, back);
        r.add<UGMixer>(UGMixer::typeId, 100);
        r.connect(1, 0, 100, 0);
        r.connect(2, 0, 100, 1);
        r.connect(3, 0, 100, 2);
        r.connect(4, 0, 100, 5);
        auto* tap = r.tap(100);
        r.run(static_cast<int>(big.size()), slice);

        std::vector<float> expected;
        // Evaluated from left to right like the mixer's own sum. The silent third input has no
        // term, and the signal on input 5 comes last.
        for (std::size_t i = 0; i < big.size(); ++i)
            expected.push_back(big[i] + 1.0f + back[i]);

        EXPECT_EQ(tap->samples(), expected) << "slices of " << slice;
        // (1e8 + 1) rounds to 1e8, and taking 1e8 off leaves 0. Any order that cancels the large
        // terms first would give 1.
        EXPECT_EQ(tap->samples()[0], 0.0f);
    }
}

//==============================================================================
TEST(Sources, eachNoiseGetsTheNextSeedAndMayDropItsAudioRateFlag)
{
    Rig r;
    auto* first = r.add<UGNoise>(UGNoise::typeId, 10);
    auto* second = r.add<UGNoise>(UGNoise::typeId, 11);
    // Seeds follow the order of creation, so two noises in one engine do not start from the same
    // state.
    EXPECT_EQ(second->getSeed(), first->getSeed() + 1);

    auto* tap = r.tap(10);
    r.run(512);
    const auto& s = tap->samples();
    EXPECT_TRUE(tap->lastFlags().audioRate);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](float x) { return x >= -1.0f && x < 1.0f; }));
    // Allows for a few chance repeats among 512 values, but not for a generator that is stuck or
    // has a short cycle.
    EXPECT_GT(std::set<float>(s.begin(), s.end()).size(), 500u);

    r.send(10, UgEvent::makeBool(UgEvent::audioRateOutput, false));
    r.run(16);
    EXPECT_FALSE(tap->lastFlags().audioRate);
}

TEST(Sources, noiseIsItsGeneratorSteppedOnceASampleWhateverTheSlices)
{
    // Slices of 256 and 100 run whole groups of the block loop and a remainder, 7 and 1 only the rest.
    for (int slice : {256, 100, 7, 1})
    {
        Rig r;
        auto* noise = r.add<UGNoise>(UGNoise::typeId, 10);
        auto* tap = r.tap(10);
        r.run(600, slice);

        // Replays the generator from the unit's seed. The state is stepped before it is read, so
        // the seed itself is never heard as a sample.
        std::uint32_t state = noise->getSeed();
        const auto& s = tap->samples();
        ASSERT_EQ(s.size(), 600u);

        for (std::size_t i = 0; i < s.size(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            // Clearing the low 8 bits leaves a value that a float holds exactly, and dividing by
            // 2^31 is exact too, so equality can be asked for. The result runs from -1 to just
            // below 1. The unsigned step above wraps modulo 2^32 by definition.
            const float expected =
                static_cast<float>(static_cast<std::int32_t>(state & 0xffffff00u)) / 2147483648.0f;
            ASSERT_EQ(s[i], expected) << "slices of " << slice << " " << i;
        }
    }
}

TEST(Sources, aConstantOfAtMost1e6IsSilent)
{
    for (auto [value, silent] : {std::pair{0.0000005f, true}, std::pair{0.5f, false}})
    {
        Rig r;
        r.add(UGStatic::typeId, 10);
        auto* tap = r.tap(10);
        r.send(10, UgEvent::makeFloat(UgEvent::setConstant, value));
        r.run(4);

        // A tiny constant is treated as silence, yet both values keep the constant flag.
        EXPECT_EQ(tap->lastFlags().silent, silent) << value;
        EXPECT_TRUE(tap->lastFlags().constant);
    }
}

TEST(Sources, smootherCovers7point5PercentPerSampleAndSettlesWithin89Samples)
{
    Rig r;
    r.constant(1, 1.0f);
    r.add(UGSmoother::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.run(100);

    // Each sample closes 0.075 of the remaining distance, so after n samples the output is 1 -
    // 0.925^n. The 88th sample, at index 87, reaches about 0.99895 and the 89th about 0.99903,
    // which is why 0.999 lies between them.
    EXPECT_FLOAT_EQ(tap->samples()[0], 0.07500001f);
    EXPECT_GT(tap->samples()[88], 0.999f);
    EXPECT_LT(tap->samples()[87], 0.999f);
}

TEST(Sources, sampleAndHoldTakesTheSignalWhenTheTriggerRisesThroughTheThreshold)
{
    // Shorter slices end blocks between a trigger's samples: the held value and the last trigger carry over.
    for (int sliceLength : {7, 3, 1})
    {
        Rig r;
        r.feed(1, Feed::Kind::block, {10, 20, 30, 40, 50, 60, 70});
        // The trigger fires at index 1 (0 to 0.5) and at index 4 (0 to 1). Staying at 0.5 does not
        // fire again, and neither does the rise from -1 to 0 at the end. The output is therefore 0
        // until 20 is taken, and then 50 to the end.
        r.feed(2, Feed::Kind::block, {0, 0.5f, 0.5f, 0, 1, -1, 0});
        r.add(UGSampleAndHold::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.connect(2, 0, 10, 1);
        auto* tap = r.tap(10);
        r.run(7, sliceLength);

        EXPECT_EQ(tap->samples(), (std::vector<float>{0, 20, 20, 20, 50, 50, 50})) << sliceLength;
    }
}

TEST(Sources, sampleAndHoldWithoutATriggerHoldsAConstantAndIsSilentAtZero)
{
    Rig r;
    r.constant(1, 3.0f);
    r.add(UGSampleAndHold::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.run(8);

    // Without a trigger nothing is ever taken over: the held value stays at its initial zero
    // although the input is 3.
    EXPECT_TRUE(tap->lastFlags().silent);
}

TEST(Sources, transportStateGivesTempoSixteenthsFlagsAndRateAsConstants)
{
    Rig r(48000.0f);
    r.add(UGState::typeId, 10);
    auto* tap = r.tap(10, 0, 10, 1);
    r.engine.setTransportState(true, false);
    r.run(4);

    EXPECT_EQ(tap->samples(0)[0], 120.0f);
    // At a tempo of 120 a beat lasts 500 ms, so a sixteenth lasts 60000 / 120 / 4 = 125 ms. No
    // tempo was set, so 120 is the value the engine starts with.
    EXPECT_EQ(tap->samples(1)[0], 125.0f);
    EXPECT_TRUE(tap->lastFlags(0).constant);

    // Ports 2 and 3 follow the two arguments of setTransportState in their order, and port 4 gives
    // the sample rate.
    for (auto [port, value] : {std::pair{2, 1.0f}, std::pair{3, 0.0f}, std::pair{4, 48000.0f}})
    {
        Rig each(48000.0f);
        each.add(UGState::typeId, 10);
        auto* t = each.tap(10, port);
        each.engine.setTransportState(true, false);
        each.run(2);
        EXPECT_EQ(t->samples()[0], value) << port;
    }
}

TEST(Sources, transportStateGlidesToANewTempoByItsRatePerSample)
{
    Rig r(48000.0f);
    r.add(UGState::typeId, 10);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeFloat(UgEvent::smoothing, 0.01f));
    r.run(256);
    // Drops the steady samples, so that index 0 is the first one after the tempo change.
    tap->clear();

    r.engine.setTempo(121.0f);
    r.run(256);
    const auto& s = tap->samples();

    EXPECT_EQ(s[0], 120.0f);
    // At 0.01 per sample the step from 120 to 121 takes 100 samples, which puts index 50 halfway.
    // Repeated addition of 0.01 rounds, so the exact end is checked at index 101 and not at the
    // step where it should just be reached.
    EXPECT_NEAR(s[50], 120.5f, 1.0e-3f);
    EXPECT_LT(s[98], 121.0f);
    EXPECT_EQ(s[101], 121.0f);
    EXPECT_EQ(s[255], 121.0f);
}

//==============================================================================
TEST(Routing, panGlidesFromHardLeftToItsTargetAndSettlesExactly)
{
    Rig r;
    r.constant(1, 1.0f);
    r.constant(2, 0.5f);
    auto* pan = r.add<UGPan>(UGPan::typeId, 10);
    r.connect(1, 0, 10, 0);
    r.connect(2, 0, 10, 1);
    auto* tap = r.tap(10, 0, 10, 1);
    r.run(4096);
    const auto& right = tap->samples(1);

    // The control of 0.5 adds to the pan's own 0.5, giving a target of 1. The position starts at 0
    // and moves 0.005 of the distance per sample. The right gain is 1 - (1 - p)^2, so the first
    // sample is 1 - 0.995^2, about 0.01.
    EXPECT_NEAR(right[0], 1.0f - (1.0f - 0.005f) * (1.0f - 0.005f), 1.0e-5f);
    EXPECT_LT(right[1000], 1.0f);
    EXPECT_EQ(right[4095], 1.0f);
    EXPECT_EQ(tap->samples(0)[4095], 0.0f);
    // The position itself may stop up to 0.00004 short of the target, while the settled samples
    // above already use the target's exact gains.
    EXPECT_NEAR(pan->getPosition(), 1.0f, 0.00004f);
}

TEST(Routing, panOfASilentSignalIsSilentOnBothSides)
{
    Rig r;
    r.add(UGPan::typeId, 10);
    auto* tap = r.tap(10, 0, 10, 1);
    r.run(8);

    EXPECT_TRUE(tap->lastFlags(0).silent);
    EXPECT_TRUE(tap->lastFlags(1).silent);
}

TEST(Routing, stereoWidthIsTransparentAtOneAndFoldsTheSidesAtThree)
{
    struct Case
    {
        float width, left, right;
    };

    // With s = 1 / (width + 1), but at most 0.5, mid is s * (left + right) and side is s * width *
    // (right - left). At width 3, s is 0.25, mid 0.3 and side 0.6, which gives -0.3 and 0.9. Width
    // 0 leaves just mid on both sides, and width -1 swaps them.
    for (auto c : {Case{1.0f, 0.2f, 1.0f}, Case{3.0f, 0.2f - 0.5f, 1.0f - 0.1f}, Case{0.0f, 0.6f, 0.6f},
                   Case{-1.0f, 1.0f, 0.2f}})
    {
        Rig r;
        r.constant(1, 0.2f);
        r.constant(2, 1.0f);
        r.constant(3, c.width);
        r.add(UGWidenStereo::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.connect(2, 0, 10, 1);
        r.connect(3, 0, 10, 2);
        auto* tap = r.tap(10, 0, 10, 1);
        r.run(2);

        EXPECT_FLOAT_EQ(tap->samples(0)[1], c.left) << c.width;
        EXPECT_FLOAT_EQ(tap->samples(1)[1], c.right) << c.width;
    }
}

TEST(Routing, aSettledPanScalesEverySampleButEachSlicesFirstByItsTargetsGains)
{
    // The first sample of each slice still takes a step of the glide; the rest are exact products.
    std::vector<float> signal(8192);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.01f * static_cast<float>(i % 53) - 0.2f;

    // The control is added to the pan's own 0.5, so the target is 0.6 and the gains are 1 - 0.36 =
    // 0.64 on the left and 1 - 0.16 = 0.84 on the right.
    const float target = 0.1f + 0.5f;
    const float gainLeft = 1.0f - target * target, gainRight = 1.0f - (1.0f - target) * (1.0f - target);

    for (int slice : {256, 37, 7})
    {
        Rig r;
        r.feed(1, Feed::Kind::block, signal);
        r.constant(2, 0.1f);
        r.add(UGPan::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.connect(2, 0, 10, 1);
        auto* tap = r.tap(10, 0, 10, 1);
        r.run(static_cast<int>(signal.size()), slice);

        // Settled within 0.00004 of the target after about 2300 samples of the glide.
        for (int i = 4096; i < static_cast<int>(signal.size()); ++i)
        {
            // Slices start at multiples of the slice length, so this leaves out exactly the
            // samples that still take a glide step. Their gains differ slightly from the target's
            // and would fail an exact comparison.
            if (i % slice == 0)
                continue;

            const auto k = static_cast<std::size_t>(i);
            ASSERT_EQ(tap->samples(0)[k], signal[k] * gainLeft) << "slices of " << slice << ", " << i;
            ASSERT_EQ(tap->samples(1)[k], signal[k] * gainRight) << "slices of " << slice << ", " << i;
        }
    }
}

TEST(Routing, stereoWidthWeighsEveryMidAndSideSampleOfTwoSignals)
{
    std::vector<float> left(300), right(300);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.01f * static_cast<float>(i % 41) - 0.3f;
        right[i] = 0.5f - 0.02f * static_cast<float>(i % 17);
    }

    for (int slice : {256, 7})
    {
        Rig r;
        r.feed(1, Feed::Kind::block, left);
        r.feed(2, Feed::Kind::block, right);
        r.constant(3, 1.5f);
        r.add(UGWidenStereo::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.connect(2, 0, 10, 1);
        r.connect(3, 0, 10, 2);
        auto* tap = r.tap(10, 0, 10, 1);
        r.run(static_cast<int>(left.size()), slice);

        // Here w + 1 is 2.5, so s is 0.4 and its limit of 0.5 does not apply. Sample 0 has left
        // -0.3 and right 0.5: mid is 0.08 and side 0.48, giving -0.4 and 0.56.
        const float w = 1.5f, s = 1.0f / (w + 1.0f);

        for (std::size_t i = 0; i < left.size(); ++i)
        {
            const float mid = s * (left[i] + right[i]), side = s * w * (right[i] - left[i]);
            ASSERT_EQ(tap->samples(0)[i], mid - side) << "slices of " << slice << ", " << i;
            ASSERT_EQ(tap->samples(1)[i], mid + side) << "slices of " << slice << ", " << i;
        }
    }
}

TEST(Routing, inputSelectorTakesTheSecondInputFromHalfOrItsAlternative)
{
    struct Case
    {
        float selector;
        bool secondConnected;
        float expected;
    };

    // A selector of exactly 0.5 already takes the second input. The constant 2 is sent in every
    // case but must show only in the last one, where the second input is not connected.
    for (auto c : {Case{0.2f, true, 5.0f}, Case{0.5f, true, 7.0f}, Case{1.0f, false, 2.0f}})
    {
        Rig r;
        r.constant(1, 5.0f);
        r.constant(2, 7.0f);
        r.constant(3, c.selector);
        r.add(UGSelectIn::typeId, 10);
        r.connect(1, 0, 10, 0);
        r.connect(3, 0, 10, 2);

        if (c.secondConnected)
            r.connect(2, 0, 10, 1);

        auto* tap = r.tap(10);
        r.send(10, UgEvent::makeFloat(UgEvent::setConstant, 2.0f));
        r.run(3);

        EXPECT_EQ(tap->samples()[2], c.expected) << c.selector;
    }
}

TEST(Routing, signalInputsAreReadSampleBySampleBesideConstantsAndUnconnectedOnes)
{
    // 7 values over 40 samples: whole groups of the block loops and a remainder.
    std::vector<float> a, control;
    for (int i = 0; i < 40; ++i)
    {
        a.push_back((std::vector<float>{0.5f, -2.0f, 3.25f, 0.0f, 1.0f, -0.75f,
                                        4.0f})[static_cast<std::size_t>(i % 7)]);
        // Stepping by 3 pairs the values in another order than a's. They include 0.5 and 0.49 on
        // either side of the selector's switch, and -1 and 1.5, which take a crossfade position
        // out of range.
        control.push_back((std::vector<float>{0.2f, 0.8f, 0.5f, -1.0f, 1.5f, 0.49f,
                                              0.25f})[static_cast<std::size_t>((i * 3) % 7)]);
    }

    struct Input
    {
        Feed::Kind kind; // silent: not connected
        std::vector<float> samples;
        float value;
    };
    struct Case
    {
        const char* what;
        int type;
        Input in[3];
        // Sent as the unit's constant, except in the comparison row, which gets its mode instead
        // and does not use this number.
        float event;
        std::function<float(std::size_t)> expected;
    };

    // Limits a crossfade position to the range 0 to 1: a control of 1.5 plus 0.1 becomes 1, and -1
    // plus 0.1 becomes 0.
    auto clamp01 = [](float x) { return x <= 0.0f ? 0.0f : (x >= 1.0f ? 1.0f : x); };
    const Case cases[] = {
        {"selector signal",
         UGSelectIn::typeId,
         {{Feed::Kind::block, a, 0}, {Feed::Kind::constant, {}, 7.0f}, {Feed::Kind::audioRate, control, 0}},
         2.0f,
         [&](std::size_t i) { return control[i] < 0.5f ? a[i] : 7.0f; }},
        {"selector signal, no second input",
         UGSelectIn::typeId,
         {{Feed::Kind::block, a, 0}, {Feed::Kind::silent, {}, 0}, {Feed::Kind::audioRate, control, 0}},
         2.0f,
         [&](std::size_t i) { return control[i] < 0.5f ? a[i] : 2.0f; }},
        {"crossfade position signal",
         UGLinearCrossfade::typeId,
         {{Feed::Kind::block, a, 0}, {Feed::Kind::constant, {}, 6.0f}, {Feed::Kind::audioRate, control, 0}},
         0.1f,
         [&](std::size_t i)
         {
             // The unit's constant is an offset added to the position signal. At sample 0, p is
             // 0.1 + 0.2 = 0.3 and the output 0.5 + 0.3 * 5.5 = 2.15.
             const float p = clamp01(0.1f + control[i]);
             return a[i] + p * (6.0f - a[i]);
         }},
        {"crossfade steady position",
         UGLinearCrossfade::typeId,
         {{Feed::Kind::constant, {}, 6.0f}, {Feed::Kind::block, a, 0}, {Feed::Kind::constant, {}, 0.2f}},
         0.1f,
         [&](std::size_t i)
         {
             const float p = 0.1f + 0.2f;
             return 6.0f + p * (a[i] - 6.0f);
         }},
        {"width signal",
         UGWidenStereo::typeId,
         {{Feed::Kind::block, a, 0}, {Feed::Kind::constant, {}, 1.0f}, {Feed::Kind::audioRate, control, 0}},
         0.5f,
         [&](std::size_t i)
         {
             const float w = control[i] + 0.5f;
             // The scale stops at 0.5 for widths below 1. A control of 0.2 gives w = 0.7 and s =
             // 0.5, while 1.5 gives w = 2 and s = 1/3. The result is mid minus side, the left
             // output, as the tap reads just that port.
             const float s = w + 1.0f < 2.0f ? 0.5f : 1.0f / (w + 1.0f);
             return s * (a[i] + 1.0f) - s * w * (1.0f - a[i]);
         }},
        {"greater than a constant input",
         UGCompare::typeId,
         {{Feed::Kind::block, a, 0}, {Feed::Kind::constant, {}, 0.5f}, {Feed::Kind::silent, {}, 0}},
         -1.0f,
         [&](std::size_t i) { return a[i] > 0.5f ? 1.0f : 0.0f; }},
    };

    for (const auto& c : cases)
    {
        for (int slice : {256, 3})
        {
            Rig r;
            r.add(c.type, 10);

            for (int k = 0; k < 3; ++k)
            {
                // Leaves the port unconnected rather than feeding it silence, so the unit falls
                // back on its own constant or default.
                if (c.in[k].kind == Feed::Kind::silent)
                    continue;

                r.feed(1 + k, c.in[k].kind, c.in[k].samples, c.in[k].value);
                r.connect(1 + k, 0, 10, k);
            }

            if (c.type == UGCompare::typeId)
                r.send(10, UgEvent::makeInt(UgEvent::compareMode, UGCompare::greater));
            else
                r.send(10, UgEvent::makeFloat(UgEvent::setConstant, c.event));

            auto* tap = r.tap(10);
            r.run(static_cast<int>(a.size()), slice);

            for (std::size_t i = 0; i < a.size(); ++i)
                EXPECT_EQ(tap->samples()[i], c.expected(i)) << c.what << ", slices of " << slice << ", " << i;
        }
    }
}

TEST(Routing, wrapGivesTheFlooredRemainder)
{
    struct Case
    {
        float x, m, expected;
    };

    // Negative values wrap upwards, so -0.1 with 0.5 gives 0.4. A negative exact multiple gives
    // the divisor and not zero: -1 with 1 is 1. A divisor of zero returns the value unchanged.
    for (auto c : {Case{-0.1f, 0.5f, 0.4f}, Case{1.3f, 0.5f, 0.3f}, Case{2.25f, 1.0f, 0.25f},
                   Case{-0.25f, 1.0f, 0.75f}, Case{-1.0f, 1.0f, 1.0f}, Case{3.0f, 0.0f, 3.0f}})
    {
        EXPECT_NEAR(UGWrap::wrap(c.x, c.m), c.expected, 1.0e-6f) << c.x << " mod " << c.m;
    }

    Rig r;
    r.feed(1, Feed::Kind::block, {-0.1f, 1.3f});
    r.add(UGWrap::typeId, 10);
    r.connect(1, 0, 10, 0);
    auto* tap = r.tap(10);
    r.send(10, UgEvent::makeFloat(UgEvent::setConstant, 0.5f));
    r.run(2);
    EXPECT_NEAR(tap->samples()[0], 0.4f, 1.0e-6f);
    EXPECT_NEAR(tap->samples()[1], 0.3f, 1.0e-6f);
}

TEST(Routing, wrapTruncatesExactlyAsTheLibraryDoesSignsOfZeroAndNonFiniteValuesIncluded)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The values surround the points where truncation changes character. From 8388608, which is
    // 2^23, every float is whole, and 8388607.5 is the last one with a fraction. 2147483648 no
    // longer fits a 32-bit signed integer, so a plain conversion to int would not do.
    const float cases[] = {0.0f,        -0.0f,         0.3f,       -0.3f,       2.5f,
                           -2.5f,       -0.99999f,     8388607.5f, -8388607.5f, 8388608.0f,
                           -8388609.0f, 2147483648.0f, -3.0e9f,    1.0e30f,     -1.0e30f,
                           inf,         -inf,          1.0e-40f,   -1.0e-40f};

    for (float q : cases)
    {
        const float expected = std::trunc(q);
        const float got = UGWrap::truncate(q);
        EXPECT_EQ(got, expected) << q;
        // Needed beside the comparison above because -0.0 equals 0.0: truncating -0.3 must give a
        // negative zero.
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << q;
    }

    // Kept out of the table because NaN is not equal to itself, so the comparison there would fail
    // even for a correct result.
    EXPECT_TRUE(std::isnan(UGWrap::truncate(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Routing, levelMeterHoldsItsClipFlagForOneSecondOfLaterChunks)
{
    Rig r(48000.0f);
    auto* input = r.feed(1, Feed::Kind::block, {1.5f});
    r.add(UGLevelMeter::typeId, 10);
    r.connect(1, 0, 10, 0);
    r.run(256);
    const auto* reading = static_cast<const UGLevelMeter::Reading*>(r.engine.getModuleValue(-1, 10));
    // The single loud sample comes first and the peak then falls by a factor of 0.9999 on each of
    // the 255 samples after it, to about 1.462.
    EXPECT_NEAR(reading->peak, 1.5f * std::pow(0.9999f, 255.0f), 1.0e-4f);
    EXPECT_EQ(reading->clipping, 1);

    input->kind = Feed::Kind::silent;
    // 47872 is 187 * 256, short of the 48000 samples in a second, so the flag still holds. The
    // next 256 bring the count to 48128 and clear it. The chunk that clipped is not counted: with
    // it the second would already be over here. The same reading pointer shows each new state.
    r.run(47872);
    EXPECT_EQ(reading->clipping, 1);
    r.run(256);
    EXPECT_EQ(reading->clipping, 0);

    Rig exact(48000.0f);
    exact.feed(1, Feed::Kind::block, {1.0f});
    exact.add(UGLevelMeter::typeId, 10);
    exact.connect(1, 0, 10, 0);
    exact.run(1);
    const auto* unclipped = static_cast<const UGLevelMeter::Reading*>(exact.engine.getModuleValue(-1, 10));
    // A level of exactly 1 is not clipping; the signal has to exceed it.
    EXPECT_EQ(unclipped->peak, 1.0f);
    EXPECT_EQ(unclipped->clipping, 0);
}

} // namespace
