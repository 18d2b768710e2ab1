#pragma once

#include <cstdint>

namespace rt
{
class MemoryPool;
}

/**
    A growable, zero-terminated text whose buffer comes from the real-time pool,
    so that the audio thread can build messages and value texts during a tick
    without touching the general heap.

    Used by one thread at a time (in practice the thread that owns the pool).
    Appends grow the buffer by half its capacity; when the pool is exhausted they
    throw rt::AllocError and the string keeps its old text.
*/
class PoolString
{
public:
    explicit PoolString(rt::MemoryPool& pool);

    /** Returns the buffer to the pool. */
    ~PoolString();

    PoolString(const PoolString&) = delete;
    PoolString& operator=(const PoolString&) = delete;

    /** Appends `length` bytes, which may hold zero bytes; 0 (or less) appends and allocates nothing. */
    void append(const char* bytes, int length);

    /** Appends a zero-terminated text; an empty text appends nothing. */
    void append(const char* text);

    /** Appends the number as "%.14g" writes it (a float is widened to double first). */
    void append(float value);
    void append(double value);

    /** Appends the number in decimal. */
    void append(int value);
    void append(std::int64_t value);

    /** The text; allocates the 1-byte empty text when there is no buffer yet. */
    const char* c_str();

    /**
        Hands the buffer to the caller, who returns it to the same pool with
        rt::MemoryPool::deallocate; the string is left empty with no buffer.
    */
    char* release();

    /** Returns the buffer to the pool and leaves the string empty. */
    void clear();

    int length() const noexcept { return textLength; }
    int capacity() const noexcept { return bufferCapacity; }

    /** The pool the buffer comes from. */
    rt::MemoryPool& getPool() const noexcept { return pool; }

private:
    void reserveFor(int added);

    rt::MemoryPool& pool;
    char* buffer = nullptr;
    int bufferCapacity = 0;
    int textLength = 0;
};
