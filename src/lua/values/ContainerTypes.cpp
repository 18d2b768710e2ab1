/*
 * Gives Lua scripts the map, tuple and array userdata, and the contentless signal and undefined
 * values. A container's block holds a registry reference to a plain Lua table, and its methods
 * reach the elements through pushBacking. Constructors check the kinds of their arguments and hand
 * a table to a wrap function, which puts it behind a new userdata. Element indices are 0-based for
 * scripts and 1-based in the backing tables, so indexed access adds one. Equality goes through
 * sameContainers, which walks both sides recursively with one shared memory of compared pairs.
 */
#include "lua/engine/Engine.h"
#include "lua/values/ScriptValues.h"
#include "lua/values/TypeSupport.h"
#include "lua/values/UserdataType.h"

namespace lua::types
{
namespace
{

//==============================================================================
// Shared by every container.

/** Pushes an iterator over the backing table's entries 1..n as (i - 1, element). */
int elementIterator(lua_State* L)
{
    if (lua_gettop(L) < 1)
        luaL_error(L, "wrong number of arguments to iterator.");

    // Upvalue 1 is the backing table, 2 the next 0-based index and 3 the size when the iterator
    // was made, so elements appended during a loop are not visited.
    const lua_Integer next = lua_tointeger(L, lua_upvalueindex(2));
    const lua_Integer size = lua_tointeger(L, lua_upvalueindex(3));

    // Returning no values ends a generic for. With size 2 the calls give (0, first), (1, second),
    // then nothing.
    if (next >= size)
        return 0;

    lua_pushinteger(L, next + 1);
    // The position lives in the closure, so the control value that the loop passes in is not read.
    lua_replace(L, lua_upvalueindex(2));
    lua_pushinteger(L, next);
    lua_rawgeti(L, lua_upvalueindex(1), next + 1);
    return 2;
}

// Each call makes a closure with its own position, so two loops over one container do not disturb
// each other. The order of the pushes fixes the upvalue numbers that elementIterator reads.
int pushElementIterator(lua_State* L, int reference, lua_Integer size)
{
    pushBacking(L, reference);
    lua_pushinteger(L, 0);
    lua_pushinteger(L, size);
    lua_pushcclosure(L, elementIterator, 3);
    return 1;
}

/** A plain table with the elements 1..n of the backing table. */
int packElements(lua_State* L, int reference)
{
    pushBacking(L, reference);
    const auto size = static_cast<lua_Integer>(lua_rawlen(L, -1));
    lua_createtable(L, static_cast<int>(size), 0);

    for (lua_Integer i = 1; i <= size; ++i)
    {
        // The read finds the backing table at -2; once the element is pushed, -2 is the new table
        // for the write. Nested containers are not copied, so both tables share them.
        lua_rawgeti(L, -2, i);
        lua_rawseti(L, -2, i);
    }

    return 1;
}

/** A plain table holding the call's arguments 1..count. */
void pushArguments(lua_State* L, int count)
{
    lua_createtable(L, count, 0);

    for (int i = 1; i <= count; ++i)
    {
        lua_pushvalue(L, i);
        lua_rawseti(L, -2, i);
    }
}

/**
    Whether the containers at the two indices are equal (the operands of a
    container's __eq). Defined with the containers below.
*/
bool sameContainers(lua_State* L, int a, int b);

/** What every container shares: a block holding the registry reference of its backing table. */
template <class B, void (*Wrap)(lua_State*)>
struct BackedTraits
{
    using Block = B;

    // The copy is wrapped as a new userdata on the top of the stack; the original backing table
    // stays below it.
    static void clone(lua_State* L, const Block& block)
    {
        pushBacking(L, block.reference);
        deepCopy(L, -1);
        Wrap(L);
    }

    // Gives up the registry reference that keeps the backing table alive for this block.
    static void release(lua_State* L, Block& block) { luaL_unref(L, LUA_REGISTRYINDEX, block.reference); }

