#pragma once

#include "patch/pins/VectorArgument.h"
#include "values/heap/ObjectFactory.h"

#include <array>
#include <utility>

namespace module
{

namespace detail
{
template <std::size_t n, std::size_t... k>
std::array<VectorArgument, n> makeViews(const std::array<const vm::Object*, n>& operands,
                                        std::index_sequence<k...>) noexcept
{
    return {VectorArgument(operands[k])...};
}
} // namespace detail

/**
    Applies a scalar operation to operands that may be arrays, one level deep,
    with the pairing rule of VectorArgument: without an array operand the
    operation runs once on the operands; otherwise element i of the result is
    the operation of element i of every operand's view, for the paired length.

    Returns the result, or null as soon as one call of the operation returned
    null (it has reported why). Audio thread; allocates only the result array,
    through the value factory.
*/
template <std::size_t n, typename Operation>
const vm::Object* callElementwise(const std::array<const vm::Object*, n>& operands,
                                  vm::ObjectFactory& factory, Operation&& operation)
{
    const auto views = detail::makeViews(operands, std::make_index_sequence<n>());
    const int length = pairedLength(views);
    if (length < 0)
        return operation(operands);

    auto* result = factory.makeArray(length);
    std::array<const vm::Object*, n> elements{};
    // Each operand's position wraps by itself: the same elements as elementAt(i), without a division each.
    std::array<int, n> positions{};
    for (int i = 0; i < length; ++i)
    {
        for (std::size_t k = 0; k < n; ++k)
        {
            elements[k] = views[k].elementWithin(positions[k]);
            if (++positions[k] == views[k].size())
                positions[k] = 0;
        }

        auto* element = operation(elements);
        if (element == nullptr)
            return nullptr;
        result->set(i, element);
    }
    return result;
}

} // namespace module
