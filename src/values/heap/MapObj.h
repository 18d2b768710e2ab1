#pragma once

#include "values/heap/Object.h"

namespace rt
{
class MemoryPool;
}

namespace vm
{

/**
    A map in insertion order. Keys are found by walking the entries with
    Object::equals (there is no hash), so the integer 3 and the float 3.0 are
    the same key.

    A map refuses no key by itself: callers test vm::isValidMapKeyType first.
    Only its creator fills it, before handing it on. Entries live on the pool;
    the keys and values are separate heap values.
*/
class MapObj final : public Object
{
public:
    static constexpr Tag classTag = tagMap;

    struct Entry
    {
        const Object* key;
        const Object* value;
        Entry* next;
    };

    struct KeyValue
    {
        const Object* key;
        const Object* value;
    };

    explicit MapObj(rt::MemoryPool& pool) noexcept;
    ~MapObj() override;

    /** The number of entries (counted along the list). */
    int size() const noexcept;

    bool isEmpty() const noexcept { return first == nullptr; }

    /** Replaces the value of the entry whose key equals `key`, or appends a new
        entry; a null key is ignored. Throws rt::AllocError (map unchanged)
        when the pool is full. */
    void set(const Object* key, const Object* value);

    /** The value of the first entry whose key equals `key`, or null. */
    const Object* get(const Object* key) const;

    /** The entry at `index` in insertion order; {null, null} when out of range. */
    KeyValue entryAt(int index) const noexcept;

    /** Unlinks every entry whose key equals `key`. */
    void remove(const Object* key);

    bool containsKeyMatching(const Object* key) const;

    /** The first entry for walking the map in insertion order (null when empty). */
    const Entry* getFirstEntry() const noexcept { return first; }

    /** The pool that holds the entries. */
    rt::MemoryPool& getPool() const noexcept { return pool; }

    bool equals(const Object* other) const override;
    void setMarked(bool mark) const override;

private:
    rt::MemoryPool& pool;
    Entry* first = nullptr;
    Entry* last = nullptr;
};

} // namespace vm
