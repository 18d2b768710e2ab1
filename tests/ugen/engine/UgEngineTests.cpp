/*
 * Runs a real engine with small test modules and checks how a slice is cut into chunks, when
 * events arrive and what reaches the host's channels. In the slice tests an event-logging module
 * and a chunk listener write into one shared list of strings, so a single comparison covers both
 * the entries and how events and chunks interleave. The output tests render into a prefilled
 * channel, which tells filling, adding and leaving alone apart. The setup tests call registration,
 * creation and lookup without processing audio.
 */
#include "TestModules.h"

#include "ugen/arithmetic/BinaryArithmeticUnit.h"
#include "ugen/arithmetic/UGCopy.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/utility/UGBuffer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

struct EngineSlices : ::testing::Test
{
    // The log pointers are set before the engine is enabled, since rendering writes through them.
    // Chain -2 is the one that targetInputChainModule() addresses, so id 3 here must match the 3
    // in marked().
    EngineSlices()
    {
        registerTestModules(engine);
        engine.createModule(TestEventLog::type, -2, 3);
        moduleAs<TestEventLog>(engine, -2, 3)->log = &log;
        chunks.log = &log;
        engine.setChunkListener(&chunks);
        engine.enable();
    }

    // The mark travels in arg1 and comes back in the log as "event <mark>", which tells events of
    // equal time apart.
    static UgEvent marked(int time, int mark)
    {
        return UgEvent(UgEvent::noteOn).setTime(time).setArg1(mark).targetInputChainModule(3);
    }

    // Null channels suffice because this fixture maps no inputs or outputs. The closing false is
    // the add flag, which matters only where a host channel is written.
    void run(int n, std::vector<UgEvent> events = {}) { engine.process(nullptr, nullptr, n, events, false); }

    UgEngine engine;
    std::vector<std::string> log;
    TestChunkLog chunks;
};

TEST_F(EngineSlices, aSliceWithoutEventsIsCutIntoChunksOfAtMost256Samples)
{
    run(600);
    EXPECT_EQ(log, (std::vector<std::string>{"chunk 0 256", "chunk 256 256", "chunk 512 88"}));
}

TEST_F(EngineSlices, eventsOfEqualTimeArriveTogetherInTheirOrderAtTheStartOfTheirChunk)
{
    // The event at 0 causes no cut, while the two at 100 cause a single one, leaving 256 - 100 =
    // 156 samples for the second chunk.
    run(256, {marked(0, 1), marked(100, 2), marked(100, 3)});
    EXPECT_EQ(log,
              (std::vector<std::string>{"event 1", "chunk 0 100", "event 2", "event 3", "chunk 100 156"}));
}

TEST_F(EngineSlices, eventsPassedOutOfOrderAreSortedStably)
{
    std::vector<UgEvent> events;

    // Times are multiples of 20 from 0 to 180, with ten events on each. For example, i = 1 and i =
    // 11 both give 37 * i % 10 = 7 and so time 140.
    for (int i = 0; i < 100; ++i)
        events.push_back(marked((i * 37) % 10 * 20, i));

    run(256, events);

    std::vector<std::string> expected;

    for (int t = 0; t < 10; ++t)
    {
        // Walking i upwards lists events of one time in the order they were passed, so a sort that
        // swaps equal times fails the comparison.
        for (int i = 0; i < 100; ++i)
            if ((i * 37) % 10 == t)
                expected.push_back("event " + std::to_string(i));

        // The last cut is at 180, so the final chunk takes the remaining 256 - 180 = 76 samples.
        expected.push_back("chunk " + std::to_string(t * 20) + " " + std::to_string(t < 9 ? 20 : 76));
    }

    EXPECT_EQ(log, expected);
}

TEST_F(EngineSlices, anEventBeyondTheSliceArrivesInTheNextSliceShiftedByTheSliceLength)
{
    // Time 300 lies 300 - 256 = 44 samples into the next slice, which is therefore cut into 44 and
    // 212.
    run(256, {marked(300, 1)});
    EXPECT_EQ(log, (std::vector<std::string>{"chunk 0 256"}));

    log.clear();
    run(256);
    EXPECT_EQ(log, (std::vector<std::string>{"chunk 0 44", "event 1", "chunk 44 212"}));
}

TEST_F(EngineSlices, anEventWithANegativeTimeArrivesAtTheStartOfTheFirstChunk)
{
    run(100, {marked(-20, 1)});
    EXPECT_EQ(log, (std::vector<std::string>{"event 1", "chunk 0 100"}));
}

