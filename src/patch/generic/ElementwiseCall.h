#pragma once

#include "patch/pins/VectorArgument.h"
#include "values/heap/ObjectFactory.h"

#include <array>
#include <cstddef>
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

/** Reads each operand's element at its position and moves the position on, wrapping at the count. */
template <std::size_t n, std::size_t... k>
void step(std::array<const vm::Object*, n>& elements, const std::array<const vm::Object* const*, n>& blocks,
          const std::array<int, n>& counts, std::array<int, n>& positions, std::index_sequence<k...>) noexcept
{
    ((elements[k] = blocks[k][positions[k]],
      positions[k] = positions[k] + 1 == counts[k] ? 0 : positions[k] + 1),
     ...);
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
    // Scalars alone, the most common call, go straight to the operation.
    bool anyArray = false;
    for (const auto* operand : operands)
        anyArray = anyArray || vm::objectCast<vm::ArrayObj>(operand) != nullptr;
    if (!anyArray)
        return operation(operands);

    const auto views = detail::makeViews(operands, std::make_index_sequence<n>());
    const int length = pairedLength(views);

    auto* result = factory.makeArray(length);

    // Each operand as a block of elements with its count (a scalar is a block of one, itself), so that a
    // step reads its elements without a test; each position wraps by itself, without a division.
    std::array<const vm::Object* const*, n> blocks{};
    std::array<int, n> counts{};
    for (std::size_t k = 0; k < n; ++k)
    {
        const auto* array = vm::objectCast<vm::ArrayObj>(operands[k]);
        blocks[k] = array != nullptr ? array->getElements() : &operands[k];
        counts[k] = array != nullptr ? array->getCount() : 1;
    }

    std::array<const vm::Object*, n> elements{};

    // The common shapes (arrays of one length, an array and a scalar) move every operand by a stride of
    // one or none: no position to wrap.
    bool strided = true;
    std::array<std::ptrdiff_t, n> strides{};
    for (std::size_t k = 0; k < n; ++k)
    {
        strides[k] = counts[k] == length ? 1 : 0;
        strided = strided && (counts[k] == length || counts[k] == 1);
    }

    if (strided)
    {
        for (int i = 0; i < length; ++i)
        {
            for (std::size_t k = 0; k < n; ++k)
            {
                elements[k] = *blocks[k];
                blocks[k] += strides[k];
            }

            auto* element = operation(elements);
            if (element == nullptr)
                return nullptr;
            result->set(i, element);
        }
        return result;
    }

    std::array<int, n> positions{};
    for (int i = 0; i < length; ++i)
    {
        detail::step(elements, blocks, counts, positions, std::make_index_sequence<n>());

        auto* element = operation(elements);
        if (element == nullptr)
            return nullptr;
        result->set(i, element);
    }
    return result;
}

} // namespace module
