/*
 * Searches go by address through the vector, and inserting or removing an entry shifts the indices
 * after it.
 */
#include "patch/operators/OperatorList.h"

#include <algorithm>

void OperatorList::insert(Operator* op, int index)
{
    // With three entries, 3 or -1 appends, while 2 goes before the last.
    if (index < 0 || index >= size())
        operators.push_back(op);
    else
        operators.insert(operators.begin() + index, op);
}

void OperatorList::remove(Operator* op)
{
    auto found = std::find(operators.begin(), operators.end(), op);

    if (found != operators.end())
        operators.erase(found);
}

int OperatorList::indexOf(const Operator* op) const noexcept
{
    auto found = std::find(operators.begin(), operators.end(), op);
    return found != operators.end() ? (int)(found - operators.begin()) : -1;
}
