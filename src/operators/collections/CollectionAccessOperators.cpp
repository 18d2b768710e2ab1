/*
 * Looks up, replaces, removes, counts and tests entries of collections, with one path for maps and
 * one for the index-based lists (arrays and tuples). The inlet matchers set up in the constructors
 * limit which kinds arrive, and the call() methods rely on that when they cast without a check.
 * The editing operators work on a fresh copy and send it only after every key was accepted, so a
 * bad key halfway through sends nothing. Keys may come singly or as an array, and forEachKey()
 * hides that difference from the edits.
 */
#include "operators/collections/CollectionAccessOperators.h"

#include "operators/collections/CollectionValues.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/heap/ValueFunctions.h"

namespace module
{

using operators::addOutlet;
using operators::collections::copyMap;
using operators::collections::copyRange;

namespace
{

// Keeps a key of the wrong kind apart from one that is merely absent: Get raises an error for
// badKey but answers missing with false and undefined.
enum class Lookup
{
    found,
    missing,
    badKey
};

// The index a tuple or array key names, or -1 outside 0 .. count - 1.
std::int64_t indexWithin(const vm::Object* key, int count) noexcept
{
    // Negative indices do not count from the end. With a count of 3, key 2 gives 2, while keys 3
    // and -1 both give -1.
    const std::int64_t index = vm::toInt(key);
    return index >= 0 && index < count ? index : -1;
}

Lookup lookUp(const vm::Object* collection, const vm::Object* key, const vm::Object*& found)
{
    if (auto* map = vm::objectCast<vm::MapObj>(collection))
    {
        // Null is the sign for an absent key, so an entry whose stored value is the undefined
        // object still counts as found. This branch never answers badKey: a key of any kind that
        // the map does not hold is just missing.
        found = map->get(key);
        return found != nullptr ? Lookup::found : Lookup::missing;
    }

    if (!vm::isNumber(key))
        return Lookup::badKey;

    // Whatever is not a map is taken to be an array or a tuple here, which the collection inlet's
    // matcher has to guarantee.
    const auto& list = *static_cast<const vm::ElementListObj*>(collection);
    const auto index = indexWithin(key, list.getCount());
    if (index < 0)
        return Lookup::missing;
    found = list.get(static_cast<int>(index));
    return Lookup::found;
}

// A shallow copy of a tuple, an array or a map.
vm::Object* shallowCopy(vm::ObjectFactory& factory, const vm::Object* collection)
{
    // The copy has the same kind as the source, and Set picks its branch by the tag of the copy.
    // Only the container is new; the elements are the same objects as in the source.
    if (auto* map = vm::objectCast<vm::MapObj>(collection))
        return copyMap(factory, *map);

    const auto& list = *static_cast<const vm::ElementListObj*>(collection);
    if (collection->getTag() == vm::tagArray)
        return copyRange(factory, list, 0, list.getCount());

    auto* tuple = factory.makeTuple(list.getCount());
    operators::collections::copyInto(*tuple, 0, list, 0, list.getCount());
    return tuple;
}

bool isEmptyArray(const vm::Object* value) noexcept
{
    // False for a single key or pair, and also for an empty tuple, which is one key rather than a
    // list of keys.
    auto* array = vm::objectCast<vm::ArrayObj>(value);
    return array != nullptr && array->getCount() == 0;
}

// Calls `each` with the single key, or with every element of an array of keys.
template <typename Each>
bool forEachKey(const vm::Object* keys, Each&& each)
{
    // Stops at the first element that `each` refuses and passes that false on. An empty array
    // makes no call and answers true.
    if (auto* array = vm::objectCast<vm::ArrayObj>(keys))
    {
        for (int i = 0; i < array->getCount(); ++i)
            if (!each(array->get(i)))
                return false;
        return true;
    }
    return each(keys);
}

} // namespace

//==============================================================================
Get::Get(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"collection", "", operators::collections::arrayTupleOrMap}, {"keys", ""}}, 10)
{
    // "exists" (key 1) is shown before "value" (key 0), the order they are sent in.
    struct ExistsFirst final : Pins::SortPredicate
    {
        // Orders by descending key, so key 1 comes before key 0.
        bool lessThan(int a, int b) const override { return a > b; }
    };
    // Static because the pins receive its address, not a copy. It holds no state, so all Get
    // operators can share it.
    static ExistsFirst existsFirst;
    getOutlets()->setSortPredicate(&existsFirst);

    valueOutlet = addOutlet(*this, 0, "value");
    existsOutlet = addOutlet(*this, 1, "exists");
}

