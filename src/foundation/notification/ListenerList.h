#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

/** Whether a listener added during a notification is called by the passes already running. */
enum class ListenerAdditions
{
    /** First called by the next notification: the usual choice. */
    waitForNextPass,
    /** Called by every running pass too, after the listeners that were there before it. */
    joinRunningPass,
    /**
        First called by the next notification, except a listener removed during a
        pass and added again before its turn: the passes that were running call it
        at its old turn, as if it had never left (its new registration is beyond
        their end).
    */
    returnToOldTurn
};

/** The tag of a list whose registrations carry nothing but the listener. */
struct NoListenerTag
{
};

/**
    The one listener list of the program: a subject keeps one and calls its
    listeners through it, in registration order, while callbacks change it.

    - A listener removed during a notification is never called afterwards, by
      the running pass or by any pass it is nested in, unless it comes back under
      ListenerAdditions::returnToOldTurn. Its slot is marked in place, so every
      running pass keeps its position, and the list is compacted when the
      outermost notification ends.
    - A listener added during a notification is called as the list's
      ListenerAdditions option says.
    - A callback may notify the same list again; the nested pass runs to its end
      before the outer one goes on.
    - A callback's exception ends its pass and passes to the caller; the list is
      left consistent and compacted as if the pass had ended normally.
    - A listener added twice is called twice. Never pass null.

    Each registration may carry a small copyable tag (say, which parameter the
    listener wants to hear of); call() hands it to the function when the function
    takes it.

    Notifying allocates nothing; adding may. Not thread-safe: registration and
    notification of one list happen on one thread, the message thread throughout
    the program. Destroying the list while it notifies is a programming error.
*/
template <typename Listener, typename Tag = NoListenerTag>
class ListenerList
{
public:
    explicit ListenerList(ListenerAdditions additionsToUse = ListenerAdditions::waitForNextPass) noexcept
        : additions(additionsToUse)
    {
    }

    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    /** Appends a registration. */
    void add(Listener* listener, Tag tag = {}) { slots.push_back({listener, std::move(tag), false}); }

    /** Removes every registration of the listener; nothing when it has none. */
    void remove(Listener* listener)
    {
        if (depth > 0)
        {
            for (auto& slot : slots)
                if (slot.holds(listener))
                    markRemoved(slot);

            return;
        }

        slots.erase(std::remove_if(slots.begin(), slots.end(),
                                   [listener](const Slot& slot) { return slot.listener == listener; }),
                    slots.end());
    }

    /** Removes only the earliest registration of the listener; nothing when it has none. */
    void removeFirst(Listener* listener)
    {
        const auto found = std::find_if(slots.begin(), slots.end(),
                                        [listener](const Slot& slot) { return slot.holds(listener); });

        if (found == slots.end())
            return;

        if (depth > 0)
            markRemoved(*found);
        else
            slots.erase(found);
    }

    /** Removes every registration. */
    void clear()
    {
        if (depth > 0)
        {
            for (auto& slot : slots)
                markRemoved(slot);

            return;
        }

        slots.clear();
    }

    /** Whether the listener has a registration. */
    bool contains(Listener* listener) const noexcept { return isRegisteredFrom(listener, 0); }

    /**
        Calls function(listener) or function(listener, tag) for each registration,
        in registration order, skipping those removed meanwhile.
    */
    template <typename Function>
    void call(Function&& function)
    {
        // Most lists are empty when they notify; they skip the pass's bookkeeping.
        if (slots.empty())
            return;

        const PassScope scope(*this);
        const auto end = slots.size();

        // Indexed, not iterated: an addition may move the storage.
        for (std::size_t i = 0; i < (additions == ListenerAdditions::joinRunningPass ? slots.size() : end);
             ++i)
        {
            auto* listener = slots[i].listener;

            if (slots[i].removed &&
                !(additions == ListenerAdditions::returnToOldTurn && isRegisteredFrom(listener, end)))
                continue;

            if constexpr (std::is_invocable_v<Function&, Listener&, const Tag&>)
            {
                // A copy: the function may add, which can move the storage.
                const Tag tag = slots[i].tag;
                function(*listener, tag);
            }
            else
            {
                function(*listener);
            }
        }
    }

private:
    struct Slot
    {
        bool holds(const Listener* other) const noexcept { return listener == other && !removed; }

        Listener* listener;
        Tag tag;
        bool removed = false;
    };

    // Ends a pass on every way out, exceptions included.
    struct PassScope
    {
        explicit PassScope(ListenerList& l) noexcept : list(l) { ++list.depth; }

        ~PassScope()
        {
            if (--list.depth == 0 && list.compactionPending)
                list.compact();
        }

        ListenerList& list;
    };

    // Erasing would shift the slots under the running passes: mark the slot, compact later.
    void markRemoved(Slot& slot) noexcept
    {
        slot.removed = true;
        compactionPending = true;
    }

    bool isRegisteredFrom(const Listener* listener, std::size_t first) const noexcept
    {
        return std::any_of(slots.begin() + static_cast<std::ptrdiff_t>(first), slots.end(),
                           [listener](const Slot& slot) { return slot.holds(listener); });
    }

    void compact()
    {
        compactionPending = false;
        slots.erase(std::remove_if(slots.begin(), slots.end(), [](const Slot& slot) { return slot.removed; }),
                    slots.end());
    }

    std::vector<Slot> slots;
    int depth = 0;
    bool compactionPending = false;
    const ListenerAdditions additions;
};
