#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

/**
    Calls, on the message thread, each watch whose change count moved since it
    last looked: once, however many changes there were. The side that changes
    things only moves a count (an atomic add, any thread) and wakes whoever
    polls; it never calls anybody itself.

    A watch is a small copyable value, compared with ==, that names whom to call
    and whose count to read. A poll first notes every moved count, then calls the
    watches that moved, in registration order, skipping those removed by an
    earlier call of the same poll; a watch added meanwhile is first seen by the
    next poll.

    Message thread only. Not copyable.
*/
template <typename Watch>
class ChangeCountDispatcher
{
public:
    ChangeCountDispatcher() = default;
    ChangeCountDispatcher(const ChangeCountDispatcher&) = delete;
    ChangeCountDispatcher& operator=(const ChangeCountDispatcher&) = delete;

    /** Appends the watch with the count it has now, so earlier changes are not reported. */
    void add(const Watch& watch, std::int32_t currentCount) { entries.push_back({watch, currentCount}); }

    /** Removes the first registration of the watch, keeping the order of the rest; nothing when absent. */
    void removeFirst(const Watch& watch)
    {
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&watch](const Entry& entry) { return entry.watch == watch; });

        if (found != entries.end())
        {
            entries.erase(found);
            ++removals;
        }
    }

    bool contains(const Watch& watch) const
    {
        return std::any_of(entries.begin(), entries.end(),
                           [&watch](const Entry& entry) { return entry.watch == watch; });
    }

    /**
        Reads countOf(watch) for every watch and calls call(watch) for each whose
        count moved and that is still registered at its turn. Returns how many
        counts moved.
    */
    template <typename CountOf, typename Call>
    int poll(CountOf&& countOf, Call&& call)
    {
        if (entries.empty())
            return 0;

        // The calls may add and remove watches: note the moved ones first, then ask
        // the live list at each turn.
        std::vector<Watch> moved;

        for (auto& entry : entries)
        {
            const std::int32_t count = countOf(entry.watch);

            if (count != entry.lastSeen)
            {
                entry.lastSeen = count;
                moved.push_back(entry.watch);
            }
        }

        // Every moved watch is still registered unless a call removed some: only then is
        // each one looked up, so a poll without removals stays linear in the watches.
        const auto removalsBefore = removals;

        for (const auto& watch : moved)
            if (removals == removalsBefore || contains(watch))
                call(watch);

        return static_cast<int>(moved.size());
    }

private:
    struct Entry
    {
        Watch watch;
        std::int32_t lastSeen;
    };

    std::vector<Entry> entries;
    std::uint64_t removals = 0;
};
