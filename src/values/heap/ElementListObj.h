#pragma once

#include "values/heap/Object.h"

namespace rt
{
class MemoryPool;
}

namespace vm
{

/**
    The common shape of tuples and arrays: a fixed count of element pointers on
    the pool, all null at creation. The creator sets every element before it
    hands the value on; only an array an operator edits privately may hold null.
*/
class ElementListObj : public Object
{
public:
    ~ElementListObj() override;

    int getCount() const noexcept { return count; }

    /** The element block (null when the count is 0). */
    const Object* const* getElements() const noexcept { return elements; }

    /** The element at `index`, or null when unset or out of range. */
    const Object* get(int index) const noexcept
    {
        return index >= 0 && index < count ? elements[index] : nullptr;
    }

    /** Sets an element while the creator fills the value; ignored out of range. */
    void set(int index, const Object* value) noexcept
    {
        if (index >= 0 && index < count)
            elements[index] = value;
    }

    /** The pool that holds the element block. */
    rt::MemoryPool& getPool() const noexcept { return pool; }

    void setMarked(bool mark) const override;

protected:
    /** Throws rt::AllocError when the pool cannot hold the element block. */
    ElementListObj(Tag tag, rt::MemoryPool& pool, int count);

private:
    rt::MemoryPool& pool;
    int count;
    const Object** elements = nullptr;
};

/** An ordered, fixed-size group of values of any kinds. */
class TupleObj final : public ElementListObj
{
public:
    static constexpr Tag classTag = tagTuple;
    TupleObj(rt::MemoryPool& pool, int count) : ElementListObj(classTag, pool, count) {}

    bool equals(const Object* other) const override;
};

/** A homogeneous list: every element compatible with the first (vm::typesCompatible). */
class ArrayObj final : public ElementListObj
{
public:
    static constexpr Tag classTag = tagArray;
    ArrayObj(rt::MemoryPool& pool, int count) : ElementListObj(classTag, pool, count) {}

    bool equals(const Object* other) const override;
};

} // namespace vm
