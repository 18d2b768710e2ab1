/*
 * Runs engine blocks under a counter of heap allocations and mutex locks and expects both counts
 * to stay at zero. One test uses a long chain with a feedback loop and many events, another puts
 * each registered unit between a source and probes. A third allocates and locks on purpose, which
 * shows that a zero count means something. Building, connecting and one first block come before
 * the counter is created, so their allocations stay out of the count.
 */
#include "TestModules.h"

#include "support/HeapCounter.h"
#include "ugen/arithmetic/BinaryArithmeticUnit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <pthread.h>
#include <string>

namespace
{

TEST(EngineRealTime, blockProcessingNeitherAllocatesNorLocks)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    UgEngine engine;
    registerTestModules(engine);

    // A chain of 32 adders fed by a block source, with a feedback pair at its end.
    engine.createModule(TestSource::type, -1, 1);
    int previous = 1;

    for (int id = 10; id < 42; ++id)
    {
        engine.createModule(UG2Add::typeId, -1, id);
        engine.connect(-1, previous, 0, -1, id, 0);
        previous = id;
    }

    engine.createModule(UG2Multiply::typeId, -1, 50);
    engine.createModule(UG2Multiply::typeId, -1, 51);
    // Modules 50 and 51 read each other, so no order of processing can give both a finished input.
    engine.connect(-1, previous, 0, -1, 50, 0);
    engine.connect(-1, 51, 0, -1, 50, 1);
    engine.connect(-1, 50, 0, -1, 51, 0);
    engine.createModule(TestEventLog::type, -2, 3);

    engine.setNumOutputs(1);
    engine.setOutputMapping(0, 51, 0);
    engine.setOutputEnabled(0, true);
    engine.setSampleRate(44100.0f);
    engine.enable();

    std::vector<float> channel(512);
    float* outputs[1] = {channel.data()};
    std::vector<UgEvent> events;
    events.reserve(1000);

    // The times run from 0 to 699 and are not sorted: 0, 219, 438, 657, 176 and so on. Some
    // therefore lie beyond the 512 samples of a block. The targets go round all 32 adders.
    for (int i = 0; i < 1000; ++i)
        events.push_back(UgEvent::makeFloat(UgEvent::setConstant, 0.001f * static_cast<float>(i))
                             .setTime((i * 7919) % 700)
                             .targetOutputChainModule(10 + i % 32));

    engine.process(nullptr, outputs, 512, events, false);

    HeapCounter counter;

    // The same events are passed each time, while the last argument alternates so that both its
    // values are covered.
    for (int round = 0; round < 20; ++round)
        engine.process(nullptr, outputs, 512, events, round % 2 == 0);

    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
}

TEST(EngineRealTime, theCountersSeeAllocationsAndLocks)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    HeapCounter counter;
    // Calls the allocation function directly, because a compiler may remove a plain new expression
    // whose result is not used.
    void* p = ::operator new(16);
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
    ::operator delete(p);

    // At least one, not exactly one, so that other allocations in the process do not fail the
    // test.
    EXPECT_GE(counter.allocations(), 1);
    EXPECT_GE(counter.locks(), 1);
}

struct Counted
{
    std::int64_t allocations, locks;
};

// Builds one unit of the type with every input fed by a source of the given kind and
// every output read by a probe, then counts what ten blocks with events take.
Counted countBlockProcessing(int type, TestSource::Kind kind)
{
    UgEngine engine;
    registerTestModules(engine);

    auto* source =
        dynamic_cast<TestSource*>(engine.findModule(-1, engine.createModule(TestSource::type, -1, 1)));
    source->kind = kind;
    source->value = 0.25f;
    source->step = 0.001f;

    const int unit = engine.createModule(type, -1, 10);
    auto* module = engine.findModule(-1, unit);

    // Minus one differs from the expected zero, so a type that could not be created fails the test
    // instead of passing unmeasured.
    if (module == nullptr)
        return {-1, -1};

    for (int input = 0; input < module->getNumInputs(); ++input)
        engine.connect(-1, 1, 0, -1, unit, input);

    for (int port = 0; port < module->getNumOutputs(); ++port)
    {
        // Probe ids start at 20, clear of the source at 1 and the unit at 10.
        engine.createModule(TestProbe::type, -1, 20 + port);
        engine.connect(-1, unit, port, -1, 20 + port, 0);
    }

    engine.setSampleRate(44100.0f);
    engine.enable();

    std::vector<UgEvent> events;
    events.reserve(64);

    // All times stay below 500 and so inside the block, but out of order: event 13 is at 481,
    // event 14 at 18.
    for (int i = 0; i < 64; ++i)
        events.push_back(UgEvent::makeFloat(UgEvent::setConstant, 0.1f * static_cast<float>(i % 7))
                             .setTime((i * 37) % 500)
                             .targetOutputChainModule(unit));

    engine.process(nullptr, nullptr, 512, events, false);

    HeapCounter counter;

    // Ten blocks stay within what each probe reserved for its samples.
    for (int round = 0; round < 10; ++round)
        engine.process(nullptr, nullptr, 512, events, false);

    return {counter.allocations(), counter.locks()};
}

TEST(EngineRealTime, everyRegisteredUnitProcessesBlocksWithoutAllocatingOrLocking)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    // The list is copied, as the temporary engine is gone after this statement. It never had the
    // test modules registered, so they are not in it.
    const auto types = UgEngine().getImpl()->getRegisteredTypes();
    // Pins the number of types, so adding or removing a unit means changing this line. The loop
    // still runs if it fails.
    EXPECT_EQ(types.size(), 36u);

    for (const int type : types)
    {
        for (const auto kind :
             {TestSource::Kind::block, TestSource::Kind::audioRate, TestSource::Kind::constant})
        {
            const auto counted = countBlockProcessing(type, kind);
            SCOPED_TRACE("type " + std::to_string(type) + ", source kind " +
                         std::to_string(static_cast<int>(kind)));
            EXPECT_EQ(counted.allocations, 0);
            EXPECT_EQ(counted.locks, 0);
        }
    }
}

} // namespace