TEST_F(EngineSlices, aSliceOfNoSamplesRendersNothingAndKeepsItsEventsForTheNextSlice)
{
    // A slice of length 0 shifts nothing: the event at 10 still cuts the next slice at 10, and the
    // one at -5 arrives at its start.
    run(0, {marked(-5, 1), marked(10, 2)});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine.getImpl()->getNumPendingEvents(), 2);

    run(64);
    EXPECT_EQ(log, (std::vector<std::string>{"event 1", "chunk 0 10", "event 2", "chunk 10 54"}));
}

TEST_F(EngineSlices, eventsPassedWhileDisabledWaitWithTheirTimesForTheFirstEnabledSlice)
{
    engine.disable();
    run(256, {marked(10, 1)});
    // Disabled slices do not advance event times. After two of them the event at 300 still needs
    // one full enabled slice and arrives at 300 - 256 = 44 in the second.
    run(256, {marked(300, 2)});
    EXPECT_TRUE(log.empty());

    engine.enable();
    run(256);
    EXPECT_EQ(log, (std::vector<std::string>{"chunk 0 10", "event 1", "chunk 10 246"}));

    log.clear();
    run(256);
    EXPECT_EQ(log, (std::vector<std::string>{"chunk 0 44", "event 2", "chunk 44 212"}));
}

TEST_F(EngineSlices, eventsPassedWhileDisabledAreBoundedByTheReservedCapacity)
{
    engine.disable();
    // Two batches of 5000 exceed the capacity, so the pending count stops there and does not grow
    // with what the host passes.
    std::vector<UgEvent> events(5000, marked(0, 0));
    run(256, events);
    run(256, events);
    EXPECT_EQ(engine.getImpl()->getNumPendingEvents(), UgEngine::Impl::pendingCapacity);
}

TEST_F(EngineSlices, aTempoThatIsNotAbovePositiveStores120)
{
    for (float bpm : {0.0f, -5.0f})
    {
        // Setting 90 first proves that the 120 is stored by the rejected value and is not just
        // left over from before.
        engine.setTempo(90.0f);
        engine.setTempo(bpm);
        EXPECT_EQ(engine.getImpl()->getTransport()->tempo, 120.0f);
    }
}

TEST_F(EngineSlices, aSampleRateChangeBelowTheThresholdChangesNothing)
{
    engine.setSampleRate(44100.0f);
    engine.setSampleRate(44100.00001f);
    // For this module type the untyped value pointer leads to its vector of received rates, so a
    // single entry means the second call was not passed on.
    auto* rates = static_cast<std::vector<float>*>(engine.getModuleValue(-2, 3));
    ASSERT_NE(rates, nullptr);
    EXPECT_EQ(*rates, std::vector<float>{44100.0f});
    EXPECT_EQ(engine.getImpl()->getControlInterval(), 17);
}

TEST_F(EngineSlices, aModuleCreatedAfterTheRateIsKnownGetsItAtCreation)
{
    engine.setSampleRate(48000.0f);
    engine.createModule(TestEventLog::type, -1, 7);
    EXPECT_EQ(moduleAs<TestEventLog>(engine, -1, 7)->rates, std::vector<float>{48000.0f});
}

TEST(UgEngineSetup, registeringATypeIdASecondTimeKeepsTheFirstFactory)
{
    UgEngine engine;
    engine.registerModuleType(UG2Add::typeId, &TestProbe::create);
    engine.createModule(UG2Add::typeId, -1, 5);
    // The cast fails although the module exists, which shows that the engine's own factory for
    // this type built it and not TestProbe::create.
    EXPECT_EQ(moduleAs<TestProbe>(engine, -1, 5), nullptr);
    EXPECT_NE(engine.findModule(-1, 5), nullptr);
}

TEST(UgEngineSetup, unknownModulesAndValuesAreNull)
{
    UgEngine engine;
    EXPECT_EQ(engine.findModule(-1, 9), nullptr);
    EXPECT_EQ(engine.getModuleValue(-1, 9), nullptr);
    // An unregistered type yields -1 and creates nothing. The module made next does exist but
    // offers no value, so null from getModuleValue() does not prove that a module is absent.
    EXPECT_EQ(engine.createModule(4711, -1, 9), -1);
    engine.createModule(UG2Add::typeId, -1, 9);
    EXPECT_EQ(engine.getModuleValue(-1, 9), nullptr);
    EXPECT_STREQ(UgEngine::getVersionString(), "2.0.4");
}

