/*
 * Puts counting wrappers in front of the C allocation and pthread entries, each of which notes the
 * call and forwards it to the C library. Two tallies are kept: thread-local totals, which
 * HeapCounter reads as differences, and atomic totals for threads whose name matches a prefix set
 * by NamedThreadCounter. The counting code runs inside malloc and the lock calls, so it must not
 * allocate or lock itself, or it would re-enter the wrappers.
 */
#include "support/HeapCounter.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TAV_COUNT_HEAP_CALLS 0
#else
#define TAV_COUNT_HEAP_CALLS 1
#endif

namespace
{
// Plain thread-locals of trivial type: reading them inside malloc takes no memory.
thread_local bool counting = false;
// These totals only grow and are not reset when a counter is made, which is what lets counters
// nest.
thread_local std::int64_t heapCalls = 0;
thread_local std::int64_t lockCalls = 0;

constexpr int maxPrefixes = 4;
std::atomic<int> numPrefixes{0};
const char* prefixes[maxPrefixes] = {};
std::atomic<std::int64_t> namedHeapCalls{0};
std::atomic<std::int64_t> namedLockCalls{0};

#if TAV_COUNT_HEAP_CALLS
/** Whether the calling thread's name starts with a counted prefix; a system call, no memory. */
bool isNamedThread() noexcept
{
    const auto count = numPrefixes.load(std::memory_order_acquire);
    if (count == 0)
        return false;
    // The kernel writes at most 16 bytes including the terminator, so the name stays terminated
    // and a prefix longer than 15 characters cannot match.
    char name[17] = {};
    if (prctl(PR_GET_NAME, name, 0, 0, 0) != 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (std::strncmp(name, prefixes[i], std::strlen(prefixes[i])) == 0)
            return true;
    return false;
}

void countHeapCall() noexcept
{
    heapCalls += counting ? 1 : 0;
    if (isNamedThread())
        namedHeapCalls.fetch_add(1, std::memory_order_relaxed);
}

// The flag is false for calls that count only towards named threads: HeapCounter::locks() covers
// pthread_mutex_lock alone, while NamedThreadCounter::locks() also takes in tries and condition
// waits.
void countLockCall(bool alsoPerThread) noexcept
{
    lockCalls += (counting && alsoPerThread) ? 1 : 0;
    if (isNamedThread())
        namedLockCalls.fetch_add(1, std::memory_order_relaxed);
}

// Finds the next definition after this program's wrapper and caches it. Threads racing on the
// first call may each do the lookup, but they store the same address.
template <typename Function>
Function realFunction(std::atomic<Function>& cache, const char* name, const char* version) noexcept
{
    auto function = cache.load(std::memory_order_acquire);
    if (function == nullptr)
    {
        // glibc can export a symbol in several versions, and the older condition functions expect
        // a different pthread_cond_t layout, so callers name the one they need. Where that version
        // does not exist, the plain lookup below is used.
        void* symbol = version != nullptr ? dlvsym(RTLD_NEXT, name, version) : nullptr;
        if (symbol == nullptr)
            symbol = dlsym(RTLD_NEXT, name);
        function = reinterpret_cast<Function>(symbol);
        cache.store(function, std::memory_order_release);
    }
    return function;
}
#endif
} // namespace

// The totals are cleared before the new prefixes are published. Names past the fourth are dropped,
// and only the pointers are stored.
NamedThreadCounter::NamedThreadCounter(std::initializer_list<const char*> names) noexcept
{
    namedHeapCalls = 0;
    namedLockCalls = 0;
    int count = 0;
    for (auto* name : names)
        if (count < maxPrefixes)
            prefixes[count++] = name;
    // Pairs with the acquire load in isNamedThread, so a thread that sees the count also sees the
    // prefixes written before it.
    numPrefixes.store(count, std::memory_order_release);
}

NamedThreadCounter::~NamedThreadCounter()
{
    numPrefixes.store(0, std::memory_order_release);
}

std::int64_t NamedThreadCounter::allocations() const noexcept
{
    return namedHeapCalls.load();
}

std::int64_t NamedThreadCounter::locks() const noexcept
{
    return namedLockCalls.load();
}

// With 3 heap calls already made under an outer counter, a nested one starts at 3; after 2 more
// calls it reports 2 and the outer one 5.
HeapCounter::HeapCounter() noexcept
    : allocationsAtStart(heapCalls), locksAtStart(lockCalls), wasCounting(counting)
{
    counting = true;
}

// Restoring the earlier state keeps an outer counter running, so nested counters must end in
// reverse order and on the thread that made them.
HeapCounter::~HeapCounter()
{
    counting = wasCounting;
}

std::int64_t HeapCounter::allocations() const noexcept
{
    return heapCalls - allocationsAtStart;
}

std::int64_t HeapCounter::locks() const noexcept
{
    return lockCalls - locksAtStart;
}

bool HeapCounter::isAvailable() noexcept
{
    return TAV_COUNT_HEAP_CALLS != 0;
}

#if TAV_COUNT_HEAP_CALLS
// libstdc++'s operator new calls malloc, so replacing the C entries counts both.
extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);

    void* malloc(std::size_t size)
    {
        countHeapCall();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        countHeapCall();
        return __libc_calloc(count, size);
    }

    // Counts as one request even when the block has to move, because the C library's own entry
    // does the work without coming back through malloc here.
    void* realloc(void* pointer, std::size_t size)
    {
        countHeapCall();
        return __libc_realloc(pointer, size);
    }

    int pthread_mutex_lock(pthread_mutex_t* mutex)
    {
        using Lock = int (*)(pthread_mutex_t*);

        // No function-local static: its guard may itself lock.
        static std::atomic<Lock> real{nullptr};
        auto lock = real.load(std::memory_order_acquire);

        if (lock == nullptr)
        {
            lock = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
            real.store(lock, std::memory_order_release);
        }

        countLockCall(true);
        return lock(mutex);
    }

    int pthread_mutex_trylock(pthread_mutex_t* mutex)
    {
        static std::atomic<int (*)(pthread_mutex_t*)> real{nullptr};
        countLockCall(false);
        return realFunction(real, "pthread_mutex_trylock", nullptr)(mutex);
    }

    int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        static std::atomic<int (*)(pthread_cond_t*, pthread_mutex_t*)> real{nullptr};
        countLockCall(false);
        return realFunction(real, "pthread_cond_wait", "GLIBC_2.3.2")(condition, mutex);
    }

    int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const struct timespec* until)
    {
        static std::atomic<int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> real{nullptr};
        countLockCall(false);
        return realFunction(real, "pthread_cond_timedwait", "GLIBC_2.3.2")(condition, mutex, until);
    }
}
#endif
