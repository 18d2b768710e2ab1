#pragma once

#include <cstdint>

class RowAttr;

/**
    The audio thread's private copy of a row's raw storage. update() copies only
    when the row or its change counter differs from the last copy, or when more
    steps are asked for than were copied; otherwise it only reads the counter.
    The buffer (16-byte aligned, sized for 1024 steps of the kind) is allocated
    once when the cache is made; update() never allocates or blocks beyond the
    row's short spin lock.
*/
class RowCache
{
public:
    /** Allocates on the calling thread (message thread). Throws std::bad_alloc. */
    explicit RowCache(int kind);
    ~RowCache();

    RowCache(const RowCache&) = delete;
    RowCache& operator=(const RowCache&) = delete;

    /**
        Brings the first `count` steps (0 .. 1024) up to date; a smaller count
        never shrinks what is held. Returns whether anything was copied. The
        row's kind must be the cache's. Audio thread.
    */
    bool update(const RowAttr& row, int count) noexcept;

    int getKind() const noexcept { return kind; }
    int getNumStepsCopied() const noexcept { return stepsCopied; }

    /** Raw storage of the row's kind, unconstrained; read with StepValues::readStep. */
    const std::uint8_t* getData() const noexcept { return data; }

private:
    int kind;
    int bufferSize;
    std::uint8_t* data;
    std::uint64_t sourceId = 0;
    std::int32_t seenCount = 0;
    int stepsCopied = 0;
};
