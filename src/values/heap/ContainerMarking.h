#pragma once

#include "values/heap/Object.h"

namespace vm
{

/**
    The collector's walk through the values inside tuples, arrays and maps.

    Values can be nested far deeper than a thread's stack could follow, and the
    collection runs on the audio thread, often just when the pool is full, so
    the walk allocates nothing: it keeps the containers still to be walked in a
    small fixed stack of its own, and only when that is full does it hand the
    next container to a nested walk. A chain of containers nested one in the
    other therefore needs one entry however deep it is; only values that are
    both deep and wide (many unwalked containers at once) cost the thread's
    stack one nested walk for every `pendingLimit` of them.
*/
class ContainerMarking
{
public:
    /** Passes the mark from a container, already marked, to everything inside it. */
    static void markContents(const Object& container, bool mark) noexcept;

    static constexpr int pendingLimit = 64;

private:
    class Walk;

    static bool setMark(const VmNode& node, bool mark) noexcept { return node.changeMark(mark); }
};

} // namespace vm
