#pragma once

#include "foundation/undo/Accessor.h"
#include "foundation/undo/MeldableAction.h"
#include "values/attributes/ArrayAttribute.h"

#include <memory>
#include <utility>
#include <vector>

namespace attr
{

/**
    Undoable resize of an array. Values that the new size drops are kept by the
    action and written back by undo; melded resizes (a dragged size control)
    undo to the values from before the first of them. The attribute is found
    through the accessor on every perform, undo and meld check; an accessor that
    cannot find it throws through. Sizes are limited to 0 .. maxSize. Message thread.
*/
std::unique_ptr<MeldableAction> makeSetArraySizeAction(std::shared_ptr<Accessor<ArrayAttribute>> accessor,
                                                       int newSize);

/**
    Undoable change of values, given as (index, value) pairs inside the array.
    Pairs equal to the current value are left out; two changes of one index meld
    into one entry (undo gives the value before the first, redo the last). Message thread.
*/
std::unique_ptr<MeldableAction> makeSetArrayValueAction(std::shared_ptr<Accessor<ArrayAttribute>> accessor,
                                                        const std::vector<std::pair<int, double>>& changes);

} // namespace attr