bool Get::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto* collection = values[0];
    const auto* keys = values[1];
    auto& factory = *getFactory();

    if (auto* keyArray = vm::objectCast<vm::ArrayObj>(keys))
    {
        // Both answers line up with the keys by position: keys [0, 5] on the array [7, 8] give
        // exists [true, false] and values [7, undefined]. They are sent only after the loop, so
        // one key of the wrong kind leaves both outlets silent.
        const int count = keyArray->getCount();
        auto* exists = factory.makeArray(count);
        auto* found = factory.makeArray(count);
        for (int i = 0; i < count; ++i)
        {
            const vm::Object* element = nullptr;
            const auto lookup = lookUp(collection, keyArray->get(i), element);
            if (lookup == Lookup::badKey)
                return fail(dataflow::Error::invalidIndex);
            exists->set(i, factory.makeBool(lookup == Lookup::found));
            found->set(i, lookup == Lookup::found ? element : factory.makeUndefined());
        }
        return existsOutlet->send(exists, state) && valueOutlet->send(found, state);
    }

    const vm::Object* element = nullptr;
    const auto lookup = lookUp(collection, keys, element);
    if (lookup == Lookup::badKey)
        return fail(dataflow::Error::invalidIndex);

    if (!existsOutlet->send(factory.makeBool(lookup == Lookup::found), state))
        return false;
    return valueOutlet->send(lookup == Lookup::found ? element : factory.makeUndefined(), state);
}

//==============================================================================
namespace
{
// call() casts each change to a tuple and reads slots 0 and 1 unchecked, so this matcher must keep
// admitting nothing but pairs and arrays of pairs.
std::unique_ptr<vm::TypeMatcher> changesType()
{
    return vm::makeOrMatcher(vm::makeNTupleMatcher(2), vm::makeArrayMatcher(true, vm::makeNTupleMatcher(2)));
}
} // namespace

Set::Set(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(
          id, serial, type, parent, common,
          {{"collection", "", operators::collections::arrayTupleOrMap}, {"changes", "[]", changesType}}, 10)
{
    outlet = addOutlet(*this, 0, "result");
}

bool Set::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto* collection = values[0];
    const auto* changes = values[1];
    // With nothing to change, the collection that arrived is sent on as the same object, and no
    // copy is made.
    if (isEmptyArray(changes))
        return outlet->send(collection, state);

    auto* copy = shallowCopy(*getFactory(), collection);
    // Exactly one of map and list is set, and the lambda below uses that to tell keyed writes from
    // indexed ones.
    auto* map = copy->getTag() == vm::tagMap ? static_cast<vm::MapObj*>(copy) : nullptr;
    auto* list = map == nullptr ? static_cast<vm::ElementListObj*>(copy) : nullptr;
    const bool isArray = copy->getTag() == vm::tagArray;

    // Changes apply in the order given, so a repeated key ends with its last value: (0, 1) then
    // (0, 2) leaves 2. A refused change ends the walk, and the partly edited copy is dropped.
    const bool applied =
        forEachKey(changes,
                   [&](const vm::Object* change)
                   {
                       const auto& pair = *static_cast<const vm::TupleObj*>(change);
                       const auto* key = pair.get(0);
                       const auto* value = pair.get(1);

                       if (map != nullptr)
                       {
                           // The kind is checked before the write, since a map accepts only
                           // certain kinds as keys. A valid key that is not yet present is no
                           // error here, unlike an index beyond the end of a list.
                           if (!vm::isValidMapKeyType(key->getTag()))
                               return fail(dataflow::Error::invalidIndex);
                           map->set(key, value);
                           return true;
                       }

                       if (!vm::isNumber(key))
                           return fail(dataflow::Error::invalidIndex);
                       const auto index = indexWithin(key, list->getCount());
                       if (index < 0)
                           return fail(dataflow::Error::indexOutOfRange);

                       // Read from the working copy, so after two changes to one index the second
                       // is compared with what the first wrote. Tuples skip the comparison because
                       // their slots may differ in type.
                       const auto* old = list->get(static_cast<int>(index));
                       if (isArray && !vm::typesCompatible(old->getTag(), value->getTag()))
                       {
                           // The size must stay 96, because describeMixedTypes() takes a reference
                           // to an array of exactly that length.
                           char text[96];
                           operators::collections::describeMixedTypes(text, old->getTag(), value->getTag());
                           return fail(text);
                       }
                       list->set(static_cast<int>(index), value);
                       return true;
                   });

    return applied && outlet->send(copy, state);
}

//==============================================================================
Delete::Delete(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"collection", "", operators::collections::arrayOrMap}, {"keys", ""}}, 10)
{
    outlet = addOutlet(*this, 0, "result");
}

