/*
 * Proves that UgEngine's block processing neither allocates through operator new nor locks a
 * mutex. Replacements for the global allocation operators and for pthread_mutex_lock add to
 * counters while a switch is on, and then do the real work. The first test builds a busy module
 * graph and turns the switch on around repeated process calls; the second shows that the counters
 * do respond.
 */
#include "TestModules.h"

// The replaced operators below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
std::atomic<int> locks{0};
} // namespace

// The test program replaces the global allocator and the mutex entry so that it can see
// whether the engine's block processing reaches either.
void* operator new(std::size_t size)
{
    if (counting.load())
        ++allocations;

    // malloc may return null for size 0, which would be mistaken for running out of memory.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    // Forwarding means that an array allocation is counted once, in the operator above.
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    // RTLD_NEXT skips this definition and finds the library's own; a plain lookup could return
    // this function and recurse.
    static Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));

    if (counting.load())
        ++locks;

    return real(mutex);
}

namespace
{

TEST(EngineRealTime, blockProcessingNeitherAllocatesNorLocks)
{
    UgEngine engine;
    registerTestModules(engine);

    // A chain of 32 adders fed by a block source, with a feedback pair at its end.
    engine.createModule(TestSource::type, -1, 1);
    int previous = 1;

    for (int id = 10; id < 42; ++id)
    {
        engine.createModule(11, -1, id);
        engine.connect(-1, previous, 0, -1, id, 0);
        previous = id;
    }

    engine.createModule(7, -1, 50);
    engine.createModule(7, -1, 51);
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

    // The times are unsorted and run past the 512-sample block: i = 1 gives 219 and i = 3 gives
    // 657.
    for (int i = 0; i < 1000; ++i)
        events.push_back(UgEvent::makeFloat(UgEvent::setConstant, 0.001f * static_cast<float>(i))
                             .setTime((i * 7919) % 700)
                             .targetOutputChainModule(10 + i % 32));

    // One block runs uncounted, so setup done on the first call does not enter the totals.
    engine.process(nullptr, outputs, 512, events, false);

    counting = true;

    for (int round = 0; round < 20; ++round)
        engine.process(nullptr, outputs, 512, events, round % 2 == 0);

    // Switched off before the checks, since the test framework may allocate or lock by itself.
    counting = false;

    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(locks.load(), 0);
}

TEST(EngineRealTime, theCountersSeeAllocationsAndLocks)
{
    counting = true;
    // A direct call is used because a compiler may drop a matching new and delete expression.
    void* p = ::operator new(16);
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
    counting = false;
    ::operator delete(p);

    EXPECT_GE(allocations.load(), 1);
    EXPECT_GE(locks.load(), 1);
    // The other test expects totals of exactly 0, so the counts made here must not remain if it
    // runs later.
    allocations = 0;
    locks = 0;
}

} // namespace