TEST(UgEngineSetup, pitchConvertsToFrequencyWithNote64AtX0)
{
    struct Case
    {
        float x, hz;
    };

    // One unit of x spans 64 semitones, so x = (note - 64) / 64: note 69 gives 5/64 and 440 Hz,
    // and x = 1 is note 128, 59 semitones above that.
    for (auto c : {Case{0.0f, 329.628f}, Case{5.0f / 64.0f, 440.0f}, Case{-4.0f / 64.0f, 261.626f},
                   Case{1.0f, 440.0f * std::pow(2.0f, 59.0f / 12.0f)}})
        EXPECT_NEAR(fastExp2(c.x), c.hz, c.hz * 2.0e-4f) << c.x;
}

//==============================================================================
struct EngineOutputs : ::testing::Test
{
    EngineOutputs()
    {
        registerTestModules(engine);
        engine.createModule(TestSource::type, -1, 1);
        engine.setNumOutputs(1);
        engine.setOutputMapping(0, 1, 0);
        engine.setOutputEnabled(0, true);
        engine.enable();
    }

    UgEngine engine;
    // The engine writes through outputs into this storage, so the vector must keep its size, and
    // it must be declared before the array that takes its address.
    std::vector<float> channel = std::vector<float>(300, 0.25f);
    float* outputs[1] = {channel.data()};
};

TEST_F(EngineOutputs, aConstantPortFillsOrAddsToTheHostChannel)
{
    auto* source = moduleAs<TestSource>(engine, -1, 1);
    source->kind = TestSource::Kind::constant;
    source->value = 0.5f;

    engine.process(nullptr, outputs, 300, {}, false);
    EXPECT_EQ(channel, std::vector<float>(300, 0.5f));

    // The first call replaced the 0.25 with 0.5, so adding a second 0.5 gives 1.0.
    engine.process(nullptr, outputs, 300, {}, true);
    EXPECT_EQ(channel, std::vector<float>(300, 1.0f));
}

TEST_F(EngineOutputs, aSilentPortZeroesTheChannelOrLeavesItWhenAdding)
{
    moduleAs<TestSource>(engine, -1, 1)->kind = TestSource::Kind::silent;

    // Adding comes first, while the channel still holds its initial 0.25; the replacing call then
    // has something to clear.
    engine.process(nullptr, outputs, 300, {}, true);
    EXPECT_EQ(channel, std::vector<float>(300, 0.25f));

    engine.process(nullptr, outputs, 300, {}, false);
    EXPECT_EQ(channel, std::vector<float>(300, 0.0f));
}

TEST_F(EngineOutputs, aBlockPortIsCopiedChunkByChunk)
{
    auto* source = moduleAs<TestSource>(engine, -1, 1);
    source->value = 0.0f;
    engine.process(nullptr, outputs, 300, {}, false);

    EXPECT_EQ(channel[0], 0.0f);
    // The expected value is the sample's index within its chunk, so it restarts at 256 and ends at
    // 299 - 256 = 43.
    EXPECT_EQ(channel[255], 255.0f);
    EXPECT_EQ(channel[256], 0.0f);
    EXPECT_EQ(channel[299], 43.0f);
}

TEST_F(EngineOutputs, aHostInputReachesItsMappedBuffer)
{
    engine.createModule(UGBuffer::typeId, -2, 2);
    engine.setNumInputs(1);
    engine.setInputMapping(0, 2, 0);
    engine.setInputEnabled(0, true);
    engine.createModule(UGCopy::typeId, -1, 3);
    // This replaces the fixture's mapping of output 0, so the channel now receives the copy module
    // and no longer the test source.
    engine.setOutputMapping(0, 3, 0);

    std::vector<float> input(300);

    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(i) * 0.5f;

    const float* inputs[1] = {input.data()};
    engine.connect(-2, 2, 0, -1, 3, 0);
    engine.process(inputs, outputs, 300, {}, false);
    EXPECT_EQ(channel, input);

    // With the input disabled the mapped buffer has to deliver silence, not the samples left from
    // the previous slice.
    engine.setInputEnabled(0, false);
    engine.process(inputs, outputs, 300, {}, false);
    EXPECT_EQ(channel, std::vector<float>(300, 0.0f));
}

// Being enabled is not enough to render: a module in either chain stays untouched unless an output
// mapping or a root module leads to it.
TEST(EngineReachability, nothingIsRenderedWithoutOutputMappingsOrRootModules)
{
    UgEngine engine;
    registerTestModules(engine);
    engine.createModule(TestCounter::type, -1, 1);
    engine.createModule(TestCounter::type, -2, 1);
    engine.enable();
    engine.process(nullptr, nullptr, 256, {}, false);

    EXPECT_EQ(moduleAs<TestCounter>(engine, -1, 1)->renders, 0);
    EXPECT_EQ(moduleAs<TestCounter>(engine, -2, 1)->renders, 0);
    EXPECT_FALSE(engine.findModule(-1, 1)->isActive());
}

} // namespace
