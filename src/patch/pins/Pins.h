#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/pins/PinList.h"

#include <vector>

/**
    An operator's inlets or outlets, kept in order: by key, or by a sort predicate
    that the operator installs. The order is the order of the handles in the graph
    editor and the order in which cables into one operator are served.

    Operators add their pins in their constructors; those whose pins change later
    clear and re-add them and then broadcast. Message thread; readers on other
    threads see a copy in the runtime snapshot.
*/
class Pins : public Broadcaster, public PinList
{
public:
    /** Data, MIDI and memory: a cable's kind is the type of the pins it joins. */
    enum Type
    {
        data = 0,
        midi = 1,
        memory = 2
    };

    /** Decides the order of two keys when an operator wants its own order. */
    class SortPredicate
    {
    public:
        virtual ~SortPredicate() = default;

        /** Whether a pin with key a goes before one with key b. */
        virtual bool lessThan(int a, int b) const = 0;
    };

    /** One pin: the key that operator code and cables use, its name, type and trigger flag. */
    struct Pin
    {
        int key;
        juce::String name;
        int type;
        bool trigger;
    };

    Pins() = default;

    /** Inserts after every pin that does not sort after it, so equal keys keep insertion order. Does not
     * broadcast. */
    void addPin(int key, const juce::String& name, int type, bool trigger) override;

    /** Erases the first pin with the key, keeping the others' order; nothing when there is none. */
    void removePin(int key) override;

    bool contains(int key) const override { return indexOf(key) >= 0; }

    /** Broadcasts. */
    void announceChange() override { broadcast(); }

    /** Removes every pin; the predicate stays. */
    void clear() noexcept { pins.clear(); }

    int size() const noexcept { return static_cast<int>(pins.size()); }

    /** The position of the first pin with the key, or -1. */
    int indexOf(int key) const noexcept;

    /** The fields of the pin at a position in range. */
    int getKey(int position) const { return pins[static_cast<size_t>(position)].key; }
    const juce::String& getName(int position) const { return pins[static_cast<size_t>(position)].name; }
    int getType(int position) const { return pins[static_cast<size_t>(position)].type; }
    bool isTrigger(int position) const { return pins[static_cast<size_t>(position)].trigger; }

    /** The name of the first pin with the key, or "inlet" when there is none. */
    juce::String getPinName(int key) const;

    /**
        Installs the operator's predicate (not owned, never null; it must live as long
        as the list) and re-sorts every pin with it. Pins it does not order may
        change places.
    */
    void setSortPredicate(SortPredicate* predicate);

private:
    bool goesBefore(int newKey, int existingKey) const;

    SortPredicate* sortPredicate = nullptr;
    std::vector<Pin> pins;
};