    /** Replaces the backing table with an empty one. */
    static void clear(lua_State* L, Block& block)
    {
        // The old table is dropped, not emptied: an iterator made earlier holds it as an upvalue
        // and goes on over the old entries.
        luaL_unref(L, LUA_REGISTRYINDEX, block.reference);
        lua_newtable(L);
        block.reference = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    /** Tuples and arrays: the element at the 0-based index. */
    static void pushElement(lua_State* L, const Block& block, lua_Integer index)
    {
        pushBacking(L, block.reference);
        lua_rawgeti(L, -1, index + 1);
    }
};

//==============================================================================
// tav.map

struct MapTraits : BackedTraits<MapBlock, wrapMap>
{
    static constexpr const char* name = mapType;
    static constexpr const char* kind = "map";
    static constexpr bool indexed = false;

    // Counts by walking all entries, because the length operator knows nothing of non-sequence
    // keys. The cost grows with the map, and the stack is left as it was.
    static lua_Integer size(lua_State* L, const MapBlock& map)
    {
        pushBacking(L, map.reference);
        lua_Integer count = 0;
        lua_pushnil(L);

        while (lua_next(L, -2) != 0)
        {
            ++count;
            // Only the value is popped; lua_next needs the key to find the entry after it.
            lua_pop(L, 1);
        }

        lua_pop(L, 1);
        return count;
    }

    /** The operands of __eq are at 1 and 2. */
    static bool equal(lua_State* L, const MapBlock&, const MapBlock&) { return sameContainers(L, 1, 2); }

