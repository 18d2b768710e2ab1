#pragma once

#include "foundation/queues/SpinFlag.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

/**
    Entries of one kind by name, shared between the message thread, which
    changes them, and the audio thread, which walks them. The message thread
    changes a copy of the map and swaps it in under a one-byte spin flag; the
    audio thread holds the flag for its walk, so it never allocates or frees a
    map or an entry.
*/
template <class Entry>
class SwappedRegistry
{
public:
    using Map = std::map<juce::String, std::shared_ptr<Entry>>;

    SwappedRegistry() : current(std::make_shared<Map>()) {}

    /** Message thread. A name already present keeps its entry. */
    void add(const juce::String& name, std::shared_ptr<Entry> entry)
    {
        auto copy = std::make_shared<Map>(*current);
        copy->emplace(name, std::move(entry));
        swapIn(std::move(copy));
    }

    /** Message thread. Removes every name under which that entry stands. */
    void remove(const Entry* entry)
    {
        auto copy = std::make_shared<Map>(*current);

        for (auto it = copy->begin(); it != copy->end();)
            it = it->second.get() == entry ? copy->erase(it) : std::next(it);

        swapIn(std::move(copy));
    }

    /** Message thread. */
    bool contains(const juce::String& name) const { return current->count(name) > 0; }

    /** Message thread; empty when absent. */
    std::shared_ptr<Entry> find(const juce::String& name) const
    {
        auto it = current->find(name);
        return it != current->end() ? it->second : nullptr;
    }

protected:
    /** Calls visit(entry) for every entry in name order while holding the spin flag. */
    template <class Visit>
    void forEach(Visit&& visit)
    {
        const SpinFlag::Holder holder(spin);

        for (auto& entry : *current)
            visit(*entry.second);
    }

private:
    void swapIn(std::shared_ptr<Map> copy)
    {
        auto old = current;
        {
            const SpinFlag::Holder holder(spin);
            current = std::move(copy);
        }
        // old goes here, after the flag: entries whose last owner was the old map die on this thread.
    }

    std::shared_ptr<Map> current;
    SpinFlag spin;
};
