#pragma once

#include "values/heap/Object.h"

#include <cstdint>

namespace vm
{

class ElementListObj;
class MapObj;

/**
    Value equality through tuples, arrays and maps, as Object::equals defines it.

    Values are immutable and may share sub-values, so two values built alike
    can hold the same pair of sub-values at many places. One comparison
    remembers the outcome for pairs of containers it has already compared and
    does not descend into them again, which keeps it linear in the size of the
    values however much they share. The memory for that lives inside this
    object (a fixed table, filled only when containers nest), so comparing
    needs no allocation and may run on the audio thread. The table is a cache:
    when two pairs meet in one slot the later wins, and a forgotten pair is
    simply compared again.

    The walk keeps its own stack (vm::WalkStack), so values nested hundreds of
    thousands of levels deep compare on a normal thread stack. Values nested
    deeper than its inline frames take the rest of that stack from the pool of
    the first value; when the pool cannot hold it, equal() throws
    rt::AllocError, as making a value would.

    Make one on the stack for one comparison; not thread-safe.
*/
class DeepEquality
{
public:
    DeepEquality() noexcept {}

    /** Whether the values are equal; the same object is always equal, null never.
        Throws rt::AllocError when a deep walk finds no room for its stack in the pool. */
    bool equal(const Object* a, const Object* b);

    /** How many pairs of containers this comparison has walked through so far. */
    int getContainerVisits() const noexcept { return containerVisits; }

private:
    struct Slot
    {
        const Object* a;
        const Object* b;
        bool equal;
    };

    /** A pair of containers being compared, and how far. */
    struct Frame
    {
        const Object* a;
        const Object* b;
        // Tuples and arrays: the index of the element pair being compared.
        int index;
        // Maps: false while the keys of b are searched for the key of `entry`,
        // true while the values of `entry` and `probe` (its match) are compared.
        bool comparingValues;
        const void* entry;
        const void* probe;
    };

    enum class Outcome
    {
        equal,
        different,
        walk
    };

    /** Settles a pair without walking into it where it can; `walk` means it is a
        pair of containers of one kind, not remembered. */
    Outcome settle(const Object* a, const Object* b, bool nested);

    /** The next pair of the frame to compare, after the pair before came out as
        `lastEqual` (ignored on the first call); false with `result` set when the
        frame's pair of containers is decided. */
    static bool nextPair(Frame& frame, bool first, bool lastEqual, const Object*& x, const Object*& y,
                         bool& result) noexcept;

    void remember(const Object* a, const Object* b, bool result) noexcept;
    Slot* bucketFor(const Object* a, const Object* b) noexcept;

    // Two slots a bucket, the newer first: a map's key pair written between
    // a value's first and second comparison then never pushes the value out.
    static constexpr int numSlots = 256;
    static constexpr int numBuckets = numSlots / 2;
    static_assert((numBuckets & (numBuckets - 1)) == 0, "the bucket index is a mask of the hash");

    // Left uninitialised until the first nested pair needs it: most comparisons
    // are of flat values and should not pay for clearing the table.
    Slot slots[numSlots];
    bool slotsCleared = false;
    int containerVisits = 0;
};

} // namespace vm