    // Defined after mapIterator, which it makes a closure of.
    static int pairs(lua_State* L, MapBlock& map);
};

using Map = UserdataType<MapTraits>;

// Relies on the order of the kinds: those up to and including kindTuple may be keys, those after
// it may not.
void checkMapKey(lua_State* L, int index)
{
    if (valueKind(L, index) > kindTuple)
        luaL_error(L, "unexpected type in map key");
}

// Values are less restricted than keys: everything except kindOther is accepted, including nested
// containers.
void checkMapValue(lua_State* L, int index)
{
    if (valueKind(L, index) == kindOther)
        luaL_error(L, "unexpected type in map value");
}

// Without arguments it makes an empty map. Otherwise the first argument must be a table, and that
// table itself becomes the backing table, without a copy.
int mapNew(lua_State* L)
{
    if (lua_gettop(L) == 0)
    {
        lua_newtable(L);
        wrapMap(L);
        return 1;
    }

    luaL_checktype(L, 1, LUA_TTABLE);
    // Extra arguments are dropped so that the table is on the top when the loop ends, where
    // wrapMap expects it.
    lua_settop(L, 1);
    lua_pushnil(L);

    while (lua_next(L, 1) != 0)
    {
        checkMapKey(L, -2);
        checkMapValue(L, -1);
        lua_pop(L, 1);
    }

    wrapMap(L);
    return 1;
}

// Fills a new plain table with the same keys and values; tuples used as keys and containers used
// as values are shared with the map.
int mapPack(lua_State* L)
{
    requireArguments(L, 1, "pack");
    pushBacking(L, Map::check(L)->reference);
    const int backing = lua_gettop(L);
    lua_newtable(L);
    lua_pushnil(L);

    while (lua_next(L, backing) != 0)
    {
        // Turns key, value into key, key, value. The rawset takes the upper two, with the new
        // table at -4, and leaves one key for the next lua_next.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }

    return 1;
}

/** The start of get, member and delete: checks the call and the key, then pushes the backing table and the
 * key. */
void pushBackingAndKey(lua_State* L, const char* name)
{
    requireArguments(L, 2, name);
    pushBacking(L, Map::check(L)->reference);
    checkMapKey(L, 2);
    lua_pushvalue(L, 2);
}

// A key without an entry gives nil, the same outcome that mapMember turns into false.
int mapGet(lua_State* L)
{
    pushBackingAndKey(L, "get");
    findByKey(L, -2);
    return 1;
}

int mapMember(lua_State* L)
{
    pushBackingAndKey(L, "member");
    findByKey(L, -2);
    lua_pushboolean(L, !lua_isnil(L, -1));
    return 1;
}

// Both checks come before any change, so a rejected key or value leaves the map as it was.
int mapSet(lua_State* L)
{
    requireArguments(L, 3, "set");
    pushBacking(L, Map::check(L)->reference);
    const int backing = lua_gettop(L);
    checkMapKey(L, 2);
    checkMapValue(L, 3);

    // A raw write tells userdata keys apart by identity, so an equal tuple held as another object
    // would stay as a second entry. Removing by value first prevents that.
    lua_pushvalue(L, 2);
    removeByKey(L, backing);
    // The map stores its own copy of the key, while the value goes in as given.
    deepCopy(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, backing);
    return 0;
}

int mapClear(lua_State* L)
{
    requireArguments(L, 1, "clear");
    MapTraits::clear(L, *Map::check(L));
    return 0;
}

// Returns nothing, whether or not the key had an entry.
int mapDelete(lua_State* L)
{
    pushBackingAndKey(L, "delete");
    removeByKey(L, -2);
    return 0;
}

// Upvalue 1 is the backing table and upvalue 2 the last key visited, nil before the first call.
// Each call takes one lua_next step from that key.
int mapIterator(lua_State* L)
{
    if (lua_gettop(L) < 1)
        luaL_error(L, "wrong number of arguments to iterator.");

    // Clearing the arguments puts the backing table at 1 and the last key on the top, as lua_next
    // needs them.
    lua_settop(L, 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(2));

    if (lua_next(L, 1) == 0)
        return 0;

    // The stored key itself must be kept here: lua_next looks a userdata key up by identity and
    // would not find the copy given to the script.
    lua_pushvalue(L, -2);
    lua_replace(L, lua_upvalueindex(2));
    // The script receives a copy of the key. The insert moves it below the value, so the top two
    // values are key copy, value.
    deepCopy(L, -2);
    lua_insert(L, -2);
    return 2;
}

// The nil upvalue makes the first lua_next start at the beginning of the table.
int MapTraits::pairs(lua_State* L, MapBlock& map)
{
    pushBacking(L, map.reference);
    lua_pushnil(L);
    lua_pushcclosure(L, mapIterator, 2);
    return 1;
}

//==============================================================================
// tav.tuple

void checkElement(lua_State* L, int index)
{
    // Only kindOther is refused, so a tuple may mix kinds, unlike an array.
    if (valueKind(L, index) == kindOther)
        luaL_error(L, "unexpected type in array");
}

struct TupleTraits : BackedTraits<TupleBlock, wrapTuple>
{
    static constexpr const char* name = tupleType;
    static constexpr const char* kind = "tuple";
    static constexpr bool indexed = true;

    // The count is taken when the tuple is wrapped and read from the block, so no table access is
    // needed.
    static lua_Integer size(lua_State*, const TupleBlock& tuple) { return tuple.count; }

    /** The operands of __eq are at 1 and 2. */
    static bool equal(lua_State* L, const TupleBlock&, const TupleBlock&) { return sameContainers(L, 1, 2); }

    // The new value need not have the kind of the old one. The index is 0-based: index 0 writes
    // slot 1.
    static void store(lua_State* L, TupleBlock& tuple, lua_Integer index, int value)
    {
        checkElement(L, value);
        pushBacking(L, tuple.reference);
        lua_pushvalue(L, value);
        lua_rawseti(L, -2, index + 1);
    }

    static int pairs(lua_State* L, TupleBlock& tuple)
    {
        return pushElementIterator(L, tuple.reference, tuple.count);
    }
};

using Tuple = UserdataType<TupleTraits>;

int tupleNew(lua_State* L)
{
    const int count = lua_gettop(L);

    for (int i = 1; i <= count; ++i)
        checkElement(L, i);

    pushArguments(L, count);
    wrapTuple(L);
    return 1;
}

int tuplePack(lua_State* L)
{
    requireArguments(L, 1, "pack");
    return packElements(L, Tuple::check(L)->reference);
}

//==============================================================================
// tav.array

lua_Integer arrayLength(lua_State* L, int reference)
{
    // Reads the length and pops the table again, so callers can use it without tracking the stack.
    pushBacking(L, reference);
    const auto length = static_cast<lua_Integer>(lua_rawlen(L, -1));
    lua_pop(L, 1);
    return length;
}

// A negative kind means that no element sets the kind yet; then only kindOther is refused.
// Otherwise the value must also match the given kind.
void checkArrayValue(lua_State* L, int index, int kind)
{
    const int valueKindAt = valueKind(L, index);

    if (valueKindAt == kindOther || (kind >= 0 && !kindsMatch(kind, valueKindAt)))
        luaL_error(L, "invalid type in array");
}

struct ArrayTraits : BackedTraits<ArrayBlock, wrapArray>
{
    static constexpr const char* name = arrayType;
    static constexpr const char* kind = "array";
    static constexpr bool indexed = true;

    static lua_Integer size(lua_State* L, const ArrayBlock& array) { return arrayLength(L, array.reference); }

    /** The operands of __eq are at 1 and 2. */
    static bool equal(lua_State* L, const ArrayBlock&, const ArrayBlock&) { return sameContainers(L, 1, 2); }

    /** The value must be of the kind of the element it replaces. */
    static void store(lua_State* L, ArrayBlock& array, lua_Integer index, int value)
    {
        pushBacking(L, array.reference);
        const int backing = lua_gettop(L);
        lua_rawgeti(L, backing, index + 1);
        // The kind is read before the check and the old element popped, so the value's index and
        // the backing index both stay valid.
        const int current = valueKind(L, -1);
        lua_pop(L, 1);
        checkArrayValue(L, value, current);
        lua_pushvalue(L, value);
        lua_rawseti(L, backing, index + 1);
    }

    // The length is taken once here; the iterator does not follow later changes of it.
    static int pairs(lua_State* L, ArrayBlock& array)
    {
        return pushElementIterator(L, array.reference, size(L, array));
    }
};

using Array = UserdataType<ArrayTraits>;

int arrayNew(lua_State* L)
{
    const int count = lua_gettop(L);

    if (count > 0)
    {
        // The first argument sets the kind for the rest. The loop still starts at 1, because the
        // first value itself may be kindOther.
        const int first = valueKind(L, 1);

        for (int i = 1; i <= count; ++i)
            checkArrayValue(L, i, first);
    }

    pushArguments(L, count);
    wrapArray(L);
    return 1;
}

int arrayPack(lua_State* L)
{
    requireArguments(L, 1, "pack");
    return packElements(L, Array::check(L)->reference);
}

// Takes (array, value) to append or (array, position, value) to insert before the 0-based
// position. A position equal to the length also appends.
int arrayInsert(lua_State* L)
{
    requireArguments(L, 2, "insert");
    const int reference = Array::check(L)->reference;
    const lua_Integer length = arrayLength(L, reference);
    lua_Integer position = length;
    int value = 2;

    if (lua_gettop(L) >= 3)
    {
        position = luaL_checkinteger(L, 2);

        if (position < 0 || position > length)
            luaL_argerror(L, 2, "index out of range");

        value = 3;
    }

    pushBacking(L, reference);
    const int backing = lua_gettop(L);
    // For an empty array the kind stays -1, so its first element may be of any kind that arrays
    // accept.
    int first = -1;

    if (length > 0)
    {
        lua_rawgeti(L, backing, 1);
        first = valueKind(L, -1);
        lua_pop(L, 1);
    }

    // Checked before the shift, so a refused value leaves the elements in place.
    checkArrayValue(L, value, first);

    // Moves from the back so that no element is overwritten before it is moved. With length 3 and
    // position 1, slot 3 goes to 4 and 2 to 3, then the value goes into slot 2.
    for (lua_Integer i = length; i > position; --i)
    {
        lua_rawgeti(L, backing, i);
        lua_rawseti(L, backing, i + 1);
    }

    lua_pushvalue(L, value);
    lua_rawseti(L, backing, position + 1);
    return 0;
}

// Without a position the last element goes. The removed element is returned, and an empty array
// raises an error in both forms.
int arrayRemove(lua_State* L)
{
    requireArguments(L, 1, "remove");
    const int reference = Array::check(L)->reference;
    const lua_Integer length = arrayLength(L, reference);
    lua_Integer position = length - 1;

    if (lua_gettop(L) >= 2)
    {
        position = luaL_checkinteger(L, 2);

        if (position < 0 || position >= length)
            luaL_argerror(L, 2, "index out of range");
    }
    else if (length == 0)
    {
        luaL_error(L, "index out of range");
    }

    pushBacking(L, reference);
    const int backing = lua_gettop(L);
    // The removed element stays on the stack as the result; the steps below push and pop in
    // balance above it.
    lua_rawgeti(L, backing, position + 1);

    // Closes the gap from the front. With length 3 and position 0, slot 2 goes to 1 and 3 to 2,
    // then slot 3 is set to nil.
    for (lua_Integer i = position + 1; i < length; ++i)
    {
        lua_rawgeti(L, backing, i + 1);
        lua_rawseti(L, backing, i);
    }

    lua_pushnil(L);
    lua_rawseti(L, backing, length);
    return 1;
}

int arrayClear(lua_State* L)
{
    requireArguments(L, 1, "clear");
    ArrayTraits::clear(L, *Array::check(L));
    return 0;
}

//==============================================================================
// tav.signal and tav.undefined: values without content.

template <const char* const* Type, const char* Kind>
struct EmptyType
{
    static int create(lua_State* L)
    {
        *static_cast<std::uint8_t*>(lua_newuserdata(L, 1)) = 0;
        // The metatable alone tells what the value is; the byte it holds carries no meaning.
        luaL_setmetatable(L, *Type);
        return 1;
    }

    static int getType(lua_State* L)
    {
        requireArguments(L, 1, "getType");
        luaL_checkudata(L, 1, *Type);
        lua_pushstring(L, Kind);
        return 1;
    }

    // Makes a new userdata, which is a different object but equal to the original through __eq.
    static int clone(lua_State* L)
    {
        requireArguments(L, 1, "clone");
        luaL_checkudata(L, 1, *Type);
        return create(L);
    }

    static int toString(lua_State* L)
    {
        lua_pushstring(L, Kind);
        return 1;
    }

    // Any two values of the type are equal. luaL_testudata gives null for a foreign operand, so a
    // mixed comparison is false and raises no error.
    static int equals(lua_State* L)
    {
        lua_pushboolean(L, luaL_testudata(L, 1, *Type) != nullptr && luaL_testudata(L, 2, *Type) != nullptr);
        return 1;
    }

    static void registerIn(lua_State* L, int tav, int (*isTypeOf)(lua_State*))
    {
        const luaL_Reg methods[] = {{"getType", getType},
                                    {"clone", clone},
                                    {"__tostring", toString},
                                    {"__eq", equals},
                                    {nullptr, nullptr}};
        const luaL_Reg functions[] = {{"new", create}, {"isTypeOf", isTypeOf}, {nullptr, nullptr}};
        registerType(L, tav, *Type, Kind, methods, functions, true);
    }
};

// A string literal cannot be a template argument, so the names need objects with static storage
// whose addresses can be passed.
constexpr char signalKind[] = "signal";
constexpr char undefinedKind[] = "undefined";
constexpr const char* signalTypeName = signalType;
constexpr const char* undefinedTypeName = undefinedType;

// Accepts any value: one of another type gives false, not an error.
template <const char* const* Type>
int isTypeOf(lua_State* L)
{
    requireArguments(L, 1, "isTypeOf");
    lua_pushboolean(L, luaL_testudata(L, 1, *Type) != nullptr);
    return 1;
}

//==============================================================================
// Equality of containers.
//
// Containers are compared by value and may share sub-containers, so two values
// built alike can hold the same pair of sub-containers at many places: built
// from shared halves 40 levels deep, they hold 2^40 paths. One comparison
// remembers the outcome of every pair of nested containers it has compared,
// in a table of its own, and does not descend into a pair again; that keeps it
// linear in the number of distinct containers, the walk the value heap's
// equality makes for its values.

/** How deep one comparison follows containers inside containers before it gives up. */
constexpr int maxComparisonDepth = 200;

bool sameValues(lua_State* L, int a, int b, int memo, int depth);

/** What the comparison found for the pair before: -1 nothing, else whether they were equal. */
int recalled(lua_State* L, int memo, int a, int b)
{
    // The memory is a table of tables, memo[a][b], keyed by object identity. Pairs are ordered, so
    // (a, b) says nothing about (b, a).
    if (lua_isnil(L, memo))
        return -1;

    lua_pushvalue(L, a);

    if (lua_rawget(L, memo) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        return -1;
    }

    lua_pushvalue(L, b);
    // A stored false differs from nil, so a known mismatch is recalled as 0. This matters for map
    // keys, where the search goes on after a mismatch.
    const int result = lua_rawget(L, -2) == LUA_TNIL ? -1 : lua_toboolean(L, -1);
    lua_pop(L, 2);
    return result;
}

void remember(lua_State* L, int memo, int a, int b, bool equal)
{
    if (lua_isnil(L, memo))
    {
        lua_newtable(L);
        // The table takes over the slot of the nil, so every level of the recursion that holds
        // this index sees it.
        lua_replace(L, memo);
    }

    lua_pushvalue(L, a);

    if (lua_rawget(L, memo) != LUA_TTABLE)
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, a);
        // The inner table is pushed twice: rawset takes one, the other stays for the write of the
        // result.
        lua_pushvalue(L, -2);
        lua_rawset(L, memo);
    }

