#include "lua/engine/SandboxGuards.h"

#include "lua/engine/BoundedLibraries.h"
#include "lua/engine/BudgetedPatterns.h"
#include "lua/engine/Engine.h"

extern "C"
{
#include <lauxlib.h>
}

namespace lua
{
namespace
{

/** What one protected call costs besides the function it calls, in instructions. */
constexpr std::int64_t protectedCallCost = 64;

int afterGuardedCall(lua_State* L, int, lua_KContext)
{
    if (isAllowanceExhausted(L))
        return luaL_error(L, Engine::allowanceExceededMessage);

    return lua_gettop(L);
}

/** Calls the original function (upvalue 1) with every argument, then refuses to swallow a stop. */
int guardedCall(lua_State* L)
{
    // Raising and catching an error is work of its own (the error's text, the unwinding).
    chargeAllowance(L, protectedCallCost);
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_callk(L, count, LUA_MULTRET, 0, afterGuardedCall);
    return afterGuardedCall(L, LUA_OK, 0);
}

int guardedSetMetatable(lua_State* L)
{
    if (lua_type(L, 2) == LUA_TTABLE)
    {
        lua_pushliteral(L, "__gc");
        const bool hasFinalizer = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);

        if (hasFinalizer)
            return luaL_error(L, "__gc metamethods are not available to scripts");
    }

    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
}

/** Replaces table[name] by the guard closing over the original. */
void wrapField(lua_State* L, int table, const char* name, lua_CFunction guard)
{
    lua_getfield(L, table, name);
    lua_pushcclosure(L, guard, 1);
    lua_setfield(L, table, name);
}

} // namespace

void installSandboxGuards(lua_State* L, int sandbox)
{
    sandbox = lua_absindex(L, sandbox);
    wrapField(L, sandbox, "pcall", guardedCall);
    wrapField(L, sandbox, "xpcall", guardedCall);
    wrapField(L, sandbox, "setmetatable", guardedSetMetatable);

    lua_getfield(L, sandbox, "coroutine");
    wrapField(L, lua_gettop(L), "resume", guardedCall);
    lua_pop(L, 1);

    lua_getfield(L, sandbox, "string");
    installBudgetedPatterns(L, lua_gettop(L));
    lua_pop(L, 1);

    installBoundedLibraries(L, sandbox);
}

} // namespace lua
