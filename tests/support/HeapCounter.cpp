#include "support/HeapCounter.h"

#include <atomic>
#include <cstddef>
#include <dlfcn.h>
#include <pthread.h>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TAV_COUNT_HEAP_CALLS 0
#else
#define TAV_COUNT_HEAP_CALLS 1
#endif

namespace
{
// Plain thread-locals of trivial type: reading them inside malloc takes no memory.
thread_local bool counting = false;
thread_local std::int64_t heapCalls = 0;
thread_local std::int64_t lockCalls = 0;
} // namespace

HeapCounter::HeapCounter() noexcept
    : allocationsAtStart(heapCalls), locksAtStart(lockCalls), wasCounting(counting)
{
    counting = true;
}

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
        heapCalls += counting ? 1 : 0;
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        heapCalls += counting ? 1 : 0;
        return __libc_calloc(count, size);
    }

    void* realloc(void* pointer, std::size_t size)
    {
        heapCalls += counting ? 1 : 0;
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

        lockCalls += counting ? 1 : 0;
        return lock(mutex);
    }
}
#endif
