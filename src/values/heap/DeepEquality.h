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
    never allocates and may run on the audio thread. The table is a cache:
    when two pairs meet in one slot the later wins, and a forgotten pair is
    simply compared again.

    Make one on the stack for one comparison; not thread-safe.
*/
class DeepEquality
{
public:
    DeepEquality() noexcept {}

    /** Whether the values are equal; the same object is always equal, null never. */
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

    bool equalContainers(const Object* a, const Object* b);
    bool sameElements(const ElementListObj& a, const ElementListObj& b);
    bool sameEntries(const MapObj& a, const MapObj& b);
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
    int depth = 0;
    int containerVisits = 0;
};

} // namespace vm
