#include "lua/module/TavLuaEngine.h"
#include "lua/values/ScriptValues.h"
#include "lua/values/TypeSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace lua
{
namespace
{

using types::requireArguments;

constexpr const char* inletType = "tav.inlet";
constexpr const char* outletType = "tav.outlet";
constexpr double ticksPerQuarter = 960.0;

/** The userdata block of an inlet or outlet object. */
struct PinObject
{
    std::int32_t pin;
    TavLuaEngine* engine;
};

TavLuaEngine& engineOf(lua_State* L)
{
    auto* engine = static_cast<TavLuaEngine*>(lua_touserdata(L, lua_upvalueindex(1)));

    if (engine == nullptr)
        luaL_error(L, "internal state error");

    return *engine;
}

TavLuaEngine::Environment& environmentOf(lua_State* L, TavLuaEngine& engine)
{
    auto* environment = engine.getEnvironment();

    if (environment == nullptr)
        luaL_error(L, "internal state error");

    return *environment;
}

/** (text pointer, length): pushes the text; run protected so that the caller's string dies first. */
int pushTextProtected(lua_State* L)
{
    const auto* text = static_cast<const char*>(lua_touserdata(L, 1));
    lua_pushlstring(L, text, static_cast<std::size_t>(lua_tointeger(L, 2)));
    return 1;
}

/**
    Pushes a text the environment made. The juce::String must be destroyed before
    a Lua error can unwind this frame, so the push runs protected and a failure
    is raised only after the string has gone.
*/
template <class MakeText>
void pushEnvironmentText(lua_State* L, MakeText makeText)
{
    int status;
    {
        const juce::String text = makeText();
        lua_pushcfunction(L, pushTextProtected);
        lua_pushlightuserdata(L, const_cast<char*>(text.toRawUTF8()));
        lua_pushinteger(L, static_cast<lua_Integer>(text.getNumBytesAsUTF8()));
        status = lua_pcall(L, 2, 1, 0);
    }

    if (status != LUA_OK)
        lua_error(L);
}

//==============================================================================
// tav.transport

int transportIsPlaying(lua_State* L)
{
    lua_pushboolean(L, engineOf(L).isPlaying());
    return 1;
}

int transportGetClock(lua_State* L)
{
    lua_pushinteger(L, engineOf(L).getClock());
    return 1;
}

int transportGetTempo(lua_State* L)
{
    lua_pushnumber(L, engineOf(L).getSignature().bpm);
    return 1;
}

int transportGetTimeSignature(lua_State* L)
{
    const auto& signature = engineOf(L).getSignature();
    lua_pushinteger(L, signature.numerator);
    lua_pushinteger(L, signature.denominator);
    return 2;
}

int transportGetBeatTicks(lua_State* L)
{
    if (lua_gettop(L) != 2)
        return luaL_error(L, "expected 2 argument");

    const double numerator = luaL_checknumber(L, 1);
    const double denominator = luaL_checknumber(L, 2);

    if (denominator == 0.0)
        return luaL_argerror(L, 2, "denominator must not be 0");

    const double ticks = std::trunc(numerator * 4.0 / denominator * ticksPerQuarter);

    // Beyond a 32-bit integer the conversion would be undefined.
    if (!(ticks >= std::numeric_limits<std::int32_t>::min() &&
          ticks <= std::numeric_limits<std::int32_t>::max()))
        return luaL_error(L, "beat ticks out of range");

    lua_pushinteger(L, static_cast<std::int32_t>(ticks));
    return 1;
}

int transportIsAtSync(lua_State* L)
{
    if (lua_gettop(L) != 2)
        return luaL_error(L, "expected 2 arguments");

    const lua_Integer type = luaL_checkinteger(L, 1);
    const lua_Integer quantization = luaL_checkinteger(L, 2);

    if (type != 0 && type != 1)
        return luaL_argerror(L, 1, "Bad type value (expected tav.transport.BARS or tav.transport.TICKS)");

    if (quantization <= 0)
        return luaL_argerror(L, 2, "Bad quantization value");

    const auto& engine = engineOf(L);
    const auto& signature = engine.getSignature();
    std::int64_t position = engine.getClock() - signature.sigStartTick;

    if (type == 0)
    {
        const auto barLength = signature.denominator != 0
                                   ? static_cast<std::int64_t>(signature.numerator * ticksPerQuarter * 4.0 /
                                                               signature.denominator)
                                   : 0;

        if (barLength <= 0 || position % barLength != 0)
        {
            lua_pushboolean(L, 0);
            return 1;
        }

        position /= barLength;
    }

    lua_pushboolean(L, position % quantization == 0);
    return 1;
}

//==============================================================================
// tav.module, inlets and outlets

int moduleGetName(lua_State* L)
{
    auto& environment = environmentOf(L, engineOf(L));
    pushEnvironmentText(L, [&] { return environment.getModuleName(); });
    return 1;
}

const PinObject& checkPin(lua_State* L, const char* type, int required, const char* name)
{
    requireArguments(L, required, name);
    return *static_cast<const PinObject*>(luaL_checkudata(L, 1, type));
}

TavLuaEngine::Environment& inletEnvironment(lua_State* L, const PinObject& pin)
{
    auto& environment = environmentOf(L, *pin.engine);

    if (pin.pin < 1 || pin.pin > environment.getNumInlets())
        luaL_error(L, "module does not have this inlet");

    return environment;
}

TavLuaEngine::Environment& outletEnvironment(lua_State* L, const PinObject& pin)
{
    auto& environment = environmentOf(L, *pin.engine);

    if (pin.pin < 1 || pin.pin > environment.getNumOutlets())
        luaL_error(L, "module does not have this outlet");

    return environment;
}

int inletGetType(lua_State* L)
{
    checkPin(L, inletType, 1, "getType");
    lua_pushliteral(L, "inlet");
    return 1;
}

int inletGetInletType(lua_State* L)
{
    const auto& pin = checkPin(L, inletType, 1, "getInletType");
    lua_pushstring(L, inletEnvironment(L, pin).getInletType(pin.pin) != 0 ? "MIDI" : "data");
    return 1;
}

int inletGetName(lua_State* L)
{
    const auto& pin = checkPin(L, inletType, 1, "getName");
    auto& environment = inletEnvironment(L, pin);
    pushEnvironmentText(L, [&] { return environment.getInletName(pin.pin); });
    return 1;
}

int inletGetDefault(lua_State* L)
{
    const auto& pin = checkPin(L, inletType, 1, "getDefault");
    inletEnvironment(L, pin).getDefault(L, pin.pin);
    return 1;
}

int inletToString(lua_State* L)
{
    lua_pushliteral(L, "inlet");
    return 1;
}

int outletGetType(lua_State* L)
{
    checkPin(L, outletType, 1, "getType");
    lua_pushliteral(L, "outlet");
    return 1;
}

int outletGetOutletType(lua_State* L)
{
    const auto& pin = checkPin(L, outletType, 1, "getOutletType");
    lua_pushstring(L, outletEnvironment(L, pin).getOutletType(pin.pin) != 0 ? "MIDI" : "data");
    return 1;
}

int outletGetName(lua_State* L)
{
    const auto& pin = checkPin(L, outletType, 1, "getName");
    auto& environment = outletEnvironment(L, pin);
    pushEnvironmentText(L, [&] { return environment.getOutletName(pin.pin); });
    return 1;
}

int outletIsConnected(lua_State* L)
{
    const auto& pin = checkPin(L, outletType, 1, "isConnected");
    lua_pushboolean(L, outletEnvironment(L, pin).isOutletConnected(pin.pin));
    return 1;
}

int outletSend(lua_State* L)
{
    const auto& pin = checkPin(L, outletType, 2, "send");
    auto& environment = outletEnvironment(L, pin);
    luaL_checkany(L, 2);
    environment.send(pin.pin, L, 2);
    return 0;
}

int outletToString(lua_State* L)
{
    lua_pushliteral(L, "outlet");
    return 1;
}

void pushPinList(lua_State* L, TavLuaEngine& engine, int count, const char* type)
{
    lua_createtable(L, count, 0);

    for (int i = 1; i <= count; ++i)
    {
        auto* pin = static_cast<PinObject*>(lua_newuserdata(L, sizeof(PinObject)));
        pin->pin = i;
        pin->engine = &engine;
        luaL_setmetatable(L, type);
        lua_rawseti(L, -2, i);
    }
}

} // namespace

int openTavModule(lua_State* L)
{
    auto& engine = engineOf(L);
    auto& environment = environmentOf(L, engine);

    lua_newtable(L);
    const int tav = lua_gettop(L);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushliteral(L, "0.10.5");
    lua_setfield(L, -2, "VERSION");
    lua_setmetatable(L, tav);

    const luaL_Reg inletMethods[] = {{"getType", inletGetType},     {"getInletType", inletGetInletType},
                                     {"getName", inletGetName},     {"getDefault", inletGetDefault},
                                     {"__tostring", inletToString}, {nullptr, nullptr}};
    types::registerType(L, tav, inletType, nullptr, inletMethods, nullptr, true);

    const luaL_Reg outletMethods[] = {{"getType", outletGetType}, {"getOutletType", outletGetOutletType},
                                      {"getName", outletGetName}, {"isConnected", outletIsConnected},
                                      {"send", outletSend},       {"__tostring", outletToString},
                                      {nullptr, nullptr}};
    types::registerType(L, tav, outletType, nullptr, outletMethods, nullptr, true);

    registerTypes(L, tav);

    lua_newtable(L);
    const luaL_Reg transport[] = {{"isPlaying", transportIsPlaying},
                                  {"isAtSync", transportIsAtSync},
                                  {"getBeatTicks", transportGetBeatTicks},
                                  {"getClock", transportGetClock},
                                  {"getTempo", transportGetTempo},
                                  {"getTimeSignature", transportGetTimeSignature},
                                  {nullptr, nullptr}};
    lua_pushlightuserdata(L, &engine);
    luaL_setfuncs(L, transport, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushinteger(L, 1);
    lua_setfield(L, -2, "TICKS");
    lua_pushinteger(L, 0);
    lua_setfield(L, -2, "BARS");
    lua_setmetatable(L, -2);
    lua_setfield(L, tav, "transport");

    lua_newtable(L);
    lua_pushlightuserdata(L, &engine);
    lua_pushcclosure(L, moduleGetName, 1);
    lua_setfield(L, -2, "getName");
    pushPinList(L, engine, environment.getNumInlets(), inletType);
    lua_setfield(L, -2, "inlets");
    pushPinList(L, engine, environment.getNumOutlets(), outletType);
    lua_setfield(L, -2, "outlets");
    lua_setfield(L, tav, "module");

    lua_getglobal(L, "SANDBOX");
    lua_pushvalue(L, tav);
    lua_setfield(L, -2, "tav");
    lua_pop(L, 2);
    return 0;
}

} // namespace lua
