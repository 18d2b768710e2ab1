#pragma once

#include "lua/values/TypeSupport.h"

#include <initializer_list>
#include <vector>

namespace lua::types
{

/**
    The protocol every script value type held in a userdata block follows:
    isTypeOf, getType, clone, length, #, ==, tostring, pairs and the collector,
    and for the indexed types (tuple, array, sysex) get and set with 0-based
    indices, also as t[i], with methods looked up first.

    Traits describes one type, as static members:
    - Block, the userdata block; name, the metatable name; kind, the text of
      getType and tostring; indexed, whether it has elements by index;
    - lua_Integer size(lua_State*, const Block&): length and #;
    - void clone(lua_State*, const Block&): pushes a copy;
    - bool equal(lua_State*, const Block&, const Block&) for two blocks of the type;
    - void release(lua_State*, Block&): what the collector frees;
    - int pairs(lua_State*, Block&): pushes the iterator;
    - for indexed types, void pushElement(lua_State*, const Block&, lua_Integer)
      and void store(lua_State*, Block&, lua_Integer, int valueIndex), which
      checks the value at valueIndex before storing it.
*/
template <class Traits>
struct UserdataType
{
    using Block = typename Traits::Block;

    static Block* check(lua_State* L, int index = 1)
    {
        return static_cast<Block*>(luaL_checkudata(L, index, Traits::name));
    }

    static Block* test(lua_State* L, int index)
    {
        return static_cast<Block*>(luaL_testudata(L, index, Traits::name));
    }

    static int isTypeOf(lua_State* L)
    {
        requireArguments(L, 1, "isTypeOf");
        lua_pushboolean(L, test(L, 1) != nullptr);
        return 1;
    }

    static int getType(lua_State* L)
    {
        requireArguments(L, 1, "getType");
        check(L);
        lua_pushstring(L, Traits::kind);
        return 1;
    }

    static int toString(lua_State* L)
    {
        lua_pushstring(L, Traits::kind);
        return 1;
    }

    static int clone(lua_State* L)
    {
        requireArguments(L, 1, "clone");
        Traits::clone(L, *check(L));
        return 1;
    }

    static int length(lua_State* L)
    {
        requireArguments(L, 1, "length");
        return len(L);
    }

    static int len(lua_State* L)
    {
        lua_pushinteger(L, Traits::size(L, *check(L)));
        return 1;
    }

    static int equals(lua_State* L)
    {
        const auto* a = test(L, 1);
        const auto* b = test(L, 2);
        lua_pushboolean(L, a != nullptr && b != nullptr && Traits::equal(L, *a, *b));
        return 1;
    }

    static int collect(lua_State* L)
    {
        Traits::release(L, *check(L));
        return 0;
    }

    static int pairs(lua_State* L) { return Traits::pairs(L, *check(L)); }

    static int get(lua_State* L)
    {
        requireArguments(L, 2, "get");
        auto* block = check(L);
        Traits::pushElement(L, *block, checkIndex(L, *block));
        return 1;
    }

    static int set(lua_State* L)
    {
        requireArguments(L, 3, "set");
        auto* block = check(L);
        Traits::store(L, *block, checkIndex(L, *block), 3);
        return 0;
    }

    /** __index: a method of the metatable, else get(key). */
    static int index(lua_State* L)
    {
        check(L);

        if (lua_type(L, 2) == LUA_TSTRING)
        {
            luaL_getmetatable(L, Traits::name);
            lua_pushvalue(L, 2);

            if (lua_rawget(L, -2) != LUA_TNIL)
                return 1;

            lua_pop(L, 2);
        }

        return get(L);
    }

    /** Registers the type with the protocol's methods, the type's own ones and the class functions new and
     * isTypeOf. */
    static void registerIn(lua_State* L, int tav, lua_CFunction create,
                           std::initializer_list<luaL_Reg> ownMethods)
    {
        std::vector<luaL_Reg> methods = {{"getType", getType},     {"clone", clone},  {"length", length},
                                         {"__len", len},           {"__gc", collect}, {"__eq", equals},
                                         {"__tostring", toString}, {"__pairs", pairs}};

        if constexpr (Traits::indexed)
            methods.insert(methods.end(),
                           {{"get", get}, {"set", set}, {"__index", index}, {"__newindex", set}});

        methods.insert(methods.end(), ownMethods);
        methods.push_back({nullptr, nullptr});

        const luaL_Reg functions[] = {{"new", create}, {"isTypeOf", isTypeOf}, {nullptr, nullptr}};
        registerType(L, tav, Traits::name, Traits::kind, methods.data(), functions, !Traits::indexed);
    }

private:
    static lua_Integer checkIndex(lua_State* L, const Block& block)
    {
        const lua_Integer index = luaL_checkinteger(L, 2);

        if (index < 0 || index >= Traits::size(L, block))
            luaL_argerror(L, 2, "index out of range");

        return index;
    }
};

} // namespace lua::types
