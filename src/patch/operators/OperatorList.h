#pragma once

#include <cstddef>
#include <vector>

class Operator;

/**
    The operators of one level of the patch in display order, which is also the
    stacking order in the graph. The patch root has one and every macro has one
    for its inner level. Holds non-owning pointers: the patch owns the operators.
    Message thread.
*/
class OperatorList
{
public:
    int size() const noexcept { return (int)operators.size(); }
    /** No bounds check: callers iterate from 0 to size() - 1. */
    Operator* get(int index) const noexcept { return operators[(std::size_t)index]; }
    /** -1 appends; any other index inserts before that position. */
    void insert(Operator* op, int index);
    /** Removes the first entry equal to `op`; nothing when absent. */
    void remove(Operator* op);
    void clear() noexcept { operators.clear(); }
    int indexOf(const Operator* op) const noexcept;

    std::vector<Operator*>::const_iterator begin() const noexcept { return operators.begin(); }
    std::vector<Operator*>::const_iterator end() const noexcept { return operators.end(); }

private:
    std::vector<Operator*> operators;
};
