#pragma once

#include "mappings/base/Source.h"

#include <cstdint>
#include <vector>

namespace controller
{

class Filter;
class Mapping;

/**
    An immutable view of the controller mappings for the threads that report and
    deliver events: the mappings in list order, indexed by the event each source
    matches and by filter id, so that an event costs about the same among a
    thousand mappings as among one.

    Built on the message thread from the whole list and never changed after;
    readers only look up, so any number of threads may read one index at once.
*/
class MappingIndex
{
public:
    struct Entry
    {
        Source* source;
        Mapping* mapping;
        Filter* filter;
    };

    MappingIndex() = default;

    /** Message thread: indexes the entries, which stay in the given order. */
    explicit MappingIndex(std::vector<Entry> entries);

    MappingIndex(const MappingIndex&) = delete;
    MappingIndex& operator=(const MappingIndex&) = delete;

    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /**
        Calls visit(entry) in list order for every entry that may match an event of
        that key: those whose source gives the key, and those whose source gives none.
        A key of kind `none` visits every entry.
    */
    template <typename Visit>
    void forEachCandidate(const MatchKey& key, Visit&& visit) const
    {
        if (key.kind == MatchKey::Kind::none)
        {
            for (auto& entry : entries)
                visit(entry);
            return;
        }

        const std::uint32_t* a = nullptr;
        const std::uint32_t* aEnd = nullptr;
        if (auto* slot = findKey(key))
        {
            a = keyed.data() + slot->first;
            aEnd = a + slot->count;
        }

        const std::uint32_t* b = unkeyed.data();
        const std::uint32_t* bEnd = b + unkeyed.size();

        // Both runs hold list positions in ascending order: merging them keeps the list's order.
        while (a != aEnd || b != bEnd)
        {
            std::uint32_t position;
            if (b == bEnd || (a != aEnd && *a < *b))
                position = *a++;
            else
                position = *b++;

            visit(entries[position]);
        }
    }

    /** The filter of that id among the entries, or null. */
    Filter* findFilter(int filterId) const noexcept;

private:
    struct KeySlot
    {
        MatchKey key;
        std::uint32_t first = 0;
        std::uint32_t count = 0; ///< 0 marks a free slot
    };

    struct FilterSlot
    {
        int id = 0;
        Filter* filter = nullptr; ///< null marks a free slot
    };

    static std::uint32_t hashOf(const MatchKey& key) noexcept;
    static std::uint32_t hashOf(int filterId) noexcept;

    const KeySlot* findKey(const MatchKey& key) const noexcept;

    std::vector<Entry> entries;
    std::vector<KeySlot> keySlots;       ///< open addressing, a power of two long
    std::vector<std::uint32_t> keyed;    ///< list positions grouped by key, ascending in each group
    std::vector<std::uint32_t> unkeyed;  ///< list positions of sources without a key, ascending
    std::vector<FilterSlot> filterSlots; ///< open addressing, a power of two long
};

} // namespace controller
