/*
 * Runs small module graphs through a UgEngine and checks what UGBounds, UGCopy, UGChainState and
 * UGBuffer put out. The graph tests create their modules, wire them up to a TestProbe, process a
 * block and then read the samples and flags the probe took down. Wiring comes before run, which
 * enables the engine and processes with neither host input nor output.
 */
#include "TestModules.h"

#include "ugen/arithmetic/UGBounds.h"
#include "ugen/arithmetic/UGCopy.h"
#include "ugen/utility/UGBuffer.h"
#include "ugen/utility/UGChainState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct Utility : ::testing::Test
{
    Utility() { registerTestModules(engine); }

    TestProbe* probe(int chain, int sourceId, int port = 0)
    {
        // The probe takes the fixed id 99, so a chain has room for one and its other modules need
        // other ids.
        engine.createModule(TestProbe::type, chain, 99);
        engine.connect(chain, sourceId, port, chain, 99, 0);
        return moduleAs<TestProbe>(engine, chain, 99);
    }

    TestSource* source(int id, TestSource::Kind kind, float value)
    {
        engine.createModule(TestSource::type, -1, id);
        auto* s = moduleAs<TestSource>(engine, -1, id);
        s->kind = kind;
        s->value = value;
        return s;
    }

    void run(int n, std::vector<UgEvent> events = {})
    {
        engine.enable();
        engine.process(nullptr, nullptr, n, events, false);
    }

    UgEngine engine;
};

TEST_F(Utility, boundsClampsToTheDefaultLimits)
{
    UGBounds bounds;

    for (auto [in, out] : {std::pair{1.5f, 1.0f}, std::pair{-3.0f, -1.0f}, std::pair{0.25f, 0.25f}})
        EXPECT_EQ(bounds.clamp(in), out) << in;

    // A NaN must not get through; it ends at the lower limit.
    EXPECT_EQ(bounds.clamp(std::nanf("")), -1.0f);
}

TEST_F(Utility, boundsWithZeroOutsideItsLimitsTurnsAnOpenInputIntoTheLowerLimit)
{
    engine.createModule(UGBounds::typeId, -1, 10);
    auto* p = probe(-1, 10);
    // Nothing is connected to input 0, which then counts as 0. The limits 0.2 to 0.8 shut 0 out,
    // so four samples of 0.2 are due.
    run(4, {UgEvent::makeFloat(UgEvent::lowerBound, 0.2f).targetOutputChainModule(10),
            UgEvent::makeFloat(UgEvent::upperBound, 0.8f).targetOutputChainModule(10)});

    EXPECT_TRUE(p->constant);
    EXPECT_FALSE(p->silent);
    EXPECT_EQ(p->samples, std::vector<float>(4, 0.2f));
}

TEST_F(Utility, boundsClampsABlockSignal)
{
    source(1, TestSource::Kind::block, -2.0f);
    engine.createModule(UGBounds::typeId, -1, 10);
    engine.connect(-1, 1, 0, -1, 10, 0);
    auto* p = probe(-1, 10);
    run(5);

    // Fits a rising input of -2, -1, 0, 1, 2, whose two ends are cut to the limits.
    EXPECT_EQ(p->samples, (std::vector<float>{-1, -1, 0, 1, 1}));
}

TEST_F(Utility, copyOfAConstantInputIsAConstantWithTheSameValue)
{
    source(1, TestSource::Kind::constant, 0.75f);
    engine.createModule(UGCopy::typeId, -1, 10);
    engine.connect(-1, 1, 0, -1, 10, 0);
    auto* p = probe(-1, 10);
    run(3);

    EXPECT_TRUE(p->constant);
    EXPECT_EQ(p->samples, std::vector<float>(3, 0.75f));
}

TEST_F(Utility, chainStateInTheOutputChainGivesMinusOne)
{
    engine.createModule(UGChainState::typeId, -1, 10);
    auto* p = probe(-1, 10);
    run(2);

    EXPECT_TRUE(p->constant);
    EXPECT_EQ(p->samples, std::vector<float>(2, -1.0f));
}

TEST_F(Utility, bufferWithCheckSilenceMarksAnAllZeroHostChunkSilent)
{
    // The buffer sits in the input chain, -2, and feeds a probe in the output chain, -1, so this
    // connection crosses chains.
    engine.createModule(UGBuffer::typeId, -2, 2);
    engine.setNumInputs(1);
    engine.setInputMapping(0, 2, 0);
    engine.setInputEnabled(0, true);
    engine.createModule(TestProbe::type, -1, 99);
    engine.connect(-2, 2, 0, -1, 99, 0);
    auto* p = moduleAs<TestProbe>(engine, -1, 99);

    std::vector<float> zeros(16, 0.0f);
    const float* inputs[1] = {zeros.data()};
    engine.enable();
    engine.process(inputs, nullptr, 16,
                   {UgEvent::makeBool(UgEvent::checkSilence, true).targetInputChainModule(2)}, false);
    EXPECT_TRUE(p->silent);

    zeros[7] = 0.5f;
    engine.process(inputs, nullptr, 16, {}, false);
    EXPECT_FALSE(p->silent);
    // The probe appends block after block: the second one starts at index 16, so its sample 7 is
    // at 23.
    EXPECT_EQ(p->samples[16 + 7], 0.5f);
}

} // namespace
