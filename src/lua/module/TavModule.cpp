/*
 * Builds the `tav` table that scripts use and implements the transport, module and pin functions
 * in it. The transport and module closures find the engine in upvalue 1, while the pin methods
 * find it in their userdata; from the engine they fetch the current environment at the time of the
 * call, so the same Lua objects go on working after the engine is given another one. Inlets and
 * outlets share their methods through templates over a PinDirection. openTavModule ties this
 * together and needs the engine's environment to be set beforehand, because it reads the pin
 * counts.
 */
#include "lua/module/TavLuaEngine.h"
#include "lua/values/ScriptValues.h"
#include "lua/values/TypeSupport.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>

namespace lua
{
namespace
{

using types::requireArguments;

// These strings name the metatables in Lua's registry. Attaching a metatable to a pin and checking
// a pin argument both look it up by this name.
constexpr const char* inletType = "tav.inlet";
constexpr const char* outletType = "tav.outlet";
constexpr double ticksPerQuarter = 960.0;

/** The userdata block of an inlet or outlet object. */
struct PinObject
{
    // Numbered from 1 and fixed at creation; pinEnvironment compares it with the current pin count
    // before it is used.
    std::int32_t pin;
    // Not owned. Both fields are plain data, so Lua can free the block without running a
    // destructor.
    TavLuaEngine* engine;
};

// Works only in closures created with the engine as light userdata in upvalue 1. luaL_error does
// not return, so the dereference below is reached only with a valid pointer.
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
    // Declared outside the inner block so that the result of the protected call outlives the
    // string.
    int status;
    {
        const juce::String text = makeText();
        lua_pushcfunction(L, pushTextProtected);
        lua_pushlightuserdata(L, const_cast<char*>(text.toRawUTF8()));
        lua_pushinteger(L, static_cast<lua_Integer>(text.getNumBytesAsUTF8()));
        status = lua_pcall(L, 2, 1, 0);
    }

    // The failed call left its error value on top of the stack, and lua_error raises that same
    // value again. On success the pushed text is on top instead.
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

    // A whole note has four quarters: 1/8 gives 1 * 4 / 8 * 960 = 480 ticks and 3/4 gives 2880.
    // Fractions are cut towards zero, so 1/7 gives 548 from 548.57. The range test below is
    // written as a negation so that NaN, for which every comparison is false, is rejected too.
    const double ticks = std::trunc(numerator * 4.0 / denominator * ticksPerQuarter);

    // Beyond a 32-bit integer the conversion would be undefined.
    if (!(ticks >= std::numeric_limits<std::int32_t>::min() &&
          ticks <= std::numeric_limits<std::int32_t>::max()))
        return luaL_error(L, "beat ticks out of range");

