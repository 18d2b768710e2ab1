#pragma once

#include "foundation/memory/MemoryPool.h"

#include <cassert>
#include <type_traits>

namespace vm
{

/**
    The explicit stack of a walk through nested values, so that a value nested
    as deep as the pool can hold never costs the thread's own stack more than a
    fixed amount (the values that patches and scripts build can be nested
    hundreds of thousands of levels deep, and walks run on the audio thread's
    normal stack).

    The first `inlineFrames` frames live inside the object, which covers almost
    every value without touching the pool; deeper walks take further chunks of
    frames from the real-time pool and keep them until the stack is destroyed.

    Frame must be trivially copyable. Make one on the stack for one walk; the
    thread of the pool.
*/
template <class Frame, int inlineFrames = 32>
class WalkStack
{
    static_assert(std::is_trivially_copyable_v<Frame>, "frames are copied by assignment into raw chunks");

public:
    explicit WalkStack(rt::MemoryPool& p) noexcept : pool(p) {}

    ~WalkStack()
    {
        for (auto* chunk = firstChunk; chunk != nullptr;)
        {
            auto* next = chunk->next;
            pool.deallocate(chunk);
            chunk = next;
        }
    }

    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;

    bool isEmpty() const noexcept { return depth == 0; }

    /** The number of frames on the stack. */
    int size() const noexcept { return depth; }

    /** The newest frame; the stack must not be empty. */
    Frame& top() noexcept
    {
        assert(depth > 0);
        return chunk == nullptr ? inlined[used - 1] : chunk->frames[used - 1];
    }

    /** Throws rt::AllocError (stack unchanged) when the pool cannot hold another chunk. */
    void push(const Frame& frame)
    {
        if (used == capacityOfCurrent())
            enterNextChunk();

        (chunk == nullptr ? inlined[used] : chunk->frames[used]) = frame;
        ++used;
        ++depth;
    }

    /** Removes the newest frame; the stack must not be empty. */
    void pop() noexcept
    {
        assert(depth > 0);
        --depth;

        if (--used == 0 && depth > 0)
        {
            // Back into the chunk below, which is full; this one stays for the next descent.
            chunk = chunk->previous;
            used = capacityOfCurrent();
        }
    }

private:
    static constexpr int framesPerChunk = 1024;

    struct Chunk
    {
        Chunk* previous;
        Chunk* next;
        Frame frames[framesPerChunk];
    };

    int capacityOfCurrent() const noexcept { return chunk == nullptr ? inlineFrames : framesPerChunk; }

    void enterNextChunk()
    {
        Chunk* next = chunk == nullptr ? firstChunk : chunk->next;

        if (next == nullptr)
        {
            next = static_cast<Chunk*>(pool.allocate(static_cast<int>(sizeof(Chunk))));
            next->previous = chunk;
            next->next = nullptr;
            (chunk == nullptr ? firstChunk : chunk->next) = next;
        }

        chunk = next;
        used = 0;
    }

    rt::MemoryPool& pool;
    // The chunk the top frame is in; null while it is in the inline frames.
    Chunk* chunk = nullptr;
    Chunk* firstChunk = nullptr;
    // Frames used in the current chunk (or the inline frames), and on the whole stack.
    int used = 0;
    int depth = 0;
    Frame inlined[inlineFrames];
};

} // namespace vm
