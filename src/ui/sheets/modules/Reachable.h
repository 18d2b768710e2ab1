#pragma once

#include "foundation/undo/Accessor.h"

#include <typeinfo>

namespace sheetrows
{
/**
    Whether the accessor still finds its attribute. A row can outlive its
    module for a moment (the module was deleted while its sheet is shown, or
    an edit arrives as the sheet goes); its edits then do nothing instead of
    throwing out of a widget callback.
*/
template <typename T>
bool isReachable(const Accessor<T>& accessor)
{
    try
    {
        return accessor.get() != nullptr;
    }
    catch (const std::bad_cast&)
    {
        return false;
    }
}
} // namespace sheetrows
