/*
 * Compares two values depth first without recursing into nested containers. The loop in equal()
 * asks nextPair() for the next pair of the top frame and passes it to settle(), which either
 * answers at once or has a new frame pushed. When a frame is decided it is popped, its outcome
 * goes into the table, and lastEqual carries it to the frame below.
 */
#include "values/heap/DeepEquality.h"

#include "values/heap/ElementListObj.h"
#include "values/heap/MapObj.h"
#include "values/heap/WalkStack.h"

#include <cstring>

namespace vm
{

namespace
{
bool isContainer(Tag tag) noexcept
{
    return tag == tagTuple || tag == tagArray || tag == tagMap;
}

rt::MemoryPool& poolOf(const Object& container) noexcept
{
    return container.getTag() == tagMap ? static_cast<const MapObj&>(container).getPool()
                                        : static_cast<const ElementListObj&>(container).getPool();
}
} // namespace

bool DeepEquality::equal(const Object* a, const Object* b)
{
    // The outermost pair cannot come round again; only nested pairs are remembered.
    const auto outermost = settle(a, b, false);

    if (outermost != Outcome::walk)
        return outermost == Outcome::equal;

    // Only a pair of non-null containers with the same tag gets here, which the casts in poolOf()
    // and nextPair() rely on.
    WalkStack<Frame> stack(poolOf(*a));
    stack.push(Frame{a, b, 0, false, nullptr, nullptr});
    ++containerVisits;

    bool entering = true;
    bool lastEqual = false;

    for (;;)
    {
        const Object* x = nullptr;
        const Object* y = nullptr;
        bool result = false;

        if (nextPair(stack.top(), entering, lastEqual, x, y, result))
        {
            const auto outcome = settle(x, y, true);

            if (outcome == Outcome::walk)
            {
                stack.push(Frame{x, y, 0, false, nullptr, nullptr});
                ++containerVisits;
                entering = true;
            }
            else
            {
                lastEqual = outcome == Outcome::equal;
                entering = false;
            }

            continue;
        }

        // Copied before the pop, since the frame that holds them goes away with it.
        const auto* decidedA = stack.top().a;
        const auto* decidedB = stack.top().b;
        stack.pop();

        if (stack.isEmpty())
            return result;

        // Written after the walk, which may have used this bucket for deeper pairs.
        remember(decidedA, decidedB, result);
        lastEqual = result;
        entering = false;
    }
}

DeepEquality::Outcome DeepEquality::settle(const Object* a, const Object* b, bool nested)
{
    if (a == nullptr || b == nullptr)
        return Outcome::different;

    if (a == b)
        return Outcome::equal;

    // Testing a alone is enough: a container b then falls to a's own equals(), and past the tag
    // check below both are containers.
    if (!isContainer(a->getTag()))
        return a->equals(b) ? Outcome::equal : Outcome::different;

    if (a->getTag() != b->getTag())
        return Outcome::different;

    if (nested)
    {
        auto* bucket = bucketFor(a, b);

        // Matches in this order only: a remembered (a, b) does not answer for (b, a), which is
        // walked afresh.
        for (int way = 0; way < 2; ++way)
            if (bucket[way].a == a && bucket[way].b == b)
                return bucket[way].equal ? Outcome::equal : Outcome::different;
    }

    return Outcome::walk;
}

bool DeepEquality::nextPair(Frame& frame, bool entering, bool lastEqual, const Object*& x, const Object*& y,
                            bool& result) noexcept
{
    if (frame.a->getTag() != tagMap)
    {
        auto& a = static_cast<const ElementListObj&>(*frame.a);
        auto& b = static_cast<const ElementListObj&>(*frame.b);

        if (entering)
        {
            if (a.getCount() != b.getCount())
                return result = false;

            // The loop below increments first, so it starts at element 0. For [1, null, 3] and [1,
            // null, 4] it returns pair 0, skips pair 1 and returns pair 2, whose inequality ends
            // the frame on the next call.
            frame.index = -1;
        }
        else if (!lastEqual)
        {
            return result = false;
        }

        while (++frame.index < a.getCount())
        {
            x = a.get(frame.index);
            y = b.get(frame.index);

            // Two unset elements match; one unset element matches nothing.
            if (x != nullptr && y != nullptr)
                return true;

            if (x != y)
                return result = false;
        }

        result = true;
        return false;
    }

    auto& a = static_cast<const MapObj&>(*frame.a);
    auto& b = static_cast<const MapObj&>(*frame.b);
    auto* entry = static_cast<const MapObj::Entry*>(frame.entry);
    auto* probe = static_cast<const MapObj::Entry*>(frame.probe);

    // Each entry of a finds the first entry of b with an equal key, whose value must then be equal.
    if (entering || frame.comparingValues)
    {
        if (entering)
        {
            if (a.size() != b.size())
                return result = false;

            entry = a.getFirstEntry();
        }
        else if (!lastEqual)
        {
            return result = false;
        }
        else
        {
            entry = entry->next;
        }

        if (entry == nullptr)
        {
            result = true;
            return false;
        }

        probe = b.getFirstEntry();
        // The key search restarts at b's first entry for each entry of a, so order does not matter
        // but costs time: three keys stored in reverse order take 3 + 2 + 1 = 6 key comparisons.
        frame.comparingValues = false;
    }
    else if (lastEqual)
    {
        // A null value makes the maps different even when both are null, unlike two unset list
        // elements.
        if (probe->value == nullptr || entry->value == nullptr)
            return result = false;

        frame.comparingValues = true;
        x = entry->value;
        y = probe->value;
        return true;
    }
    else
    {
        probe = probe->next;
    }

    if (probe == nullptr)
        return result = false;

    frame.entry = entry;
    frame.probe = probe;
    x = probe->key;
    y = entry->key;
    return true;
}

void DeepEquality::remember(const Object* a, const Object* b, bool result) noexcept
{
    auto* bucket = bucketFor(a, b);
    bucket[1] = bucket[0];
    bucket[0] = {a, b, result};
}

DeepEquality::Slot* DeepEquality::bucketFor(const Object* a, const Object* b) noexcept
{
    if (!slotsCleared)
    {
        // A zeroed slot cannot match by accident, because settle() turns null pointers away before
        // it looks here.
        std::memset(static_cast<void*>(slots), 0, sizeof(slots));
        slotsCleared = true;
    }

    const auto x = reinterpret_cast<std::uintptr_t>(a) >> 4;
    const auto y = reinterpret_cast<std::uintptr_t>(b) >> 4;
    const std::uint64_t hash = (x * 0x9E3779B97F4A7C15ull) ^ (y * 0xC2B2AE3D27D4EB4Full);
    // The mask gives a bucket from 0 to 127 and doubling gives its first slot: bucket 5 is slots
    // 10 and 11.
    return slots + 2 * ((hash >> 32) & (numBuckets - 1));
}

} // namespace vm
