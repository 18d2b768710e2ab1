/*
 * Gives scripts the MIDI message types. The fixed-size ones are rows of one table, served by a
 * shared set of C functions: each is registered as a closure that carries the address of its row,
 * and accessors carry a field number too, so a new message type is mostly a new row. Sysex has
 * variable length, so it is kept apart as a block pointing at memory from the Lua state's
 * allocator, with its operations supplied to UserdataType as traits. registerMidiTypes installs
 * both sorts into the given table.
 */
#include "lua/values/TypeSupport.h"
#include "lua/values/UserdataType.h"

#include <cstddef>
#include <cstring>

namespace lua::types
{
namespace
{

constexpr const char* channelText = "channel must be between 1 and 16";
constexpr const char* valueText = "value must be between 0 and 127";
constexpr const char* keyText = "key must be between 0 and 127";

/** One integer field of a MIDI block: its accessors, place, range and default. */
struct Field
{
    // Serves both as the method name in the metatable and as the name passed on to the argument
    // count check.
    const char* getter;
    const char* setter;
    std::size_t offset;
    bool wide; // a signed 16-bit field, else one byte
    // Both ends are inclusive.
    int minimum, maximum;
    const char* rangeText;
    int defaultValue;
};

/** A MIDI type: its names, block and fields in the order new takes them. */
struct MidiType
{
    // The metatable's name in the registry; kind is the key in the tav table and the text getType
    // returns.
    const char* name;
    const char* kind;
    // Cloning and comparing work on this many bytes, padding included.
    std::size_t blockSize;
    // The position in this array is also the constructor argument position and the field number
    // stored in the accessor closures.
    Field fields[3];
    int numFields;
    bool hasUncoupledFlag;
};

/** Note on and note off share their fields. */
constexpr MidiType noteType(const char* name, const char* kind)
{
    return {name,
            kind,
            sizeof(NoteBlock),
            {{"getKey", "setKey", offsetof(NoteBlock, key), false, 0, 127, keyText, 60},
             {"getVelocity", "setVelocity", offsetof(NoteBlock, velocity), false, 0, 127,
              "velocity must be between 0 and 127", 64},
             {"getChannel", "setChannel", offsetof(NoteBlock, channel), false, 1, 16, channelText, 1}},
            3,
            true};
}

// Closures hold the addresses of these rows, so the table needs static storage that outlives the
// Lua states. The names are repeated as literals in toMidiObject and the kinds in pushMidiObject,
// so a change here has to be made there too.
const MidiType midiTypes[] = {
    noteType("tav.noteon", "noteon"),
    noteType("tav.noteoff", "noteoff"),
    {"tav.program",
     "program",
     sizeof(TwoByteBlock),
     {{"getProgram", "setProgram", offsetof(TwoByteBlock, value), false, 0, 127, valueText, 0},
      {"getChannel", "setChannel", offsetof(TwoByteBlock, channel), false, 1, 16, channelText, 1}},
     2,
     false},
    {"tav.channelpressure",
     "channelpressure",
     sizeof(TwoByteBlock),
     {{"getValue", "setValue", offsetof(TwoByteBlock, value), false, 0, 127, valueText, 64},
      {"getChannel", "setChannel", offsetof(TwoByteBlock, channel), false, 1, 16, channelText, 1}},
     2,
     false},
    {"tav.pitchbend",
     "pitchbend",
     sizeof(PitchBendBlock),
     {{"getValue", "setValue", offsetof(PitchBendBlock, value), true, 0, 16383,
       "value must be between 0 and 16383", 8192},
      {"getChannel", "setChannel", offsetof(PitchBendBlock, channel), false, 1, 16, channelText, 1}},
     2,
     false},
    {"tav.controller",
     "controller",
     sizeof(ThreeByteBlock),
     {{"getController", "setController", offsetof(ThreeByteBlock, first), false, 0, 127, valueText, 0},
      {"getValue", "setValue", offsetof(ThreeByteBlock, value), false, 0, 127, valueText, 64},
      {"getChannel", "setChannel", offsetof(ThreeByteBlock, channel), false, 1, 16, channelText, 1}},
     3,
     false},
    {"tav.polypressure",
     "polypressure",
     sizeof(ThreeByteBlock),
     {{"getKey", "setKey", offsetof(ThreeByteBlock, first), false, 0, 127, keyText, 60},
      {"getValue", "setValue", offsetof(ThreeByteBlock, value), false, 0, 127, valueText, 64},
      {"getChannel", "setChannel", offsetof(ThreeByteBlock, channel), false, 1, 16, channelText, 1}},
     3,
     false},
    {"tav.start", "start", 1, {}, 0, false},
    {"tav.stop", "stop", 1, {}, 0, false},
    {"tav.continue", "continue", 1, {}, 0, false},
    {"tav.clock", "clock", 1, {}, 0, false},
    {"tav.songposition",
     "songposition",
     sizeof(SongPositionBlock),
     {{"getPosition", "setPosition", offsetof(SongPositionBlock, position), true, 0, 16383,
       "position must be between 0 and 16383", 0}},
     1,
     false},
};

/** The uncoupled flag's place in a note block. */
constexpr std::size_t uncoupledOffset = offsetof(NoteBlock, uncoupled);

// Works only inside functions made by setClosure, which puts the row address in the first upvalue.
const MidiType& typeOf(lua_State* L)
{
    return *static_cast<const MidiType*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The second upvalue exists for getters and setters alone; other functions must not call this.
const Field& fieldOf(lua_State* L)
{
    return typeOf(L).fields[lua_tointeger(L, lua_upvalueindex(2))];
}

int readField(const unsigned char* block, const Field& field)
{
    if (!field.wide)
        return block[field.offset];

    std::int16_t value;
    // The block is handled as raw bytes, and copying avoids reading an int16 through a pointer of
    // another type. The largest wide value, 16383, fits without touching the sign.
    std::memcpy(&value, block + field.offset, sizeof(value));
    return value;
}

// Narrows without checking, so the range test has to come first: 300 in a one-byte field would be
// stored as 44.
void writeField(unsigned char* block, const Field& field, lua_Integer value)
{
    if (!field.wide)
    {
        block[field.offset] = static_cast<unsigned char>(value);
        return;
    }

    const auto wide = static_cast<std::int16_t>(value);
    std::memcpy(block + field.offset, &wide, sizeof(wide));
}

// Compares the full Lua integer before it is narrowed, so that 256 is rejected and not taken for
// 0.
bool inRange(lua_Integer value, const Field& field)
{
    return value >= field.minimum && value <= field.maximum;
}

// Missing or nil arguments take the field's default, so new(72) on a note gives key 72, velocity
// 64 and channel 1. Values are checked before the block is created.
int createMidi(lua_State* L)
{
    const auto& type = typeOf(L);
    // Counted before anything is pushed: with three arguments the new block itself would sit at
    // index 4, where the flag is expected.
    const int given = lua_gettop(L);
    lua_Integer values[3] = {0, 0, 0};

    for (int i = 0; i < type.numFields; ++i)
    {
        const auto& field = type.fields[i];
        values[i] = luaL_optinteger(L, i + 1, field.defaultValue);

        if (!inRange(values[i], field))
            luaL_error(L, "%s", field.rangeText);
    }

    const bool uncoupled = type.hasUncoupledFlag && given >= 4 && lua_toboolean(L, 4);
    auto* block = static_cast<unsigned char*>(lua_newuserdata(L, type.blockSize));
    // Clears padding and the byte of the field-less types, because midiEquals compares whole
    // blocks and stray bytes would make equal messages differ.
    std::memset(block, 0, type.blockSize);

    for (int i = 0; i < type.numFields; ++i)
        writeField(block, type.fields[i], values[i]);

    if (type.hasUncoupledFlag)
        block[uncoupledOffset] = uncoupled ? 1 : 0;

    luaL_setmetatable(L, type.name);
    return 1;
}

int isMidiType(lua_State* L)
{
    requireArguments(L, 1, "isTypeOf");
    lua_pushboolean(L, luaL_testudata(L, 1, typeOf(L).name) != nullptr);
    return 1;
}

int getMidiType(lua_State* L)
{
    requireArguments(L, 1, "getType");
    // Raises an error for a value of another type, unlike isTypeOf, which answers false.
    luaL_checkudata(L, 1, typeOf(L).name);
    lua_pushstring(L, typeOf(L).kind);
    return 1;
}

int midiToString(lua_State* L)
{
    lua_pushstring(L, typeOf(L).kind);
    return 1;
}

int cloneMidi(lua_State* L)
{
    requireArguments(L, 1, "clone");
    const auto& type = typeOf(L);
    const void* source = luaL_checkudata(L, 1, type.name);
    // The source stays on the stack at index 1, so a collection started by the allocation cannot
    // free it. Copying the padding as well keeps the clone equal to its source.
    std::memcpy(lua_newuserdata(L, type.blockSize), source, type.blockSize);
    luaL_setmetatable(L, type.name);
    return 1;
}

// Lua calls __eq for two userdata of different types as well; the test then gives null for one of
// them and the result is false.
int midiEquals(lua_State* L)
{
    const auto& type = typeOf(L);
    const void* a = luaL_testudata(L, 1, type.name);
    const void* b = luaL_testudata(L, 2, type.name);
    lua_pushboolean(L, a != nullptr && b != nullptr && std::memcmp(a, b, type.blockSize) == 0);
    return 1;
}

int getMidiField(lua_State* L)
{
    const auto& field = fieldOf(L);
    requireArguments(L, 1, field.getter);
    const auto* block = static_cast<const unsigned char*>(luaL_checkudata(L, 1, typeOf(L).name));
    lua_pushinteger(L, readField(block, field));
    return 1;
}

// Both arguments are checked before the write, so a rejected value leaves the message as it was.
int setMidiField(lua_State* L)
{
    const auto& field = fieldOf(L);
    requireArguments(L, 2, field.setter);
    auto* block = static_cast<unsigned char*>(luaL_checkudata(L, 1, typeOf(L).name));
    const lua_Integer value = luaL_checkinteger(L, 2);

    if (!inRange(value, field))
        luaL_argerror(L, 2, field.rangeText);

    writeField(block, field, value);
    return 0;
}

int isUncoupled(lua_State* L)
{
    requireArguments(L, 1, "isUncoupled");
    const auto* block = static_cast<const unsigned char*>(luaL_checkudata(L, 1, typeOf(L).name));
    lua_pushboolean(L, block[uncoupledOffset] != 0);
    return 1;
}

int setUncoupled(lua_State* L)
{
    requireArguments(L, 2, "setUncoupled");
    auto* block = static_cast<unsigned char*>(luaL_checkudata(L, 1, typeOf(L).name));
    // Takes any Lua value by its truth, so the number 0 sets the flag and nil or false clears it.
    block[uncoupledOffset] = lua_toboolean(L, 2) ? 1 : 0;
    return 0;
}

/** Stores a closure over the type (and a field number) under the name in the table on the top. */
void setClosure(lua_State* L, const MidiType& type, const char* name, lua_CFunction function, int field = -1)
{
    lua_pushlightuserdata(L, const_cast<MidiType*>(&type));

    // A negative field number means the function gets no second upvalue.
    if (field >= 0)
        lua_pushinteger(L, field);

    lua_pushcclosure(L, function, field >= 0 ? 2 : 1);
    lua_setfield(L, -2, name);
}

// The tav index must be absolute, because it is used again after the metatable has been pushed and
// popped.
void registerMidiType(lua_State* L, int tav, const MidiType& type)
{
    // The methods need upvalues, which registerType does not provide, so it gets empty lists and
    // the closures are added afterwards. The class list is empty rather than null, since null
    // would skip the class table fetched below.
    const luaL_Reg none[] = {{nullptr, nullptr}};
    registerType(L, tav, type.name, type.kind, none, none, true);

    luaL_getmetatable(L, type.name);
    setClosure(L, type, "getType", getMidiType);
    setClosure(L, type, "clone", cloneMidi);
    setClosure(L, type, "__eq", midiEquals);
    setClosure(L, type, "__tostring", midiToString);

    for (int i = 0; i < type.numFields; ++i)
    {
        setClosure(L, type, type.fields[i].getter, getMidiField, i);
        setClosure(L, type, type.fields[i].setter, setMidiField, i);
    }

    if (type.hasUncoupledFlag)
    {
        setClosure(L, type, "isUncoupled", isUncoupled);
        setClosure(L, type, "setUncoupled", setUncoupled);
    }

    lua_pop(L, 1);

    lua_getfield(L, tav, type.kind);
    setClosure(L, type, "new", createMidi);
    setClosure(L, type, "isTypeOf", isMidiType);
    lua_pop(L, 1);
}

//==============================================================================
// tav.sysex: data bytes without the framing, in memory of the state's allocator.

constexpr const char* byteText = "value must be between 0 and 127";

/** Resizes the data with the state's allocator; new bytes are 0. */
void resizeData(lua_State* L, SysexBlock& sysex, lua_Integer length)
{
    // The length is kept in 32 bits. The lower bound is up to the callers, which pass at least 1.
    if (length > 0x7fffffff)
        luaL_error(L, "not enough memory");

    void* allocatorData = nullptr;
    // The allocator expects the old size with each call, so sysex.length must match the allocation
    // whenever data is set.
    const lua_Alloc allocate = lua_getallocf(L, &allocatorData);
    auto* data = static_cast<std::uint8_t*>(allocate(allocatorData, sysex.data,
                                                     sysex.data != nullptr ? (std::size_t)sysex.length : 0,
                                                     static_cast<std::size_t>(length)));

    // The block has not been changed yet, so after a failed growth it still describes the old
    // data. A Lua allocator also returns null for size 0, which is why empty data is not supported
    // here.
    if (data == nullptr)
        luaL_error(L, "not enough memory");

    // Growing from 2 to 5 bytes clears positions 2 to 4; shrinking clears nothing.
    if (length > sysex.length)
        std::memset(data + sysex.length, 0, static_cast<std::size_t>(length - sysex.length));

    sysex.data = data;
    sysex.length = static_cast<std::int32_t>(length);
}

/** A new sysex userdata (with its metatable first, so that __gc frees what it gets). */
SysexBlock* newSysex(lua_State* L, lua_Integer length)
{
    auto* sysex = static_cast<SysexBlock*>(lua_newuserdata(L, sizeof(SysexBlock)));
    // Set before the metatable goes on, so that release finds null and does nothing if resizeData
    // raises an error.
    sysex->length = 0;
    sysex->data = nullptr;
    luaL_setmetatable(L, sysexType);
    resizeData(L, *sysex, length);
    return sysex;
}

// Keeps its state in upvalues: the userdata, which this also keeps alive during the loop, and the
// next index. Returns a position counted from 0 and its byte, or nothing at the end.
int sysexIterator(lua_State* L)
{
    const auto* sysex = static_cast<const SysexBlock*>(lua_touserdata(L, lua_upvalueindex(1)));
    const lua_Integer next = lua_tointeger(L, lua_upvalueindex(2));

    // The length is read afresh on each step, so shrinking the data inside the loop ends it early
    // instead of reading past the end.
    if (next >= sysex->length)
        return 0;

    lua_pushinteger(L, next + 1);
    lua_replace(L, lua_upvalueindex(2));
    lua_pushinteger(L, next);
    lua_pushinteger(L, sysex->data[next]);
    return 2;
}

// The operations UserdataType is given for sysex. The element functions do no bounds check of
// their own, so an index must already lie between 0 and length - 1.
struct SysexTraits
{
    using Block = SysexBlock;
    static constexpr const char* name = sysexType;
    static constexpr const char* kind = "sysex";
    static constexpr bool indexed = true;

    static lua_Integer size(lua_State*, const SysexBlock& sysex) { return sysex.length; }

    static void clone(lua_State* L, const SysexBlock& source)
    {
        // The new userdata stays on the stack as the result, with a buffer of the same length
        // ready to be filled.
        auto* copy = newSysex(L, source.length);
        std::memcpy(copy->data, source.data, static_cast<std::size_t>(source.length));
    }

    static bool equal(lua_State*, const SysexBlock& a, const SysexBlock& b)
    {
        // Lengths are compared first, so memcmp cannot run past the shorter buffer.
        return a.length == b.length && std::memcmp(a.data, b.data, static_cast<std::size_t>(a.length)) == 0;
    }

    static void release(lua_State* L, SysexBlock& sysex)
    {
        if (sysex.data == nullptr)
            return;

        // A new size of 0 tells a Lua allocator to free the block. Clearing the pointer afterwards
        // turns a second call into a no-op.
        void* allocatorData = nullptr;
        lua_getallocf(L, &allocatorData)(allocatorData, sysex.data, static_cast<std::size_t>(sysex.length),
                                         0);
        sysex.data = nullptr;
    }

    static void pushElement(lua_State* L, const SysexBlock& sysex, lua_Integer index)
    {
        lua_pushinteger(L, sysex.data[index]);
    }

    static void store(lua_State* L, SysexBlock& sysex, lua_Integer index, int valueIndex)
    {
        const lua_Integer value = luaL_checkinteger(L, valueIndex);

        if (value < 0 || value > 127)
            luaL_argerror(L, valueIndex, byteText);

        sysex.data[index] = static_cast<std::uint8_t>(value);
    }

    // Hands out just the iterator, with no separate state or start value, as the closure carries
    // the userdata from argument 1 and a starting index of 0.
    static int pairs(lua_State* L, SysexBlock&)
    {
        lua_pushvalue(L, 1);
        lua_pushinteger(L, 0);
        lua_pushcclosure(L, sysexIterator, 2);
        return 1;
    }
};

using Sysex = UserdataType<SysexTraits>;

int sysexNew(lua_State* L)
{
    const int count = lua_gettop(L);

    // Checks all arguments before allocating. lua_isinteger does not convert, so 5.0 and the
    // string "5" are refused here, while store accepts them through luaL_checkinteger.
    for (int i = 1; i <= count; ++i)
        if (!lua_isinteger(L, i) || lua_tointeger(L, i) < 0 || lua_tointeger(L, i) > 127)
            luaL_argerror(L, i, byteText);

    // Without arguments the result is a single zero byte, which keeps the length at 1 or more. The
    // userdata lands above the arguments, so their indexes stay valid.
    auto* sysex = newSysex(L, count > 0 ? count : 1);

    for (int i = 1; i <= count; ++i)
        sysex->data[i - 1] = static_cast<std::uint8_t>(lua_tointeger(L, i));

    return 1;
}

int sysexResize(lua_State* L)
{
    requireArguments(L, 2, "resize");
    auto* sysex = Sysex::check(L);
    const lua_Integer length = luaL_checkinteger(L, 2);

    // Keeps size 0 away from the allocator, which would free the data and return null.
    if (length < 1)
        luaL_argerror(L, 2, "sysex length must be at least 1");

    resizeData(L, *sysex, length);
    return 0;
}

} // namespace

// Makes the index absolute once, as the registration functions push values while they still use
// it.
void registerMidiTypes(lua_State* L, int tav)
{
    tav = lua_absindex(L, tav);

    for (const auto& type : midiTypes)
        registerMidiType(L, tav, type);

    Sysex::registerIn(L, tav, sysexNew, {{"resize", sysexResize}});
}

} // namespace lua::types
