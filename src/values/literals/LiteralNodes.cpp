/*
 * Turns a parsed literal tree into heap objects and answers questions about it beforehand.
 * Containers recurse into their child nodes, passing the same factory and placeholder values down.
 * The type checks use tags that are known without building an object, so they also work when no
 * placeholder values are at hand.
 */
#include "values/literals/LiteralNodes.h"

#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"

#include <algorithm>

namespace vm
{
namespace
{

/** A container element or map entry; a placeholder that yields nothing becomes
    undefined, so that no container is ever handed on with a hole in it. */
const Object* instantiateChild(const VNTypedNode& node, ObjectFactory& factory,
                               const PlaceholderValues* placeholders)
{
    if (auto* value = node.instantiate(factory, placeholders))
        return value;

    return factory.makeUndefined();
}

// A nested container answers for its own children, so a placeholder is found at any depth; an
// empty list of nodes gives false.
bool anyHasPlaceholders(const LiteralNodeList& nodes)
{
    return std::any_of(nodes.begin(), nodes.end(), [](auto& n) { return n->hasPlaceholders(); });
}

} // namespace

const Object* VNPlaceholder::instantiate(ObjectFactory&, const PlaceholderValues* placeholders) const
{
    // Null when there are no values or they give none for the index. Containers replace that null
    // through instantiateChild; a caller that instantiates a placeholder directly has to deal with
    // it.
    return placeholders != nullptr ? placeholders->get(index) : nullptr;
}

std::optional<Tag> VNPlaceholder::staticType(const PlaceholderValues* placeholders) const
{
    if (placeholders != nullptr)
        if (auto* value = placeholders->get(index))
            return value->getTag();

    return std::nullopt;
}

const Object* VNBoolean::instantiate(ObjectFactory& factory, const PlaceholderValues*) const
{
    return factory.makeBool(value != 0);
}

const Object* VNString::instantiate(ObjectFactory& factory, const PlaceholderValues*) const
{
    // The length travels with the bytes, since a literal may contain zero bytes. The cast is exact
    // for scanned strings, as the scanner refuses those longer than a signed 32-bit count.
    return factory.makeString(bytes.data(), static_cast<int>(bytes.size()));
}

const Object* VNInteger::instantiate(ObjectFactory& factory, const PlaceholderValues*) const
{
    return factory.makeInt(value);
}

const Object* VNDouble::instantiate(ObjectFactory& factory, const PlaceholderValues*) const
{
    return factory.makeFloat(value);
}

const Object* VNSignal::instantiate(ObjectFactory& factory, const PlaceholderValues*) const
{
    return factory.makeSignal();
}

const Object* VNUndefined::instantiate(ObjectFactory& factory, const PlaceholderValues*) const
{
    return factory.makeUndefined();
}

bool VNList::hasPlaceholders() const
{
    return anyHasPlaceholders(elements);
}

const Object* VNList::instantiate(ObjectFactory& factory, const PlaceholderValues* placeholders) const
{
    auto* array = factory.makeArray(static_cast<int>(elements.size()));

    for (size_t i = 0; i < elements.size(); ++i)
        array->set(static_cast<int>(i), instantiateChild(*elements[i], factory, placeholders));

    return array;
}

int VNList::typeErrorWith(const PlaceholderValues* placeholders) const
{
    std::optional<Tag> first;

    for (auto& e : elements)
    {
        auto tag = e->staticType(placeholders);

        // An unfilled placeholder has no tag and is skipped: [$0, 1, 2.5] without values compares
        // 2.5 with 1, while a value for $0 makes its tag the one that the others are measured
        // against.
        if (!tag.has_value())
            continue;

        if (!first.has_value())
            first = tag;
        else if (!typesCompatible(*first, *tag))
            return mixedTypesInArray;
    }

    return noTypeError;
}

bool VNTuple::hasPlaceholders() const
{
    return anyHasPlaceholders(elements);
}

const Object* VNTuple::instantiate(ObjectFactory& factory, const PlaceholderValues* placeholders) const
{
    auto* tuple = factory.makeTuple(static_cast<int>(elements.size()));

    for (size_t i = 0; i < elements.size(); ++i)
        tuple->set(static_cast<int>(i), instantiateChild(*elements[i], factory, placeholders));

    return tuple;
}

bool VNMap::hasPlaceholders() const
{
    return std::any_of(entries.begin(), entries.end(),
                       [](auto& e) { return e.key->hasPlaceholders() || e.value->hasPlaceholders(); });
}

const Object* VNMap::instantiate(ObjectFactory& factory, const PlaceholderValues* placeholders) const
{
    auto* map = factory.makeMap();

    for (auto& e : entries)
    {
        auto* key = instantiateChild(*e.key, factory, placeholders);
        map->set(key, instantiateChild(*e.value, factory, placeholders));
    }

    return map;
}

int VNMap::typeErrorWith(const PlaceholderValues* placeholders) const
{
    // An unknown key type compares unequal to tagMap, so {$0: 1} passes without values and is
    // refused once $0 holds a map.
    for (auto& e : entries)
        if (e.key->staticType(placeholders) == tagMap)
            return invalidMapKey;

    return noTypeError;
}

} // namespace vm
