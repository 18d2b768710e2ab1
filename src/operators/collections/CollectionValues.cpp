/*
 * Supplies the copying, type checking and inlet matchers that the collection operators have in
 * common. Copies are shallow and go into objects from the given factory, and the matchers are
 * built anew on each call because the caller takes ownership. The array checks look at first
 * elements only, which is enough as long as each array holds a single type.
 */
#include "operators/collections/CollectionValues.h"

#include <cstdio>

namespace operators::collections
{

namespace
{
// The kind numbers of vm::makeTypeMatcher.
enum MatcherKind
{
    // These values are passed on as plain integers, so they have to stay equal to the numbers
    // makeTypeMatcher() expects.
    stringKind = 3,
    mapKind = 4,
    tupleKind = 5,
    arrayKind = 6
};
} // namespace

std::unique_ptr<vm::TypeMatcher> aString()
{
    return vm::makeTypeMatcher(stringKind);
}

vm::ArrayObj* copyRange(vm::ObjectFactory& factory, const vm::ElementListObj& source, int first, int count)
{
    auto* result = factory.makeArray(count);
    copyInto(*result, 0, source, first, count);
    return result;
}

void copyInto(vm::ElementListObj& target, int position, const vm::ElementListObj& source, int first,
              int count)
{
    // No bounds are checked: the caller ensures that both ranges fit. Copying runs upward, so
    // shifting elements to a higher position within one list would overwrite sources before they
    // are read.
    for (int i = 0; i < count; ++i)
        target.set(position + i, source.get(first + i));
}

vm::MapObj* copyMap(vm::ObjectFactory& factory, const vm::MapObj& source)
{
    auto* result = factory.makeMap();
    // Walks the entries in their linked order and sets them in that order.
    for (auto* entry = source.getFirstEntry(); entry != nullptr; entry = entry->next)
        result->set(entry->key, entry->value);
    return result;
}

bool fitsArray(const vm::ArrayObj& array, const vm::Object* value) noexcept
{
    // An empty array has no type yet and accepts any value.
    return array.getCount() == 0 || array.get(0)->getTag() == value->getTag();
}

bool joinable(const vm::ArrayObj& a, const vm::ArrayObj& b) noexcept
{
    // An empty side fits anything, so [] joins with an array of strings as well as one of numbers.
    return a.getCount() == 0 || b.getCount() == 0 || a.get(0)->getTag() == b.get(0)->getTag();
}

void describeMixedTypes(char (&text)[96], int tagA, int tagB) noexcept
{
    // Bounded by the buffer size, so long type names are cut off rather than overrunning it.
    std::snprintf(text, sizeof(text), "array cannot contain elements of different types: %s and %s",
                  vm::typeName(tagA), vm::typeName(tagB));
}

std::unique_ptr<vm::TypeMatcher> anArray()
{
    return vm::makeTypeMatcher(arrayKind);
}

std::unique_ptr<vm::TypeMatcher> arrayOfAny()
{
    return vm::makeArrayMatcher(true, vm::makeAnyMatcher());
}

std::unique_ptr<vm::TypeMatcher> arrayOfNothing()
{
    return vm::makeArrayMatcher(true, nullptr);
}

std::unique_ptr<vm::TypeMatcher> nonEmptyArray()
{
    return vm::makeArrayMatcher(false, nullptr);
}

std::unique_ptr<vm::TypeMatcher> anyPair()
{
    // Two separate matchers, because the list owns each one and the tuple matcher then takes over
    // the list.
    vm::TypeMatcherList elements;
    elements.push_back(vm::makeAnyMatcher());
    elements.push_back(vm::makeAnyMatcher());
    return vm::makeTupleMatcher(std::move(elements));
}

std::unique_ptr<vm::TypeMatcher> pairOrPairs()
{
    return vm::makeOrMatcher(anyPair(), vm::makeArrayMatcher(true, anyPair()));
}

std::unique_ptr<vm::TypeMatcher> arrayTupleOrMap()
{
    return vm::makeOrMatcher(
        vm::makeOrMatcher(vm::makeTypeMatcher(arrayKind), vm::makeTypeMatcher(tupleKind)),
        vm::makeTypeMatcher(mapKind));
}

std::unique_ptr<vm::TypeMatcher> arrayOrMap()
{
    return vm::makeOrMatcher(vm::makeTypeMatcher(arrayKind), vm::makeTypeMatcher(mapKind));
}

std::unique_ptr<vm::TypeMatcher> numberOrNumbers()
{
    return vm::makeOrMatcher(vm::makeArrayMatcher(false, vm::makeNumberMatcher()), vm::makeNumberMatcher());
}

} // namespace operators::collections
