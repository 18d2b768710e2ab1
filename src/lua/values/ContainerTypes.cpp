#include "lua/values/ScriptValues.h"
#include "lua/values/TypeSupport.h"

namespace lua::types
{
namespace
{

//==============================================================================
// Shared by every container.

int referenceOf(lua_State* L, int index, const char* type)
{
    if (type == tupleType)
        return static_cast<TupleBlock*>(luaL_checkudata(L, index, type))->reference;

    // Maps and arrays hold nothing but the reference.
    return static_cast<MapBlock*>(luaL_checkudata(L, index, type))->reference;
}

void checkIndex(lua_State* L, lua_Integer index, lua_Integer size)
{
    if (index < 0 || index >= size)
        luaL_argerror(L, 2, "index out of range");
}

/** Pushes an iterator over the backing table's entries 1..n as (i - 1, element). */
int elementIterator(lua_State* L)
{
    if (lua_gettop(L) < 1)
        luaL_error(L, "wrong number of arguments to iterator.");

    const lua_Integer next = lua_tointeger(L, lua_upvalueindex(2));
    const lua_Integer size = lua_tointeger(L, lua_upvalueindex(3));

    if (next >= size)
        return 0;

    lua_pushinteger(L, next + 1);
    lua_replace(L, lua_upvalueindex(2));
    lua_pushinteger(L, next);
    lua_rawgeti(L, lua_upvalueindex(1), next + 1);
    return 2;
}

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

/** __index of tuples and arrays: a method of the metatable, else get(key). */
int indexWithMethods(lua_State* L, const char* type, lua_CFunction get)
{
    luaL_checkudata(L, 1, type);

    if (lua_type(L, 2) == LUA_TSTRING)
    {
        luaL_getmetatable(L, type);
        lua_pushvalue(L, 2);

        if (lua_rawget(L, -2) != LUA_TNIL)
            return 1;

        lua_pop(L, 2);
    }

    return get(L);
}

bool sameElements(lua_State* L, int a, int b, lua_Integer size)
{
    for (lua_Integer i = 1; i <= size; ++i)
    {
        lua_rawgeti(L, a, i);
        lua_rawgeti(L, b, i);
        const bool equal = lua_compare(L, -1, -2, LUA_OPEQ) != 0;
        lua_pop(L, 2);

        if (!equal)
            return false;
    }

    return true;
}

int releaseReference(lua_State* L, const char* type)
{
    luaL_unref(L, LUA_REGISTRYINDEX, referenceOf(L, 1, type));
    return 0;
}

//==============================================================================
// tav.map

MapBlock* checkMap(lua_State* L, int index = 1)
{
    return static_cast<MapBlock*>(luaL_checkudata(L, index, mapType));
}

void checkMapKey(lua_State* L, int index)
{
    if (valueKind(L, index) > kindTuple)
        luaL_error(L, "unexpected type in map key");
}

void checkMapValue(lua_State* L, int index)
{
    if (valueKind(L, index) == kindOther)
        luaL_error(L, "unexpected type in map value");
}

int mapNew(lua_State* L)
{
    if (lua_gettop(L) == 0)
    {
        lua_newtable(L);
        wrapMap(L);
        return 1;
    }

    luaL_checktype(L, 1, LUA_TTABLE);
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

int mapGetType(lua_State* L)
{
    requireArguments(L, 1, "getType");
    checkMap(L);
    lua_pushliteral(L, "map");
    return 1;
}

int mapClone(lua_State* L)
{
    requireArguments(L, 1, "clone");
    pushBacking(L, checkMap(L)->reference);
    deepCopy(L, -1);
    wrapMap(L);
    return 1;
}

int countEntries(lua_State* L, int reference)
{
    pushBacking(L, reference);
    lua_Integer count = 0;
    lua_pushnil(L);

    while (lua_next(L, -2) != 0)
    {
        ++count;
        lua_pop(L, 1);
    }

    lua_pop(L, 1);
    lua_pushinteger(L, count);
    return 1;
}

int mapLength(lua_State* L)
{
    requireArguments(L, 1, "length");
    return countEntries(L, checkMap(L)->reference);
}

int mapLen(lua_State* L)
{
    return countEntries(L, checkMap(L)->reference);
}

int mapPack(lua_State* L)
{
    requireArguments(L, 1, "pack");
    pushBacking(L, checkMap(L)->reference);
    const int backing = lua_gettop(L);
    lua_newtable(L);
    lua_pushnil(L);

    while (lua_next(L, backing) != 0)
    {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }

    return 1;
}

int mapGet(lua_State* L)
{
    requireArguments(L, 2, "get");
    pushBacking(L, checkMap(L)->reference);
    checkMapKey(L, 2);
    lua_pushvalue(L, 2);
    findByKey(L, -2);
    return 1;
}

int mapMember(lua_State* L)
{
    requireArguments(L, 2, "member");
    pushBacking(L, checkMap(L)->reference);
    checkMapKey(L, 2);
    lua_pushvalue(L, 2);
    findByKey(L, -2);
    lua_pushboolean(L, !lua_isnil(L, -1));
    return 1;
}

int mapSet(lua_State* L)
{
    requireArguments(L, 3, "set");
    pushBacking(L, checkMap(L)->reference);
    const int backing = lua_gettop(L);
    checkMapKey(L, 2);
    checkMapValue(L, 3);

    lua_pushvalue(L, 2);
    removeByKey(L, backing);
    deepCopy(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, backing);
    return 0;
}

int mapClear(lua_State* L)
{
    requireArguments(L, 1, "clear");
    auto* map = checkMap(L);
    luaL_unref(L, LUA_REGISTRYINDEX, map->reference);
    lua_newtable(L);
    map->reference = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

int mapDelete(lua_State* L)
{
    requireArguments(L, 2, "delete");
    pushBacking(L, checkMap(L)->reference);
    checkMapKey(L, 2);
    lua_pushvalue(L, 2);
    removeByKey(L, -2);
    return 0;
}

int mapGc(lua_State* L)
{
    return releaseReference(L, mapType);
}

int mapEq(lua_State* L)
{
    auto* a = static_cast<MapBlock*>(luaL_testudata(L, 1, mapType));
    auto* b = static_cast<MapBlock*>(luaL_testudata(L, 2, mapType));

    if (a == nullptr || b == nullptr)
    {
        lua_pushboolean(L, 0);
        return 1;
    }

    countEntries(L, a->reference);
    countEntries(L, b->reference);
    const bool sameSize = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);

    if (!sameSize)
    {
        lua_pushboolean(L, 0);
        return 1;
    }

    pushBacking(L, a->reference);
    const int first = lua_gettop(L);
    pushBacking(L, b->reference);
    const int second = lua_gettop(L);
    lua_pushnil(L);

    while (lua_next(L, first) != 0)
    {
        lua_pushvalue(L, -2);
        findByKey(L, second);

        if (lua_isnil(L, -1) || !lua_compare(L, -1, -2, LUA_OPEQ))
        {
            lua_pushboolean(L, 0);
            return 1;
        }

        lua_pop(L, 2);
    }

    lua_pushboolean(L, 1);
    return 1;
}

int mapToString(lua_State* L)
{
    lua_pushliteral(L, "map");
    return 1;
}

int mapIterator(lua_State* L)
{
    if (lua_gettop(L) < 1)
        luaL_error(L, "wrong number of arguments to iterator.");

    lua_settop(L, 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(2));

    if (lua_next(L, 1) == 0)
        return 0;

    lua_pushvalue(L, -2);
    lua_replace(L, lua_upvalueindex(2));
    deepCopy(L, -2);
    lua_insert(L, -2);
    return 2;
}

int mapPairs(lua_State* L)
{
    pushBacking(L, checkMap(L)->reference);
    lua_pushnil(L);
    lua_pushcclosure(L, mapIterator, 2);
    return 1;
}

//==============================================================================
// tav.tuple

TupleBlock* checkTuple(lua_State* L, int index = 1)
{
    return static_cast<TupleBlock*>(luaL_checkudata(L, index, tupleType));
}

void checkElement(lua_State* L, int index)
{
    if (valueKind(L, index) == kindOther)
        luaL_error(L, "unexpected type in array");
}

int tupleNew(lua_State* L)
{
    const int count = lua_gettop(L);

    for (int i = 1; i <= count; ++i)
        checkElement(L, i);

    pushArguments(L, count);
    wrapTuple(L);
    return 1;
}

int tupleGetType(lua_State* L)
{
    requireArguments(L, 1, "getType");
    checkTuple(L);
    lua_pushliteral(L, "tuple");
    return 1;
}

int tupleClone(lua_State* L)
{
    requireArguments(L, 1, "clone");
    pushBacking(L, checkTuple(L)->reference);
    deepCopy(L, -1);
    wrapTuple(L);
    return 1;
}

int tupleLength(lua_State* L)
{
    requireArguments(L, 1, "length");
    lua_pushinteger(L, checkTuple(L)->count);
    return 1;
}

int tupleLen(lua_State* L)
{
    lua_pushinteger(L, checkTuple(L)->count);
    return 1;
}

int tuplePack(lua_State* L)
{
    requireArguments(L, 1, "pack");
    return packElements(L, checkTuple(L)->reference);
}

int tupleGet(lua_State* L)
{
    requireArguments(L, 2, "get");
    auto* tuple = checkTuple(L);
    const lua_Integer index = luaL_checkinteger(L, 2);
    checkIndex(L, index, tuple->count);
    pushBacking(L, tuple->reference);
    lua_rawgeti(L, -1, index + 1);
    return 1;
}

int tupleSet(lua_State* L)
{
    requireArguments(L, 3, "set");
    auto* tuple = checkTuple(L);
    const lua_Integer index = luaL_checkinteger(L, 2);
    checkIndex(L, index, tuple->count);
    checkElement(L, 3);
    pushBacking(L, tuple->reference);
    lua_pushvalue(L, 3);
    lua_rawseti(L, -2, index + 1);
    return 0;
}

int tupleGc(lua_State* L)
{
    return releaseReference(L, tupleType);
}

int tupleEq(lua_State* L)
{
    auto* a = static_cast<TupleBlock*>(luaL_testudata(L, 1, tupleType));
    auto* b = static_cast<TupleBlock*>(luaL_testudata(L, 2, tupleType));
    bool equal = a != nullptr && b != nullptr && a->count == b->count;

    if (equal)
    {
        pushBacking(L, a->reference);
        pushBacking(L, b->reference);
        equal = sameElements(L, lua_gettop(L) - 1, lua_gettop(L), a->count);
    }

    lua_pushboolean(L, equal);
    return 1;
}

int tupleToString(lua_State* L)
{
    lua_pushliteral(L, "tuple");
    return 1;
}

int tupleIndex(lua_State* L)
{
    return indexWithMethods(L, tupleType, tupleGet);
}

int tuplePairs(lua_State* L)
{
    auto* tuple = checkTuple(L);
    return pushElementIterator(L, tuple->reference, tuple->count);
}

//==============================================================================
// tav.array

ArrayBlock* checkArray(lua_State* L, int index = 1)
{
    return static_cast<ArrayBlock*>(luaL_checkudata(L, index, arrayType));
}

lua_Integer arrayLength(lua_State* L, int reference)
{
    pushBacking(L, reference);
    const auto length = static_cast<lua_Integer>(lua_rawlen(L, -1));
    lua_pop(L, 1);
    return length;
}

void checkArrayValue(lua_State* L, int index, int kind)
{
    const int valueKindAt = valueKind(L, index);

    if (valueKindAt == kindOther || (kind >= 0 && !kindsMatch(kind, valueKindAt)))
        luaL_error(L, "invalid type in array");
}

int arrayNew(lua_State* L)
{
    const int count = lua_gettop(L);

    if (count > 0)
    {
        const int first = valueKind(L, 1);

        for (int i = 1; i <= count; ++i)
            checkArrayValue(L, i, first);
    }

    pushArguments(L, count);
    wrapArray(L);
    return 1;
}

int arrayGetType(lua_State* L)
{
    requireArguments(L, 1, "getType");
    checkArray(L);
    lua_pushliteral(L, "array");
    return 1;
}

int arrayClone(lua_State* L)
{
    requireArguments(L, 1, "clone");
    pushBacking(L, checkArray(L)->reference);
    deepCopy(L, -1);
    wrapArray(L);
    return 1;
}

int arrayLengthMethod(lua_State* L)
{
    requireArguments(L, 1, "length");
    lua_pushinteger(L, arrayLength(L, checkArray(L)->reference));
    return 1;
}

int arrayLen(lua_State* L)
{
    lua_pushinteger(L, arrayLength(L, checkArray(L)->reference));
    return 1;
}

int arrayPack(lua_State* L)
{
    requireArguments(L, 1, "pack");
    return packElements(L, checkArray(L)->reference);
}

int arrayGet(lua_State* L)
{
    requireArguments(L, 2, "get");
    const int reference = checkArray(L)->reference;
    const lua_Integer index = luaL_checkinteger(L, 2);
    checkIndex(L, index, arrayLength(L, reference));
    pushBacking(L, reference);
    lua_rawgeti(L, -1, index + 1);
    return 1;
}

int arraySet(lua_State* L)
{
    requireArguments(L, 3, "set");
    const int reference = checkArray(L)->reference;
    const lua_Integer index = luaL_checkinteger(L, 2);
    checkIndex(L, index, arrayLength(L, reference));
    pushBacking(L, reference);
    const int backing = lua_gettop(L);
    lua_rawgeti(L, backing, index + 1);
    const int current = valueKind(L, -1);
    lua_pop(L, 1);
    checkArrayValue(L, 3, current);
    lua_pushvalue(L, 3);
    lua_rawseti(L, backing, index + 1);
    return 0;
}

int arrayInsert(lua_State* L)
{
    requireArguments(L, 2, "insert");
    const int reference = checkArray(L)->reference;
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
    int first = -1;

    if (length > 0)
    {
        lua_rawgeti(L, backing, 1);
        first = valueKind(L, -1);
        lua_pop(L, 1);
    }

    checkArrayValue(L, value, first);

    for (lua_Integer i = length; i > position; --i)
    {
        lua_rawgeti(L, backing, i);
        lua_rawseti(L, backing, i + 1);
    }

    lua_pushvalue(L, value);
    lua_rawseti(L, backing, position + 1);
    return 0;
}

int arrayRemove(lua_State* L)
{
    requireArguments(L, 1, "remove");
    const int reference = checkArray(L)->reference;
    const lua_Integer length = arrayLength(L, reference);
    lua_Integer position = length - 1;

    if (lua_gettop(L) >= 2)
    {
        position = luaL_checkinteger(L, 2);
        checkIndex(L, position, length);
    }
    else if (length == 0)
    {
        luaL_error(L, "index out of range");
    }

    pushBacking(L, reference);
    const int backing = lua_gettop(L);
    lua_rawgeti(L, backing, position + 1);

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
    auto* array = checkArray(L);
    luaL_unref(L, LUA_REGISTRYINDEX, array->reference);
    lua_newtable(L);
    array->reference = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

int arrayGc(lua_State* L)
{
    return releaseReference(L, arrayType);
}

int arrayEq(lua_State* L)
{
    auto* a = static_cast<ArrayBlock*>(luaL_testudata(L, 1, arrayType));
    auto* b = static_cast<ArrayBlock*>(luaL_testudata(L, 2, arrayType));
    bool equal = a != nullptr && b != nullptr;

    if (equal)
    {
        const lua_Integer length = arrayLength(L, a->reference);
        equal = length == arrayLength(L, b->reference);

        if (equal)
        {
            pushBacking(L, a->reference);
            pushBacking(L, b->reference);
            equal = sameElements(L, lua_gettop(L) - 1, lua_gettop(L), length);
        }
    }

    lua_pushboolean(L, equal);
    return 1;
}

int arrayToString(lua_State* L)
{
    lua_pushliteral(L, "array");
    return 1;
}

int arrayIndex(lua_State* L)
{
    return indexWithMethods(L, arrayType, arrayGet);
}

int arrayPairs(lua_State* L)
{
    const int reference = checkArray(L)->reference;
    return pushElementIterator(L, reference, arrayLength(L, reference));
}

//==============================================================================
// tav.signal and tav.undefined: values without content.

template <const char* const* Type, const char* Kind>
struct EmptyType
{
    static int create(lua_State* L)
    {
        *static_cast<std::uint8_t*>(lua_newuserdata(L, 1)) = 0;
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

constexpr char signalKind[] = "signal";
constexpr char undefinedKind[] = "undefined";
constexpr const char* signalTypeName = signalType;
constexpr const char* undefinedTypeName = undefinedType;

template <const char* const* Type>
int isTypeOf(lua_State* L)
{
    requireArguments(L, 1, "isTypeOf");
    lua_pushboolean(L, luaL_testudata(L, 1, *Type) != nullptr);
    return 1;
}

constexpr const char* mapTypeName = mapType;
constexpr const char* tupleTypeName = tupleType;
constexpr const char* arrayTypeName = arrayType;

} // namespace

//==============================================================================
void pushBacking(lua_State* L, int reference)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
}

void wrapMap(lua_State* L)
{
    auto* map = static_cast<MapBlock*>(lua_newuserdata(L, sizeof(MapBlock)));
    lua_insert(L, -2);
    map->reference = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_setmetatable(L, mapType);
}

void wrapTuple(lua_State* L)
{
    const auto count = static_cast<std::int32_t>(lua_rawlen(L, -1));
    auto* tuple = static_cast<TupleBlock*>(lua_newuserdata(L, sizeof(TupleBlock)));
    tuple->count = count;
    lua_insert(L, -2);
    tuple->reference = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_setmetatable(L, tupleType);
}

void wrapArray(lua_State* L)
{
    auto* array = static_cast<ArrayBlock*>(lua_newuserdata(L, sizeof(ArrayBlock)));
    lua_insert(L, -2);
    array->reference = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_setmetatable(L, arrayType);
}

void registerContainerTypes(lua_State* L, int tav)
{
    const luaL_Reg arrayMethods[] = {
        {"getType", arrayGetType},     {"clone", arrayClone},   {"length", arrayLengthMethod},
        {"pack", arrayPack},           {"get", arrayGet},       {"set", arraySet},
        {"insert", arrayInsert},       {"remove", arrayRemove}, {"clear", arrayClear},
        {"__len", arrayLen},           {"__gc", arrayGc},       {"__eq", arrayEq},
        {"__tostring", arrayToString}, {"__index", arrayIndex}, {"__newindex", arraySet},
        {"__pairs", arrayPairs},       {nullptr, nullptr}};
    const luaL_Reg arrayFunctions[] = {
        {"new", arrayNew}, {"isTypeOf", isTypeOf<&arrayTypeName>}, {nullptr, nullptr}};
    registerType(L, tav, arrayType, "array", arrayMethods, arrayFunctions, false);

    const luaL_Reg mapMethods[] = {{"getType", mapGetType},     {"clone", mapClone},   {"length", mapLength},
                                   {"pack", mapPack},           {"get", mapGet},       {"set", mapSet},
                                   {"member", mapMember},       {"clear", mapClear},   {"delete", mapDelete},
                                   {"__len", mapLen},           {"__gc", mapGc},       {"__eq", mapEq},
                                   {"__tostring", mapToString}, {"__pairs", mapPairs}, {nullptr, nullptr}};
    const luaL_Reg mapFunctions[] = {
        {"new", mapNew}, {"isTypeOf", isTypeOf<&mapTypeName>}, {nullptr, nullptr}};
    registerType(L, tav, mapType, "map", mapMethods, mapFunctions, true);

    EmptyType<&undefinedTypeName, undefinedKind>::registerIn(L, tav, isTypeOf<&undefinedTypeName>);
    EmptyType<&signalTypeName, signalKind>::registerIn(L, tav, isTypeOf<&signalTypeName>);

    const luaL_Reg tupleMethods[] = {
        {"getType", tupleGetType},     {"clone", tupleClone},   {"length", tupleLength},
        {"pack", tuplePack},           {"get", tupleGet},       {"set", tupleSet},
        {"__len", tupleLen},           {"__gc", tupleGc},       {"__eq", tupleEq},
        {"__tostring", tupleToString}, {"__index", tupleIndex}, {"__newindex", tupleSet},
        {"__pairs", tuplePairs},       {nullptr, nullptr}};
    const luaL_Reg tupleFunctions[] = {
        {"new", tupleNew}, {"isTypeOf", isTypeOf<&tupleTypeName>}, {nullptr, nullptr}};
    registerType(L, tav, tupleType, "tuple", tupleMethods, tupleFunctions, false);
}

} // namespace lua::types
