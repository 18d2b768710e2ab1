/*
 * Turns the parsed tree into a tree of matchers of the same shape: a leaf node calls the one
 * factory that fits it, and the inner nodes create their children's matchers first and pass on
 * their ownership. The nodes are only read, so the matchers hold nothing of the tree.
 */
#include "values/types/TypeNode.h"

#include "values/types/TypeMatcher.h"

namespace vm::detail
{

std::unique_ptr<TypeMatcher> TNAny::createMatcher() const
{
    return makeAnyMatcher();
}

std::unique_ptr<TypeMatcher> TNAutoBoolean::createMatcher() const
{
    return makeAutoBooleanMatcher();
}

std::unique_ptr<TypeMatcher> TNNumber::createMatcher() const
{
    return makeNumberMatcher();
}

std::unique_ptr<TypeMatcher> TNInt::createMatcher() const
{
    // A sign other than the four listed, signPlain included, gives the unsigned matcher.
    switch (sign)
    {
    case signNonNegative:
        return makeNonNegIntMatcher();
    case signNonPositive:
        return makeNonPosIntMatcher();
    case signNegative:
        return makeNegIntMatcher();
    case signPositive:
        return makePosIntMatcher();
    default:
        return makeIntegerMatcher();
    }
}

std::unique_ptr<TypeMatcher> TNFloat::createMatcher() const
{
    switch (sign)
    {
    case signNonNegative:
        return makeNonNegFloatMatcher();
    case signNonPositive:
        return makeNonPosFloatMatcher();
    case signNegative:
        return makeNegFloatMatcher();
    case signPositive:
        return makePosFloatMatcher();
    default:
        return makeFloatMatcher();
    }
}

std::unique_ptr<TypeMatcher> TNType::createMatcher() const
{
    // The kind passes through unchanged, so the parser's numbers have to be those of
    // makeTypeMatcher.
    return makeTypeMatcher(kind);
}

std::unique_ptr<TypeMatcher> TNOr::createMatcher() const
{
    auto first = left->createMatcher();
    return makeOrMatcher(std::move(first), right->createMatcher());
}

std::unique_ptr<TypeMatcher> TNArray::createMatcher() const
{
    // A null element, from "array" or "array[]", stays null and means that the content is not
    // tested.
    return makeArrayMatcher(allowsEmpty, element != nullptr ? element->createMatcher() : nullptr);
}

std::unique_ptr<TypeMatcher> TNTuple::createMatcher() const
{
    std::vector<std::unique_ptr<TypeMatcher>> matchers;
    matchers.reserve(elements.size());

    // The order must be kept, because a matcher's index is the tuple position it tests.
    for (auto& e : elements)
        matchers.push_back(e->createMatcher());

    return makeTupleMatcher(std::move(matchers));
}

} // namespace vm::detail
