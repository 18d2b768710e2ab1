#include "values/heap/DeepEquality.h"

#include "values/heap/ElementListObj.h"
#include "values/heap/MapObj.h"

#include <cstring>

namespace vm
{

namespace
{
bool isContainer(Tag tag) noexcept
{
    return tag == tagTuple || tag == tagArray || tag == tagMap;
}
} // namespace

bool DeepEquality::equal(const Object* a, const Object* b)
{
    if (a == nullptr || b == nullptr)
        return false;

    if (a == b)
        return true;

    if (!isContainer(a->getTag()))
        return a->equals(b);

    if (a->getTag() != b->getTag())
        return false;

    // The outermost pair cannot come round again; only nested pairs are remembered.
    if (depth == 0)
        return equalContainers(a, b);

    auto* bucket = bucketFor(a, b);

    for (int way = 0; way < 2; ++way)
        if (bucket[way].a == a && bucket[way].b == b)
            return bucket[way].equal;

    const bool result = equalContainers(a, b);
    // Written after the walk, which may have used this bucket for deeper pairs.
    bucket[1] = bucket[0];
    bucket[0] = {a, b, result};
    return result;
}

bool DeepEquality::equalContainers(const Object* a, const Object* b)
{
    ++containerVisits;
    ++depth;
    const bool result =
        a->getTag() == tagMap
            ? sameEntries(static_cast<const MapObj&>(*a), static_cast<const MapObj&>(*b))
            : sameElements(static_cast<const ElementListObj&>(*a), static_cast<const ElementListObj&>(*b));
    --depth;
    return result;
}

bool DeepEquality::sameElements(const ElementListObj& a, const ElementListObj& b)
{
    const int count = a.getCount();

    if (b.getCount() != count)
        return false;

    for (int i = 0; i < count; ++i)
    {
        auto* x = a.get(i);
        auto* y = b.get(i);

        if (x == nullptr || y == nullptr ? x != y : !equal(x, y))
            return false;
    }

    return true;
}

bool DeepEquality::sameEntries(const MapObj& a, const MapObj& b)
{
    if (a.size() != b.size())
        return false;

    for (auto* e = a.getFirstEntry(); e != nullptr; e = e->next)
    {
        const MapObj::Entry* match = nullptr;

        for (auto* o = b.getFirstEntry(); o != nullptr && match == nullptr; o = o->next)
            if (equal(o->key, e->key))
                match = o;

        if (match == nullptr || match->value == nullptr || e->value == nullptr ||
            !equal(e->value, match->value))
            return false;
    }

    return true;
}

DeepEquality::Slot* DeepEquality::bucketFor(const Object* a, const Object* b) noexcept
{
    if (!slotsCleared)
    {
        std::memset(static_cast<void*>(slots), 0, sizeof(slots));
        slotsCleared = true;
    }

    const auto x = reinterpret_cast<std::uintptr_t>(a) >> 4;
    const auto y = reinterpret_cast<std::uintptr_t>(b) >> 4;
    const std::uint64_t hash = (x * 0x9E3779B97F4A7C15ull) ^ (y * 0xC2B2AE3D27D4EB4Full);
    return slots + 2 * ((hash >> 32) & (numBuckets - 1));
}

} // namespace vm
