/*
 * Turns the whole mapping list into lookup tables, all of it in the constructor. Positions of
 * entries with equal keys end up side by side in one array, and a hash table holds where each such
 * run starts and how long it is. Entries without a key go to a list of their own, and a second
 * hash table leads from filter id to filter. Both tables probe linearly and stay at most half
 * full; the free slots are what ends an unsuccessful search.
 */
#include "mappings/MappingIndex.h"

#include "mappings/Filter.h"

namespace controller
{

namespace
{
/** A power of two at least twice `count`, so that probes stay short. */
std::size_t tableSizeFor(std::size_t count)
{
    std::size_t size = 4;
    // The result is never below 4, so the mask made from it is valid even for no entries; a count
    // of 3 gives 8, as 4 is less than 6.
    while (size < count * 2)
        size *= 2;
    return size;
}

std::uint32_t mix(std::uint32_t h) noexcept
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}
} // namespace

MappingIndex::MappingIndex(std::vector<Entry> entriesToIndex) : entries(std::move(entriesToIndex))
{
    std::vector<MatchKey> keys;
    keys.reserve(entries.size());
    std::size_t keyedCount = 0;
    for (auto& entry : entries)
    {
        keys.push_back(entry.source->getMatchKey());
        if (keys.back().kind != MatchKey::Kind::none)
            ++keyedCount;
    }

    keySlots.resize(tableSizeFor(keyedCount));
    const auto keyMask = keySlots.size() - 1;
    std::vector<std::uint32_t> slotOfEntry(entries.size(), 0);

    for (std::uint32_t position = 0; position < entries.size(); ++position)
    {
        auto& key = keys[position];
        if (key.kind == MatchKey::Kind::none)
        {
            unkeyed.push_back(position);
            continue;
        }

        auto slot = hashOf(key) & keyMask;
        // Stops at this key's own slot or at the first free one, where a new key starts its run.
        while (keySlots[slot].count != 0 && keySlots[slot].key != key)
            slot = (slot + 1) & keyMask;

        keySlots[slot].key = key;
        ++keySlots[slot].count;
        slotOfEntry[position] = static_cast<std::uint32_t>(slot);
    }

    // A running total of the counts: with keys A, B, A and A's slot ahead of B's, A starts at 0
    // and B at 2, and the loop below fills `keyed` with 0, 2, 1.
    std::uint32_t next = 0;
    for (auto& slot : keySlots)
    {
        slot.first = next;
        next += slot.count;
    }

    keyed.resize(keyedCount);
    std::vector<std::uint32_t> filled(keySlots.size(), 0);
    for (std::uint32_t position = 0; position < entries.size(); ++position)
    {
        if (keys[position].kind == MatchKey::Kind::none)
            continue;

        auto slot = slotOfEntry[position];
        keyed[keySlots[slot].first + filled[slot]++] = position;
    }

    filterSlots.resize(tableSizeFor(entries.size()));
    const auto filterMask = filterSlots.size() - 1;
    for (auto& entry : entries)
    {
        const auto id = entry.filter->getId();
        auto slot = hashOf(id) & filterMask;
        // An id that occurs twice takes a second slot further on, so findFilter() returns the
        // filter of the earlier entry.
        while (filterSlots[slot].filter != nullptr)
            slot = (slot + 1) & filterMask;

        filterSlots[slot] = {id, entry.filter};
    }
}

Filter* MappingIndex::findFilter(int filterId) const noexcept
{
    // A default-constructed index has no slots, and size() - 1 would wrap around.
    if (filterSlots.empty())
        return nullptr;

    const auto mask = filterSlots.size() - 1;
    for (auto slot = hashOf(filterId) & mask;; slot = (slot + 1) & mask)
    {
        auto& candidate = filterSlots[slot];
        if (candidate.filter == nullptr)
            return nullptr;
        if (candidate.id == filterId)
            return candidate.filter;
    }
}

const MappingIndex::KeySlot* MappingIndex::findKey(const MatchKey& key) const noexcept
{
    if (keySlots.empty())
        return nullptr;

    const auto mask = keySlots.size() - 1;
    for (auto slot = hashOf(key) & mask;; slot = (slot + 1) & mask)
    {
        auto& candidate = keySlots[slot];
        if (candidate.count == 0)
            return nullptr;
        if (candidate.key == key)
            return &candidate;
    }
}

std::uint32_t MappingIndex::hashOf(const MatchKey& key) noexcept
{
    return mix(static_cast<std::uint32_t>(key.number) ^
               (static_cast<std::uint32_t>(key.channel) * 0x9e3779b9U) ^
               (static_cast<std::uint32_t>(key.kind) << 28));
}

std::uint32_t MappingIndex::hashOf(int filterId) noexcept
{
    return mix(static_cast<std::uint32_t>(filterId));
}

} // namespace controller
