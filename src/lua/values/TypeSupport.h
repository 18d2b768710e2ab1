#pragma once

#include <cstdint>

extern "C"
{
#include <lauxlib.h>
#include <lua.h>
}

/** Helpers shared by the registrations of the script value types. */
namespace lua::types
{

/** Raises "wrong number of arguments to <name>." when fewer than count arguments were given. */
inline void requireArguments(lua_State* L, int count, const char* name)
{
    if (lua_gettop(L) < count)
        luaL_error(L, "wrong number of arguments to %s.", name);
}

/**
    Makes the registry metatable `name` with the methods, protects it from
    scripts (getmetatable answers the name) and, when class functions are given,
    stores a class table with them under `kind` in the table at tavIndex.
    selfIndex sets __index to the metatable itself, for types whose method
    table brings no __index of its own.
*/
void registerType(lua_State* L, int tavIndex, const char* name, const char* kind, const luaL_Reg* methods,
                  const luaL_Reg* classFunctions, bool selfIndex);

/** The registry reference of a container's backing table: pushes the table. */
void pushBacking(lua_State* L, int reference);

/** Wraps the table on the top into a new map userdata, replacing it. */
void wrapMap(lua_State* L);

/** Wraps the table on the top into a new tuple userdata (count = raw length), replacing it. */
void wrapTuple(lua_State* L);

/** Wraps the table on the top into a new array userdata, replacing it. */
void wrapArray(lua_State* L);

/** Registers the container and empty types: array, map, undefined, signal, tuple. */
void registerContainerTypes(lua_State* L, int tavIndex);

/** Registers the thirteen MIDI types. */
void registerMidiTypes(lua_State* L, int tavIndex);

/** The metatable names of the userdata types. */
inline constexpr const char* mapType = "tav.map";
inline constexpr const char* tupleType = "tav.tuple";
inline constexpr const char* arrayType = "tav.array";
inline constexpr const char* signalType = "tav.signal";
inline constexpr const char* undefinedType = "tav.undefined";
inline constexpr const char* sysexType = "tav.sysex";

/** Userdata blocks of the containers. */
struct MapBlock
{
    int reference;
};

struct TupleBlock
{
    std::int32_t count;
    int reference;
};

struct ArrayBlock
{
    int reference;
};

/** Userdata blocks of the MIDI types. */
struct NoteBlock
{
    std::uint8_t key, velocity, channel, uncoupled;
};

struct TwoByteBlock
{
    std::uint8_t value, channel;
};

struct PitchBendBlock
{
    std::int16_t value;
    std::uint8_t channel;
};

struct ThreeByteBlock
{
    std::uint8_t first, value, channel;
};

struct SongPositionBlock
{
    std::int16_t position;
};

struct SysexBlock
{
    std::int32_t length;
    std::uint8_t* data;
};

} // namespace lua::types