bool Delete::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto* collection = values[0];
    const auto* keys = values[1];
    // As in Set, an empty list of keys passes the original object through without a copy.
    if (isEmptyArray(keys))
        return outlet->send(collection, state);

    auto& factory = *getFactory();
    if (auto* map = vm::objectCast<vm::MapObj>(collection))
    {
        auto* copy = copyMap(factory, *map);
        const bool deleted = forEachKey(keys,
                                        [&](const vm::Object* key)
                                        {
                                            if (!vm::isValidMapKeyType(key->getTag()))
                                                return fail(dataflow::Error::invalidIndex);
                                            // Removing a key the map does not hold passes without
                                            // an error, whereas the array path below fails on an
                                            // index out of range.
                                            copy->remove(key);
                                            return true;
                                        });
        return deleted && outlet->send(copy, state);
    }

    // Deleted slots of the working copy become null, so that every key keeps
    // naming a position of the array that arrived; the rest is compacted after.
    const auto& array = *static_cast<const vm::ArrayObj*>(collection);
    // Deleting keys [1, 2] from [5, 6, 7, 8] marks it as [5, null, null, 8] with remaining 2, and
    // the result is [5, 8]. If slots closed up at once, key 2 would hit the 8 instead of the 7.
    auto* marks = copyRange(factory, array, 0, array.getCount());
    int remaining = array.getCount();
    const bool deleted = forEachKey(keys,
                                    [&](const vm::Object* key)
                                    {
                                        if (!vm::isNumber(key))
                                            return fail(dataflow::Error::invalidIndex);
                                        const auto index = indexWithin(key, array.getCount());
                                        if (index < 0)
                                            return fail(dataflow::Error::indexOutOfRange);
                                        // A repeated key counts once. With keys [1, 1] a second
                                        // decrement would make the result one slot too short for
                                        // the elements copied into it.
                                        if (marks->get(static_cast<int>(index)) != nullptr)
                                            --remaining;
                                        marks->set(static_cast<int>(index), nullptr);
                                        return true;
                                    });
    if (!deleted)
        return false;

    // remaining equals the number of marks that are not null, so n ends exactly at the length of
    // the result and no slot stays unfilled. Order is kept.
    auto* result = factory.makeArray(remaining);
    for (int i = 0, n = 0; i < marks->getCount(); ++i)
        if (auto* element = marks->get(i))
            result->set(n++, element);
    return outlet->send(result, state);
}

//==============================================================================
Length::Length(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    operators::addTypedInlet(*this, 0, "collection", true, operators::collections::arrayTupleOrMap());
    outlet = addOutlet(*this, 0, "length");
}

bool Length::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    std::int64_t count = 0;
    // A map is not an element list and has its own count, so it needs a separate branch before the
    // cast. Any value that is no collection is refused with false, and nothing is sent.
    if (auto* map = vm::objectCast<vm::MapObj>(value))
        count = map->size();
    else if (value->getTag() == vm::tagArray || value->getTag() == vm::tagTuple)
        count = static_cast<const vm::ElementListObj*>(value)->getCount();
    else
        return false;

    return outlet->sendInt(count, state);
}

//==============================================================================
Member::Member(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"collection", "", operators::collections::arrayOrMap}, {"keys", ""}}, 10)
{
    outlet = addOutlet(*this);
}

bool Member::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto* collection = values[0];
    // Shared by the single key and the array of keys. It has no error path: a key of an unsuitable
    // kind is simply not a member.
    auto isMember = [collection](const vm::Object* key)
    {
        if (auto* map = vm::objectCast<vm::MapObj>(collection))
            return map->containsKeyMatching(key);

        const auto& array = *static_cast<const vm::ArrayObj*>(collection);
        // A linear scan per key, so testing k keys against n elements takes up to k times n
        // comparisons, all within one call.
        for (int i = 0; i < array.getCount(); ++i)
            if (array.get(i)->equals(key))
                return true;
        return false;
    };

    auto& factory = *getFactory();
    // An array here is always a list of keys. To ask whether an array is itself an element it has
    // to be wrapped: keys [[1]] tests for [1]. An empty list answers with an empty array.
    if (auto* keys = vm::objectCast<vm::ArrayObj>(values[1]))
    {
        auto* result = factory.makeArray(keys->getCount());
        for (int i = 0; i < keys->getCount(); ++i)
            result->set(i, factory.makeBool(isMember(keys->get(i))));
        return outlet->send(result, state);
    }
    return outlet->send(factory.makeBool(isMember(values[1])), state);
}

} // namespace module
