#include "lua/module/TavLuaEngine.h"

#include "lua/engine/BoundedLibraries.h"
#include "lua/values/ScriptValues.h"

extern "C"
{
#include <lauxlib.h>
}

namespace lua
{
namespace
{

/** Pushes SANDBOX.tav.module[name]; raises like any indexing when a script replaced a table. */
void pushCallback(lua_State* L, const char* name)
{
    lua_getglobal(L, "SANDBOX");
    lua_getfield(L, -1, "tav");
    lua_getfield(L, -1, "module");
    lua_getfield(L, -1, name);
    lua_replace(L, -4);
    lua_pop(L, 2);
}

/** (name, collect first): runs the named callback when it is a function. */
int runNamedCallback(lua_State* L)
{
    const auto* name = static_cast<const char*>(lua_touserdata(L, 1));
    const bool collectFirst = lua_toboolean(L, 2) != 0;
    lua_settop(L, 0);

    if (collectFirst)
        collectWithinHalfTheAllowance(L);

    pushCallback(L, name);

    if (lua_isfunction(L, -1))
        lua_call(L, 0, 0);

    return 0;
}

/** Answers whether tav.module.tick is a function. */
int checkTickDefined(lua_State* L)
{
    pushCallback(L, "tick");
    lua_pushboolean(L, lua_isfunction(L, -1));
    return 1;
}

/** (engine, inlet, value): runs receive with the converted value. */
int runReceive(lua_State* L)
{
    auto* engine = static_cast<TavLuaEngine*>(lua_touserdata(L, 1));
    const auto inlet = static_cast<int>(lua_tointeger(L, 2));
    const auto* value = static_cast<const vm::Object*>(lua_touserdata(L, 3));
    lua_settop(L, 0);

    pushCallback(L, "receive");

    if (!lua_isfunction(L, -1))
        return 0;

    lua_pushinteger(L, inlet + 1);
    auto* environment = engine->getEnvironment();
    const int top = lua_gettop(L);

    if (value == nullptr)
        lua_pushnil(L);
    else if (environment != nullptr && environment->getInletType(inlet + 1) == 1)
        pushMidiObject(L, value);
    else
        pushObject(L, value);

    if (lua_gettop(L) == top)
        return luaL_error(L, "the received value has no script form");

    lua_call(L, 2, 0);
    return 0;
}

/** (pause, step, full): applies a collector setting. */
int applyCollectorSetting(lua_State* L)
{
    // On the audio thread between callbacks: as much of a cycle as half a call may take, and
    // no stop to report; the next tuning goes on with it.
    if (lua_toboolean(L, 3))
    {
        collectWithinHalfTheAllowance(L);
        return 0;
    }

    lua_gc(L, LUA_GCSETPAUSE, static_cast<int>(lua_tointeger(L, 1)));
    lua_gc(L, LUA_GCSTEP, static_cast<int>(lua_tointeger(L, 2)));
    return 0;
}

} // namespace

TavLuaEngine::TavLuaEngine(const juce::String& script, std::int64_t poolSize,
                           std::int64_t inletsSignatureToUse, std::int64_t outletsSignatureToUse)
    : Engine(script, poolSize), inletsSignature(inletsSignatureToUse), outletsSignature(outletsSignatureToUse)
{
}

bool TavLuaEngine::openLibraries()
{
    auto* L = getState();
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, openTavModule, 1);
    return lua_pcall(L, 0, 0, 0) == LUA_OK;
}

bool TavLuaEngine::afterLoad()
{
    auto* L = getState();
    lua_pushcfunction(L, runNamedCallback);
    lua_pushlightuserdata(L, const_cast<char*>("load"));
    lua_pushboolean(L, 0);

    if (lua_pcall(L, 2, 0, 0) != LUA_OK)
    {
        reportError();
        return false;
    }

    lua_pushcfunction(L, checkTickDefined);

    if (lua_pcall(L, 0, 1, 0) != LUA_OK)
    {
        reportError();
        return false;
    }

    tickDefined = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return true;
}

/**
    Brackets one call into the script. The outermost call arms the allowance and
    the deadline; a call made from inside another (a value the script sent that
    came back to its own inlet) runs on what is left of them, so that a cycle
    through the script ends when the outermost call's time does.
*/
class TavLuaEngine::CallScope
{
public:
    explicit CallScope(TavLuaEngine& engineToUse) noexcept : engine(engineToUse)
    {
        if (engine.callDepth++ == 0)
            engine.armAllowance();
    }

    ~CallScope() { --engine.callDepth; }

    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    TavLuaEngine& engine;
};

bool TavLuaEngine::callNamed(const char* name, bool collectFirst)
{
    auto* L = getState();

    if (L == nullptr)
        return true;

    CallScope scope(*this);
    lua_pushcfunction(L, runNamedCallback);
    lua_pushlightuserdata(L, const_cast<char*>(name));
    lua_pushboolean(L, collectFirst);

    if (lua_pcall(L, 2, 0, 0) == LUA_OK)
        return true;

    reportError();
    return false;
}

bool TavLuaEngine::callReset()
{
    return callNamed("reset", true);
}

bool TavLuaEngine::callSetup()
{
    return callNamed("setup", false);
}

bool TavLuaEngine::callTick()
{
    return callNamed("tick", false);
}

bool TavLuaEngine::callReceive(int inlet, const vm::Object* value)
{
    auto* L = getState();

    if (L == nullptr)
        return true;

    CallScope scope(*this);
    lua_pushcfunction(L, runReceive);
    lua_pushlightuserdata(L, this);
    lua_pushinteger(L, inlet);
    lua_pushlightuserdata(L, const_cast<vm::Object*>(value));

    if (lua_pcall(L, 3, 0, 0) == LUA_OK)
        return true;

    reportError();
    return false;
}

TavLuaEngine::CollectorSetting TavLuaEngine::chooseCollectorSetting(std::int64_t used,
                                                                    std::int64_t poolSize) noexcept
{
    const double pool = static_cast<double>(poolSize);
    const double inUse = static_cast<double>(used);

    if (inUse > 0.85 * pool)
        return {true, 0, 0};

    if (inUse > 0.75 * pool)
        return {false, 50, 800};

    if (inUse > 0.4 * pool)
        return {false, 75, 400};

    if (inUse < 0.15 * pool)
        return {false, 400, 50};

    return {false, 200, 200};
}

void TavLuaEngine::tuneGarbageCollector()
{
    auto* L = getState();

    if (L == nullptr)
        return;

    const std::int64_t used = std::int64_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
    memoryUsed.store(static_cast<int>(used), std::memory_order_relaxed);

    const auto setting = chooseCollectorSetting(used, getPoolSize());
    CallScope scope(*this);
    lua_pushcfunction(L, applyCollectorSetting);
    lua_pushinteger(L, setting.pause);
    lua_pushinteger(L, setting.step);
    lua_pushboolean(L, setting.fullCollection);

    if (lua_pcall(L, 3, 0, 0) != LUA_OK)
        reportError();
}

} // namespace lua
