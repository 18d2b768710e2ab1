/*
 * Implements the map as a singly linked list searched from the front. set() looks for an equal key
 * before it appends, so get() can stop at its first hit. The map owns its entries, which are raw
 * pool blocks, but not the keys and values they point to. Deep comparison and marking of the
 * contents are delegated to DeepEquality and ContainerMarking.
 */
#include "values/heap/MapObj.h"

#include "foundation/memory/MemoryPool.h"
#include "values/heap/ContainerMarking.h"
#include "values/heap/DeepEquality.h"

namespace vm
{

MapObj::MapObj(rt::MemoryPool& p) noexcept : Object(classTag), pool(p) {}

MapObj::~MapObj()
{
    for (auto* e = first; e != nullptr;)
    {
        // The link is read before the block is freed, because the entry must not be touched
        // afterwards.
        auto* next = e->next;
        pool.deallocate(e);
        e = next;
    }
}

int MapObj::size() const noexcept
{
    int n = 0;

    for (auto* e = first; e != nullptr; e = e->next)
        ++n;

    return n;
}

void MapObj::set(const Object* key, const Object* value)
{
    // Stored keys are therefore never null, which lets the walks call e->key->equals() unchecked.
    if (key == nullptr)
        return;

    for (auto* e = first; e != nullptr; e = e->next)
    {
        if (e->key->equals(key))
        {
            e->value = value;
            return;
        }
    }

    auto* entry = static_cast<Entry*>(pool.allocate(static_cast<int>(sizeof(Entry))));
    entry->key = key;
    entry->value = value;
    entry->next = nullptr;

    // `last` is null exactly when the list is empty; the new entry then becomes the head too.
    if (last != nullptr)
        last->next = entry;
    else
        first = entry;

    last = entry;
}

const Object* MapObj::get(const Object* key) const
{
    for (auto* e = first; e != nullptr; e = e->next)
        if (e->key->equals(key))
            return e->value;

    return nullptr;
}

MapObj::KeyValue MapObj::entryAt(int index) const noexcept
{
    if (index >= 0)
    {
        // The index counts down along the walk, so 2 reaches 0 at the third entry.
        for (auto* e = first; e != nullptr; e = e->next, --index)
            if (index == 0)
                return {e->key, e->value};
    }

    return {nullptr, nullptr};
}

void MapObj::remove(const Object* key)
{
    Entry* previous = nullptr;

    for (auto* e = first; e != nullptr;)
    {
        auto* next = e->next;

        if (e->key->equals(key))
        {
            if (previous != nullptr)
                previous->next = next;
            else
                first = next;

            // Removing the tail moves `last` back, or to null when the list empties, so the next
            // set() links correctly.
            if (last == e)
                last = previous;

            pool.deallocate(e);
        }
        else
        {
            previous = e;
        }

        e = next;
    }
}

bool MapObj::containsKeyMatching(const Object* key) const
{
    for (auto* e = first; e != nullptr; e = e->next)
        if (e->key->equals(key))
            return true;

    return false;
}

bool MapObj::equals(const Object* other) const
{
    return DeepEquality().equal(this, other);
}

void MapObj::setMarked(bool mark) const
{
    if (!changeMark(mark))
        return;

    ContainerMarking::markContents(*this, mark);
}

} // namespace vm