    lua_pushvalue(L, b);
    lua_pushboolean(L, equal);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

/** Elements 1..size of the two backing tables on the top of the stack. */
bool sameElements(lua_State* L, lua_Integer size, int memo, int depth)
{
    // Taken as absolute indices, because the loop pushes elements above the tables.
    const int a = lua_gettop(L) - 1, b = lua_gettop(L);

    for (lua_Integer i = 1; i <= size; ++i)
    {
        // Comparing nested containers runs no instruction the hook could count.
        chargeAllowance(L, 2);
        lua_rawgeti(L, a, i);
        lua_rawgeti(L, b, i);
        const bool equal = sameValues(L, -2, -1, memo, depth);
        lua_pop(L, 2);

        if (!equal)
            return false;
    }

    return true;
}

// The table index must be absolute, since the walk pushes keys and values. Each entry is charged,
// as this walk too runs inside C.
lua_Integer countEntries(lua_State* L, int table)
{
    lua_Integer count = 0;
    lua_pushnil(L);

    while (lua_next(L, table) != 0)
    {
        chargeAllowance(L, 1);
        ++count;
        lua_pop(L, 1);
    }

    return count;
}

/** Pushes the value of the second map's entry whose key equals the key on the top, or nil. */
void pushEntryFor(lua_State* L, int second, int memo, int depth)
{
    const int key = lua_gettop(L);

    if (lua_type(L, key) != LUA_TUSERDATA)
    {
        // Scalar keys are stored once each, raw.
        lua_pushvalue(L, key);
        lua_rawget(L, second);
        return;
    }

    // Equal tuples may be different objects, which a raw lookup would miss, so the keys are
    // compared by value one after another.
    lua_pushnil(L);

    while (lua_next(L, second) != 0)
    {
        chargeAllowance(L, 2);

        if (sameValues(L, key, -2, memo, depth))
        {
            // Removes the matching key and leaves only its value as the result.
            lua_remove(L, -2);
            return;
        }

        lua_pop(L, 1);
    }

    lua_pushnil(L);
}

/** The entries of the two backing tables on the top of the stack. */
bool sameEntries(lua_State* L, int memo, int depth)
{
    const int first = lua_gettop(L) - 1, second = lua_gettop(L);

    // With equal counts and distinct keys within each map, finding every entry of the first in the
    // second is enough; no walk the other way is needed.
    if (countEntries(L, first) != countEntries(L, second))
        return false;

    lua_pushnil(L);

    while (lua_next(L, first) != 0)
    {
        chargeAllowance(L, 2);
        lua_pushvalue(L, -2);
        pushEntryFor(L, second, memo, depth);
        const bool equal = !lua_isnil(L, -1) && sameValues(L, -3, -1, memo, depth);
        // Drops the found value, the key copy and the first map's value. The key stays for
        // lua_next, and is popped as well when the walk stops early.
        lua_pop(L, 3);

        if (!equal)
        {
            lua_pop(L, 1);
            return false;
        }
    }

    return true;
}

/** Two containers of one kind, neither the same object nor compared before. */
bool sameContents(lua_State* L, int a, int b, ValueKind kind, int memo, int depth)
{
    // The helpers may return early with tables still pushed; restoring this top cleans up for
    // every branch.
    const int top = lua_gettop(L);
    bool equal = false;

    if (kind == kindTuple)
    {
        const auto& first = *static_cast<const TupleBlock*>(lua_touserdata(L, a));
        const auto& second = *static_cast<const TupleBlock*>(lua_touserdata(L, b));
        pushBacking(L, first.reference);
        pushBacking(L, second.reference);
        // The counts are compared first, so tuples of different sizes differ without a look at
        // their elements.
        equal = first.count == second.count && sameElements(L, first.count, memo, depth);
    }
    else if (kind == kindArray)
    {
        pushBacking(L, static_cast<const ArrayBlock*>(lua_touserdata(L, a))->reference);
        pushBacking(L, static_cast<const ArrayBlock*>(lua_touserdata(L, b))->reference);
        const auto length = static_cast<lua_Integer>(lua_rawlen(L, -2));
        equal = length == static_cast<lua_Integer>(lua_rawlen(L, -1)) && sameElements(L, length, memo, depth);
    }
    else
    {
        pushBacking(L, static_cast<const MapBlock*>(lua_touserdata(L, a))->reference);
        pushBacking(L, static_cast<const MapBlock*>(lua_touserdata(L, b))->reference);
        equal = sameEntries(L, memo, depth);
    }

    lua_settop(L, top);
    return equal;
}

bool isContainer(ValueKind kind) noexcept
{
    return kind == kindArray || kind == kindTuple || kind == kindMap;
}

// Decides by kind, then identity, then memory, and only then walks the contents. The indices are
// made absolute because the later steps push onto the stack.
bool sameValues(lua_State* L, int a, int b, int memo, int depth)
{
    a = lua_absindex(L, a);
    b = lua_absindex(L, b);
    const auto kindA = valueKind(L, a), kindB = valueKind(L, b);

    // A container never equals a non-container. Containers are not passed to lua_compare, which
    // would call their __eq and start again with an empty memory and depth 0.
    if (!isContainer(kindA) || !isContainer(kindB))
        return !isContainer(kindA) && !isContainer(kindB) && lua_compare(L, a, b, LUA_OPEQ) != 0;

    if (kindA != kindB)
        return false;

    // The same object needs no walk, even if it is nested deeply or contains itself.
    if (lua_rawequal(L, a, b))
        return true;

    // The outermost pair is never met again: only nested pairs are remembered.
    if (depth > 0)
        if (const int known = recalled(L, memo, a, b); known >= 0)
            return known == 1;

    // Tested after the shortcuts, so identical or remembered pairs pass at any depth. A container
    // can be inserted into itself, and without this limit comparing two such containers would not
    // end.
    if (depth >= maxComparisonDepth)
        luaL_error(L, "values nested too deeply to compare");

    // Each level keeps its tables, keys and values on the stack while the next one runs, so room
    // is requested at every level.
    luaL_checkstack(L, 12, nullptr);
    const bool equal = sameContents(L, a, b, kindA, memo, depth + 1);

    if (depth > 0)
        remember(L, memo, a, b, equal);

    return equal;
}

// Starts a comparison at depth 0 with an empty memory. The memory lasts for this one comparison,
// since containers can change before the next.
bool sameContainers(lua_State* L, int a, int b)
{
    a = lua_absindex(L, a);
    b = lua_absindex(L, b);
    // The memory of compared pairs; made when the first nested pair is compared.
    lua_pushnil(L);
    const int memo = lua_gettop(L);
    const bool equal = sameValues(L, a, b, memo, 0);
    lua_settop(L, memo - 1);
    return equal;
}

} // namespace

//==============================================================================
void pushBacking(lua_State* L, int reference)
{
    // Leaves one value on the stack, which the caller has to pop or account for.
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
}

// Takes the table on the top and leaves the userdata in its place. The insert brings the table
// back to the top, where luaL_ref pops it.
void wrapMap(lua_State* L)
{
    auto* map = static_cast<MapBlock*>(lua_newuserdata(L, sizeof(MapBlock)));
    lua_insert(L, -2);
    map->reference = luaL_ref(L, LUA_REGISTRYINDEX);
    // The metatable is set last, so no metamethod can meet a block without its reference.
    luaL_setmetatable(L, mapType);
}

void wrapTuple(lua_State* L)
{
    // Read while the table is still on the top; the new userdata takes that place next.
    const auto count = static_cast<std::int32_t>(lua_rawlen(L, -1));
    auto* tuple = static_cast<TupleBlock*>(lua_newuserdata(L, sizeof(TupleBlock)));
    tuple->count = count;
    lua_insert(L, -2);
    tuple->reference = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_setmetatable(L, tupleType);
}

// Unlike for a tuple, no length is stored, because inserting and removing change it; arrayLength
// reads it from the table.
void wrapArray(lua_State* L)
{
    auto* array = static_cast<ArrayBlock*>(lua_newuserdata(L, sizeof(ArrayBlock)));
    lua_insert(L, -2);
    array->reference = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_setmetatable(L, arrayType);
}

void registerContainerTypes(lua_State* L, int tav)
{
    // The lists name the methods that are particular to each type; shared behaviour comes from the
    // traits that UserdataType is built with.
    Array::registerIn(
        L, tav, arrayNew,
        {{"pack", arrayPack}, {"insert", arrayInsert}, {"remove", arrayRemove}, {"clear", arrayClear}});
    Map::registerIn(L, tav, mapNew,
                    {{"pack", mapPack},
                     {"get", mapGet},
                     {"set", mapSet},
                     {"member", mapMember},
                     {"clear", mapClear},
                     {"delete", mapDelete}});

    EmptyType<&undefinedTypeName, undefinedKind>::registerIn(L, tav, isTypeOf<&undefinedTypeName>);
    EmptyType<&signalTypeName, signalKind>::registerIn(L, tav, isTypeOf<&signalTypeName>);

    Tuple::registerIn(L, tav, tupleNew, {{"pack", tuplePack}});
}

} // namespace lua::types
