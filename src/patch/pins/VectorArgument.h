#pragma once

#include "values/heap/ElementListObj.h"

#include <algorithm>

namespace module
{

/**
    One operand of a vector-processing operator seen as a sequence: an array
    supplies element i modulo its count, any other value (a tuple, a map or a
    string too) is one element that repeats at every index.

    A view is a pointer and a tag: it owns nothing, allocates nothing and lives
    on the stack of one receive call; the operand must outlive it. An empty
    array has size 0 and answers null for every index instead of dividing by
    its count. Audio thread.
*/
class VectorArgument
{
public:
    explicit VectorArgument(const vm::Object* operand) noexcept
        : value(operand), array(vm::objectCast<vm::ArrayObj>(operand) != nullptr)
    {
    }

    bool isArray() const noexcept { return array; }

    int size() const noexcept { return array ? asArray().getCount() : 1; }

    /** Element i modulo the size (i is never negative); the value itself for a scalar. */
    const vm::Object* elementAt(int i) const noexcept
    {
        if (!array)
            return value;

        const int count = asArray().getCount();
        return count > 0 ? asArray().get(i % count) : nullptr;
    }

    /** Element i for 0 <= i < size(), without the remainder: for walks that wrap their own index. */
    const vm::Object* elementWithin(int i) const noexcept { return array ? asArray().get(i) : value; }

private:
    const vm::ArrayObj& asArray() const noexcept { return *static_cast<const vm::ArrayObj*>(value); }

    const vm::Object* value;
    bool array;
};

/**
    The pairing rule of every caller that combines operands element by element:
    -1 when no operand is an array (the operation runs once on the values
    themselves); otherwise the largest size among the views, or 0 as soon as
    one of them is an empty array.
*/
template <typename Views>
int pairedLength(const Views& views) noexcept
{
    bool anyArray = false;
    int length = 0;
    for (const VectorArgument& view : views)
    {
        if (view.isArray() && view.size() == 0)
            return 0;
        anyArray = anyArray || view.isArray();
        length = std::max(length, view.size());
    }
    return anyArray ? length : -1;
}

} // namespace module
