/*
 * Forwards each call on a literal's root to the value node it holds and gives neutral answers when
 * there is none: no placeholders, a null object, no type error.
 */
#include "values/literals/ValueNode.h"

namespace vm
{

const char* typeErrorText(int code) noexcept
{
    switch (code)
    {
    case mixedTypesInArray:
        return "mixed types in array";
    case invalidMapKey:
        return "invalid map key";
    // noTypeError lands here as well, so the result is never null and can be printed unchecked.
    default:
        return "";
    }
}

bool VNExpression::hasPlaceholders() const
{
    return value != nullptr && value->hasPlaceholders();
}

const Object* VNExpression::instantiate(ObjectFactory& factory, const PlaceholderValues* placeholders) const
{
    return value != nullptr ? value->instantiate(factory, placeholders) : nullptr;
}

int VNExpression::typeError() const
{
    return value != nullptr ? value->typeError() : noTypeError;
}

int VNExpression::typeErrorWith(const PlaceholderValues* placeholders) const
{
    return value != nullptr ? value->typeErrorWith(placeholders) : noTypeError;
}

} // namespace vm
