#pragma once

#include "values/heap/ObjectFactory.h"

#include <algorithm>
#include <array>

namespace module
{

/**
    Applies a scalar operation to operands that may be arrays, one level deep:
    an array operand supplies element i modulo its length, any other operand
    supplies itself; the result has the length of the longest array (0 when
    any array is empty). Without an array operand the operation runs once.

    Returns the result, or null as soon as one call of the operation returned
    null (it has reported why). Audio thread; allocates only the result array.
*/
template <std::size_t n, typename Operation>
const vm::Object* callElementwise(const std::array<const vm::Object*, n>& operands,
                                  vm::ObjectFactory& factory, Operation&& operation)
{
    int length = -1;
    for (auto* operand : operands)
        if (auto* array = vm::objectCast<vm::ArrayObj>(operand))
            length = length < 0 ? array->getCount()
                                : (array->getCount() == 0 ? 0 : std::max(length, array->getCount()));

    if (length < 0)
        return operation(operands);

    for (auto* operand : operands)
        if (auto* array = vm::objectCast<vm::ArrayObj>(operand); array != nullptr && array->getCount() == 0)
            length = 0;

    auto* result = factory.makeArray(length);
    std::array<const vm::Object*, n> elements{};
    for (int i = 0; i < length; ++i)
    {
        for (std::size_t k = 0; k < n; ++k)
        {
            auto* array = vm::objectCast<vm::ArrayObj>(operands[k]);
            elements[k] = array != nullptr ? array->get(i % array->getCount()) : operands[k];
        }

        auto* element = operation(elements);
        if (element == nullptr)
            return nullptr;
        result->set(i, element);
    }
    return result;
}

} // namespace module