    lua_pushinteger(L, static_cast<std::int32_t>(ticks));
    return 1;
}

// Tells whether the clock stands on a multiple of the quantization, counted in bars (type 0) or in
// ticks (type 1).
int transportIsAtSync(lua_State* L)
{
    if (lua_gettop(L) != 2)
        return luaL_error(L, "expected 2 arguments");

    const lua_Integer type = luaL_checkinteger(L, 1);
    const lua_Integer quantization = luaL_checkinteger(L, 2);

    if (type != 0 && type != 1)
        return luaL_argerror(L, 1, "Bad type value (expected tav.transport.BARS or tav.transport.TICKS)");

    // Zero has to be refused because the remainder at the end would divide by it.
    if (quantization <= 0)
        return luaL_argerror(L, 2, "Bad quantization value");

    const auto& engine = engineOf(L);
    const auto& signature = engine.getSignature();
    // Counting starts where the current time signature began, so a change of signature in mid-song
    // starts a new bar grid.
    std::int64_t position = engine.getClock() - signature.sigStartTick;

    if (type == 0)
    {
        // 4/4 gives 4 * 960 * 4 / 4 = 3840 ticks and 7/8 gives 3360. A zero denominator gives
        // length 0, which the next test catches before the remainder is taken.
        const auto barLength = signature.denominator != 0
                                   ? static_cast<std::int64_t>(signature.numerator * ticksPerQuarter * 4.0 /
                                                               signature.denominator)
                                   : 0;

        if (barLength <= 0 || position % barLength != 0)
        {
            lua_pushboolean(L, 0);
            return 1;
        }

        // From here position counts bars: in 4/4, tick 7680 becomes bar 2, which is in sync for a
        // quantization of 2 but not of 4.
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

// The required count includes the pin itself, so a getter asks for 1 and send for 2.
// luaL_checkudata raises an error unless argument 1 carries the metatable of that type, so an
// outlet cannot be passed to an inlet method. The reference points into Lua's userdata block and
// holds while the argument is on the stack.
const PinObject& checkPin(lua_State* L, const char* type, int required, const char* name)
{
    requireArguments(L, required, name);
    return *static_cast<const PinObject*>(luaL_checkudata(L, 1, type));
}

/** What tells inlets and outlets apart, to Lua and in the environment. */
struct PinDirection
{
    const char* type;
    const char* word;
    const char* typeMethod;
    // Pointers to virtual members, so a call through them still reaches the override of whichever
    // environment is set.
    int (TavLuaEngine::Environment::*count)();
    int (TavLuaEngine::Environment::*typeOf)(int);
    juce::String (TavLuaEngine::Environment::*nameOf)(int);
};

// Having static storage, this object can be a template argument by reference. Each direction thus
// gets plain functions of its own, which is needed because a lua_CFunction has no parameter for
// extra data.
constexpr PinDirection inlets{inletType,
                              "inlet",
                              "getInletType",
                              &TavLuaEngine::Environment::getNumInlets,
                              &TavLuaEngine::Environment::getInletType,
                              &TavLuaEngine::Environment::getInletName};

constexpr PinDirection outlets{outletType,
                               "outlet",
                               "getOutletType",
                               &TavLuaEngine::Environment::getNumOutlets,
                               &TavLuaEngine::Environment::getOutletType,
                               &TavLuaEngine::Environment::getOutletName};

// The pin objects are made once, but the environment's pins can change later. The number is
// therefore checked at each use: an object for inlet 3 raises an error once the module has only
// two.
TavLuaEngine::Environment& pinEnvironment(lua_State* L, const PinObject& pin, const PinDirection& direction)
{
    auto& environment = environmentOf(L, *pin.engine);

    if (pin.pin < 1 || pin.pin > (environment.*direction.count)())
        luaL_error(L, "module does not have this %s", direction.word);

    return environment;
}

// Answers from the direction alone, so it works even for a pin the module no longer has.
template <const PinDirection& direction>
int pinGetType(lua_State* L)
{
    checkPin(L, direction.type, 1, "getType");
    lua_pushstring(L, direction.word);
    return 1;
}

template <const PinDirection& direction>
int pinGetPinType(lua_State* L)
{
    const auto& pin = checkPin(L, direction.type, 1, direction.typeMethod);
    auto& environment = pinEnvironment(L, pin, direction);
    lua_pushstring(L, (environment.*direction.typeOf)(pin.pin) != 0 ? "MIDI" : "data");
    return 1;
}

template <const PinDirection& direction>
int pinGetName(lua_State* L)
{
    const auto& pin = checkPin(L, direction.type, 1, "getName");
    auto& environment = pinEnvironment(L, pin, direction);
    pushEnvironmentText(L, [&] { return (environment.*direction.nameOf)(pin.pin); });
    return 1;
}

template <const PinDirection& direction>
int pinToString(lua_State* L)
{
    lua_pushstring(L, direction.word);
    return 1;
}

int inletGetDefault(lua_State* L)
{
    const auto& pin = checkPin(L, inletType, 1, "getDefault");
    // Either leaves the value on top of the stack, which is the one result returned below, or
    // raises an error, as it does while the script is still loading.
    pinEnvironment(L, pin, inlets).getDefault(L, pin.pin);
    return 1;
}

int outletIsConnected(lua_State* L)
{
    const auto& pin = checkPin(L, outletType, 1, "isConnected");
    lua_pushboolean(L, pinEnvironment(L, pin, outlets).isOutletConnected(pin.pin));
    return 1;
}

int outletSend(lua_State* L)
{
    const auto& pin = checkPin(L, outletType, 2, "send");
    auto& environment = pinEnvironment(L, pin, outlets);
    // An explicit nil passes this check, which refuses only a missing argument; whether the value
    // can be sent is decided by the environment's conversion.
    luaL_checkany(L, 2);
    environment.send(pin.pin, L, 2);
    return 0;
}

/** Registers the pin type of a direction: the methods every pin has, its own ones, then "__tostring". */
template <const PinDirection& direction, std::size_t numOwn>
void registerPinType(lua_State* L, int tav, const luaL_Reg (&own)[numOwn])
{
    // The five extra places are the three shared methods, __tostring and the closing null entry.
    // Inlets, with one method of their own, use six entries: their own at index 3, __tostring at 4
    // and the end mark at 5. A further shared method means changing the size and these offsets
    // together.
    luaL_Reg methods[numOwn + 5] = {{"getType", pinGetType<direction>},
                                    {direction.typeMethod, pinGetPinType<direction>},
                                    {"getName", pinGetName<direction>}};
    std::copy(std::begin(own), std::end(own), methods + 3);
    methods[numOwn + 3] = {"__tostring", pinToString<direction>};
    methods[numOwn + 4] = {nullptr, nullptr};
    types::registerType(L, tav, direction.type, nullptr, methods, nullptr, true);
}

// Leaves a new list on top of the stack, with pin i at index i. Its length is the count at this
// moment. The metatable must already be registered, or the pins would have no methods.
void pushPinList(lua_State* L, TavLuaEngine& engine, TavLuaEngine::Environment& environment,
                 const PinDirection& direction)
{
    const int count = (environment.*direction.count)();
    lua_createtable(L, count, 0);

    for (int i = 1; i <= count; ++i)
    {
        auto* pin = static_cast<PinObject*>(lua_newuserdata(L, sizeof(PinObject)));
        pin->pin = i;
        pin->engine = &engine;
        luaL_setmetatable(L, direction.type);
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
    // This table is its own __index and becomes the metatable of tav. VERSION is thus found by
    // lookup but does not show up when a script iterates over tav, and assigning tav.VERSION only
    // hides it.
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushliteral(L, "0.10.5");
    lua_setfield(L, -2, "VERSION");
    lua_setmetatable(L, tav);

    const luaL_Reg inletMethods[] = {{"getDefault", inletGetDefault}};
    registerPinType<inlets>(L, tav, inletMethods);

    const luaL_Reg outletMethods[] = {{"isConnected", outletIsConnected}, {"send", outletSend}};
    registerPinType<outlets>(L, tav, outletMethods);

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
    // Gives each transport function the engine as upvalue 1, where engineOf expects it, and pops
    // the pushed pointer.
    luaL_setfuncs(L, transport, 1);
    // Holds the constants in a metatable in the same way as VERSION above. Their values must match
    // the type numbers that transportIsAtSync tests: 0 for bars, 1 for ticks.
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pushinteger(L, 1);
    lua_setfield(L, -2, "TICKS");
    lua_pushinteger(L, 0);
    lua_setfield(L, -2, "BARS");
    lua_setmetatable(L, -2);
    lua_setfield(L, tav, "transport");

    // The engine later looks up the script's callbacks in this same table, so a callback defined
    // as getName, inlets or outlets would replace these entries.
    lua_newtable(L);
    lua_pushlightuserdata(L, &engine);
    lua_pushcclosure(L, moduleGetName, 1);
    lua_setfield(L, -2, "getName");
    pushPinList(L, engine, environment, inlets);
    lua_setfield(L, -2, "inlets");
    pushPinList(L, engine, environment, outlets);
    lua_setfield(L, -2, "outlets");
    lua_setfield(L, tav, "module");

    // Done last, so an error raised earlier leaves no half-built tav in the sandbox. The SANDBOX
    // table must already exist, since setting a field on nil raises an error.
    lua_getglobal(L, "SANDBOX");
    lua_pushvalue(L, tav);
    lua_setfield(L, -2, "tav");
    lua_pop(L, 2);
    return 0;
}

} // namespace lua
