/*
 * Moves values between vm heap objects and the Lua stack, and works on values already in Lua:
 * telling their kind, deep copying them, and finding or removing table entries by key. Going into
 * Lua, pushValue recurses over an object and leaves one Lua value; coming back, convert recurses
 * over a Lua value and feeds a Builder with begin, element and end calls. Nesting is bounded by
 * maxNestingDepth, and a Chain of the containers still open stops cycles where Lua values are
 * walked. MIDI messages take their own pair of functions, which rely on the type names and
 * constructor argument order of the script classes.
 */
#include "foundation/memory/MemoryPool.h"
#include "lua/engine/Engine.h"
#include "lua/values/ScriptValues.h"
#include "lua/values/TypeSupport.h"
#include "values/heap/Builder.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/MapObj.h"
#include "values/heap/MidiBuilder.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/StringObj.h"

#include <cstring>
#include <utility>

namespace lua
{
namespace
{

using namespace types;

/** The containers a conversion or copy is inside of, outermost first: a plain array, so that a
    Lua error may unwind it. */
struct Chain
{
    const void* items[maxNestingDepth];
    // Entries at and beyond this count are uninitialised and must not be read.
    int size = 0;

    // Compares addresses, so equal but distinct containers are not a repeat. Finished containers
    // are taken off the chain again, so one that appears twice side by side is accepted, while one
    // inside itself is found.
    bool contains(const void* item) const noexcept
    {
        for (int i = 0; i < size; ++i)
            if (items[i] == item)
                return true;

        return false;
    }
};

bool isUserdataOf(lua_State* L, int index, const char* type)
{
    return luaL_testudata(L, index, type) != nullptr;
}

//==============================================================================
bool pushValue(lua_State* L, const vm::Object* value, int depth);

// Leaves the filled table on the stack on success and nothing on failure. The depth is that of the
// list itself, so its elements are one deeper.
bool pushElements(lua_State* L, const vm::ElementListObj& list, int depth)
{
    const int count = list.getCount();
    lua_createtable(L, count, 0);

    for (int i = 0; i < count; ++i)
    {
        // A failed pushValue has left nothing behind, so a single pop takes off the unfinished
        // table.
        if (!pushValue(L, list.get(i), depth + 1))
        {
            lua_pop(L, 1);
            return false;
        }

        // Heap lists count from 0 and Lua tables from 1, so element 0 goes to slot 1.
        lua_rawseti(L, -2, i + 1);
    }

    return true;
}

// Leaves exactly one value on the stack when it returns true and restores the stack when it
// returns false; the pops in the container branches depend on that. There is no Chain here: the
// depth limit is what ends the recursion on an object that contains itself.
bool pushValue(lua_State* L, const vm::Object* value, int depth)
{
    // lua_checkstack reports failure instead of raising an error, so running out of stack becomes
    // an ordinary false.
    if (depth >= maxNestingDepth || !lua_checkstack(L, 4))
        return false;

    if (value == nullptr)
    {
        lua_pushnil(L);
        return true;
    }

    switch (value->getTag())
    {
    // Both become a one-byte userdata whose byte carries nothing; the metatable alone tells them
    // apart.
    case vm::tagUndefined:
    case vm::tagSignal:
        *static_cast<std::uint8_t*>(lua_newuserdata(L, 1)) = 0;
        luaL_setmetatable(L, value->getTag() == vm::tagSignal ? signalType : undefinedType);
        return true;

    case vm::tagBool:
        lua_pushboolean(L, static_cast<const vm::BoolObj*>(value)->getValue());
        return true;
    case vm::tagInt:
        lua_pushinteger(L, static_cast<const vm::IntObj*>(value)->getValue());
        return true;
    case vm::tagFloat:
        lua_pushnumber(L, static_cast<const vm::FloatObj*>(value)->getValue());
        return true;

    case vm::tagString:
    {
        const auto* string = static_cast<const vm::StringObj*>(value);
        lua_pushlstring(L, string->getBytes(), static_cast<std::size_t>(string->getLength()));
        return true;
    }

    case vm::tagMap:
    {
        const auto* map = static_cast<const vm::MapObj*>(value);
        lua_createtable(L, 0, map->size());

        // The table stays below the key and value while an entry is built, so a failed key leaves
        // one slot to pop and a failed value leaves two.
        for (const auto* entry = map->getFirstEntry(); entry != nullptr; entry = entry->next)
        {
            if (!pushValue(L, entry->key, depth + 1))
            {
                lua_pop(L, 1);
                return false;
            }

            if (!pushValue(L, entry->value, depth + 1))
            {
                lua_pop(L, 2);
                return false;
            }

            // A container used as a key is a userdata, which a raw table tells apart by identity
            // and not by content. That is why findByKey and removeByKey have to search for such
            // keys.
            lua_rawset(L, -3);
        }

        wrapMap(L);
        return true;
    }

    // Tuples and arrays share the heap layout and differ here only in how the finished table is
    // wrapped.
    case vm::tagTuple:
        if (!pushElements(L, *static_cast<const vm::ElementListObj*>(value), depth))
            return false;

        wrapTuple(L);
        return true;

    case vm::tagArray:
        if (!pushElements(L, *static_cast<const vm::ElementListObj*>(value), depth))
            return false;

        wrapArray(L);
        return true;

    // MIDI tags end here too, with nothing pushed; pushMidiObject handles them.
    default:
        return false;
    }
}

//==============================================================================
bool convert(lua_State* L, int index, vm::Builder& builder, Chain& chain);

// Expects the backing table on the top of the stack and leaves it there. A missing entry reads as
// nil and is still converted, so a tuple of count 3 with an empty slot 2 yields three elements.
bool convertElements(lua_State* L, int count, vm::Builder& builder, Chain& chain)
{
    const int backing = lua_gettop(L);

    for (int i = 1; i <= count; ++i)
    {
        lua_rawgeti(L, backing, i);
        // convert leaves the stack as it found it, so the pop that follows removes the element on
        // success and failure alike.
        const bool converted = convert(L, -1, builder, chain);
        lua_pop(L, 1);

        if (!converted)
            return false;
    }

    return true;
}

/** Converts the container at the index with its backing table pushed meanwhile. */
bool convertContainer(lua_State* L, int index, vm::Builder& builder, Chain& chain, ValueKind kind)
{
    // The address of the userdata block serves as the identity of the container on the chain.
    const void* self = lua_touserdata(L, index);

    // Cycles, excessive depth and a full Lua stack all give false before the builder is touched.
    if (chain.contains(self) || chain.size >= maxNestingDepth || !lua_checkstack(L, 4))
        return false;

    chain.items[chain.size++] = self;
    bool converted = false;

    if (kind == kindMap)
    {
        pushBacking(L, static_cast<MapBlock*>(lua_touserdata(L, index))->reference);
        const int backing = lua_gettop(L);
        converted = builder.beginMap();
        lua_pushnil(L);

        // When beginMap fails the loop is not entered, and the slot popped below is the starting
        // nil rather than a key. When lua_next runs out it has already removed the key, so the
        // successful path pops nothing.
        while (converted && lua_next(L, backing) != 0)
        {
            // The value is dropped afterwards but the key stays, as lua_next needs it to find the
            // following entry.
            converted = convert(L, -2, builder, chain) && convert(L, -1, builder, chain);
            lua_pop(L, 1);
        }

        if (!converted)
            lua_pop(L, 1); // the key lua_next left
        else
            converted = builder.endMap();
    }
    else if (kind == kindTuple)
    {
        auto* tuple = static_cast<TupleBlock*>(lua_touserdata(L, index));
        pushBacking(L, tuple->reference);
        // The count comes from the block, because the length of a Lua table is not well defined
        // once it holds nil elements. A failure skips endTuple, so the builder is then left inside
        // an open container.
        converted = builder.beginTuple(tuple->count) && convertElements(L, tuple->count, builder, chain) &&
                    builder.endTuple();
    }
    else
    {
        pushBacking(L, static_cast<ArrayBlock*>(lua_touserdata(L, index))->reference);
        const auto length = static_cast<int>(lua_rawlen(L, -1));
        converted =
            builder.beginArray(length) && convertElements(L, length, builder, chain) && builder.endArray();
    }

    // Each branch has left just its backing table. The chain entry goes too, so that a sibling may
    // refer to the same container.
    lua_pop(L, 1);
    --chain.size;
    return converted;
}

// Feeds the value at the index to the builder and leaves the Lua stack unchanged. False means the
// value cannot be represented or a builder call failed; earlier parts may already have been fed by
// then.
bool convert(lua_State* L, int index, vm::Builder& builder, Chain& chain)
{
    // Nested work pushes onto the stack, which would shift what a relative index refers to.
    index = lua_absindex(L, index);

    switch (lua_type(L, index))
    {
    case LUA_TNIL:
        return builder.reset();
    case LUA_TBOOLEAN:
        return builder.boolean(lua_toboolean(L, index) != 0);

    case LUA_TNUMBER:
        // Keeps the two number subtypes apart: 3 goes in as an integer and 3.0 as a float.
        if (lua_isinteger(L, index))
            return builder.integer(lua_tointeger(L, index));

        return builder.number(lua_tonumber(L, index));

    case LUA_TSTRING:
    {
        std::size_t length = 0;
        // Reached for real strings only. lua_tolstring changes a number into a string in place,
        // which would confuse lua_next when the value is a map key.
        const char* bytes = lua_tolstring(L, index, &length);
        // The builder takes an int length, so 2147483647 bytes still pass and one more gives
        // false.
        return length <= 0x7fffffff && builder.string(bytes, static_cast<int>(length));
    }

    // Userdata is sorted out below. A plain Lua table also gets there, but valueKind calls it
    // kindOther, so it is refused and only wrapped containers convert.
    default:
        break;
    }

    switch (const auto kind = valueKind(L, index))
    {
    case kindSignal:
        return builder.signal();
    case kindUndefined:
        return builder.undefined();
    case kindMap:
    case kindTuple:
    case kindArray:
        return convertContainer(L, index, builder, chain, kind);
    default:
        return false;
    }
}

//==============================================================================
void copyValue(lua_State* L, int index, Chain& chain);

// Pushes a deep copy of the table, or raises a Lua error. The index must be absolute, since it is
// used again after pushes. Entries are read and written raw, and a metatable is not carried over.
void copyTable(lua_State* L, int index, Chain& chain)
{
    const void* self = lua_topointer(L, index);

    if (chain.contains(self))
        luaL_error(L, "cannot deep copy a table that contains itself");

    if (chain.size >= maxNestingDepth)
        luaL_error(L, "cannot deep copy a table nested this deep");

    // Five slots cover one level: the copy, the current key and value, and the copies of both.
    luaL_checkstack(L, 5, "cannot deep copy a table nested this deep");
    chain.items[chain.size++] = self;

    lua_newtable(L);
    const int copy = lua_gettop(L);
    lua_pushnil(L);

    while (lua_next(L, index) != 0)
    {
        // The stack holds key, value, so -2 is the key. Once its copy is pushed, the same -2 names
        // the value. lua_rawset takes both copies and the pop removes the old value, leaving the
        // key for lua_next.
        copyValue(L, -2, chain);
        copyValue(L, -2, chain);
        lua_rawset(L, copy);
        lua_pop(L, 1);
    }

    --chain.size;
}

// Copies a wrapped container by copying its backing table and wrapping the result. The userdata
// and its backing table each take a chain entry, so a container uses up two levels of the limit:
// with a limit of 10, five nested containers would fit.
void copyContainer(lua_State* L, int index, Chain& chain, ValueKind kind)
{
    const void* self = lua_touserdata(L, index);

    if (chain.contains(self))
        luaL_error(L, "cannot deep copy a table that contains itself");

    if (chain.size >= maxNestingDepth)
        luaL_error(L, "cannot deep copy a table nested this deep");

    chain.items[chain.size++] = self;

    if (kind == kindMap)
        pushBacking(L, static_cast<const MapBlock*>(self)->reference);
    else if (kind == kindTuple)
        pushBacking(L, static_cast<const TupleBlock*>(self)->reference);
    else
        pushBacking(L, static_cast<const ArrayBlock*>(self)->reference);

    copyTable(L, lua_gettop(L), chain);
    // Takes the original backing table out from under its copy, so that the wrap call finds the
    // copy on the top.
    lua_remove(L, -2);

    if (kind == kindMap)
        wrapMap(L);
    else if (kind == kindTuple)
        wrapTuple(L);
    else
        wrapArray(L);

    --chain.size;
}

// Pushes exactly one value or raises a Lua error; copyTable counts on this for its stack
// positions.
void copyValue(lua_State* L, int index, Chain& chain)
{
    index = lua_absindex(L, index);

    // Unlike convert, copying accepts plain Lua tables as well as wrapped containers.
    if (lua_type(L, index) == LUA_TTABLE)
    {
        copyTable(L, index, chain);
        return;
    }

    switch (const auto kind = valueKind(L, index))
    {
    case kindSignal:
    case kindUndefined:
        *static_cast<std::uint8_t*>(lua_newuserdata(L, 1)) = 0;
        luaL_setmetatable(L, kind == kindSignal ? signalType : undefinedType);
        return;

    // These values are immutable in Lua, so pushing the same value again is already a full copy.
    case kindBoolean:
    case kindInteger:
    case kindFloat:
    case kindString:
        lua_pushvalue(L, index);
        return;

    case kindArray:
    case kindTuple:
    case kindMap:
        copyContainer(L, index, chain, kind);
        return;

    // Nil, functions and MIDI userdata end here, since valueKind has no kind of its own for them.
    default:
        luaL_error(L, "cannot deep copy object of this type");
    }
}

//==============================================================================
template <class Block>
const Block* midiBlock(lua_State* L, int index, const char* type)
{
    // Only the type name is checked at run time, so each caller must pair it with the block that
    // type is really made of. The result is null for any other value.
    return static_cast<const Block*>(luaL_testudata(L, index, type));
}

// Puts back the framing bytes that the Lua side leaves out. Three data bytes give a length of 5:
// 0xf0 at 0, the data at 1 to 3 and 0xf7 at 4.
bool convertSysex(const SysexBlock& sysex, vm::MidiBuilder& builder, rt::MemoryPool& pool)
{
    const int length = sysex.length + 2;
    auto* bytes = static_cast<std::uint8_t*>(pool.allocate(length));

    bytes[0] = 0xf0;
    std::memcpy(bytes + 1, sysex.data, static_cast<std::size_t>(sysex.length));
    bytes[length - 1] = 0xf7;

    // The builder may throw, and the pool buffer has to be returned on that path as well before
    // the exception travels on.
    try
    {
        const bool made = builder.sysex(length, bytes) != nullptr;
        pool.deallocate(bytes);
        return made;
    }
    catch (...)
    {
        pool.deallocate(bytes);
        throw;
    }
}

} // namespace

//==============================================================================
ValueKind valueKind(lua_State* L, int index)
{
    switch (lua_type(L, index))
    {
    case LUA_TBOOLEAN:
        return kindBoolean;
    case LUA_TNUMBER:
        return lua_isinteger(L, index) ? kindInteger : kindFloat;
    case LUA_TSTRING:
        return kindString;
    case LUA_TUSERDATA:
        break;
    default:
        return kindOther;
    }

    // MIDI types are not in this list, so they come out as kindOther; callers try them through
    // toMidiObject.
    const std::pair<const char*, ValueKind> types[] = {{signalType, kindSignal},
                                                       {undefinedType, kindUndefined},
                                                       {arrayType, kindArray},
                                                       {tupleType, kindTuple},
                                                       {mapType, kindMap}};

    for (const auto& [type, kind] : types)
        if (isUserdataOf(L, index, type))
            return kind;

    return kindOther;
}

// Integers and floats match each other, because Lua treats them as one number type; other kinds
// match only themselves.
bool kindsMatch(int a, int b) noexcept
{
    const auto isNumber = [](int kind) { return kind == kindInteger || kind == kindFloat; };
    return a == b || (isNumber(a) && isNumber(b));
}

void registerTypes(lua_State* L, int tav)
{
    tav = lua_absindex(L, tav);
    registerContainerTypes(L, tav);
    registerMidiTypes(L, tav);
}

// False means that nothing was pushed.
bool pushObject(lua_State* L, const vm::Object* value)
{
    return pushValue(L, value, 0);
}

bool toObject(lua_State* L, int index, vm::Builder& builder)
{
    Chain chain;
    return convert(L, index, builder, chain);
}

// Pushes the copy on the stack; values that cannot be copied raise a Lua error instead of
// returning a result.
void deepCopy(lua_State* L, int index)
{
    Chain chain;
    copyValue(L, index, chain);
}

// Expects the key on the top of the stack and replaces it with the value found, or with nil, so
// the stack height does not change.
void findByKey(lua_State* L, int table)
{
    table = lua_absindex(L, table);
    const int key = lua_gettop(L);

    if (lua_type(L, key) != LUA_TUSERDATA)
    {
        // Scalars are equal only when raw-equal, and the table holds one entry per equal key.
        lua_rawget(L, table);
        return;
    }

    lua_pushnil(L);

    // Userdata keys need __eq, since two arrays with the same content are different raw keys. The
    // scan is therefore linear, and the allowance is charged for each entry visited.
    while (lua_next(L, table) != 0)
    {
        chargeAllowance(L, 2);

        if (lua_compare(L, key, -2, LUA_OPEQ))
        {
            // The stack is key, stored key, value. The value moves into the place of the searched
            // key, and the pop removes the stored one.
            lua_replace(L, key);
            lua_pop(L, 1);
            return;
        }

        lua_pop(L, 1);
    }

    // lua_next has removed its last key by now, so only the searched key is left to overwrite.
    lua_pushnil(L);
    lua_replace(L, key);
}

// Expects the key on the top of the stack and pops it, whether or not an entry was found.
void removeByKey(lua_State* L, int table)
{
    table = lua_absindex(L, table);
    const int key = lua_gettop(L);

    if (lua_type(L, key) != LUA_TUSERDATA)
    {
        lua_pushnil(L);
        lua_rawset(L, table);
        return;
    }

    lua_pushnil(L);

    while (lua_next(L, table) != 0)
    {
        // The value is not needed, so the stored key is on the top for the comparison.
        lua_pop(L, 1);

        if (lua_compare(L, key, -1, LUA_OPEQ))
        {
            // Clears the entry through the stored key. The searched key may be another userdata
            // with equal content, which a raw set would not match to this entry. The last pop
            // removes the searched key.
            lua_pushnil(L);
            lua_rawset(L, table);
            lua_pop(L, 1);
            return;
        }
    }

    lua_pop(L, 1);
}

// Builds the value by calling the script constructor, so its range checks and defaults apply and
// may raise a Lua error. Null and tags without a case push nothing, which a caller can tell only
// from the stack height.
void pushMidiObject(lua_State* L, const vm::Object* value)
{
    if (value == nullptr)
        return;

    const char* kind = nullptr;
    // Filled in the order the constructor takes its arguments, so each case below must agree with
    // the field order of its type in MidiTypes.cpp.
    int arguments[4] = {0, 0, 0, 0};
    int count = 0;
    bool uncoupled = false;

    switch (value->getTag())
    {
    case vm::tagNoteOn:
    case vm::tagNoteOff:
    {
        const auto* note = static_cast<const vm::NoteObj*>(value);
        kind = value->getTag() == vm::tagNoteOn ? "noteon" : "noteoff";
        arguments[0] = note->getKey(), arguments[1] = note->getVelocity(), arguments[2] = note->getChannel();
        count = 3;
        uncoupled = note->isUncoupled();
        break;
    }

    case vm::tagProgram:
    {
        const auto* program = static_cast<const vm::ProgramObj*>(value);
        kind = "program", arguments[0] = program->getProgram(), arguments[1] = program->getChannel(),
        count = 2;
        break;
    }

    case vm::tagCc:
    {
        const auto* cc = static_cast<const vm::CcObj*>(value);
        kind = "controller", count = 3;
        arguments[0] = cc->getController(), arguments[1] = cc->getValue(), arguments[2] = cc->getChannel();
        break;
    }

    case vm::tagPolyPressure:
    {
        const auto* pressure = static_cast<const vm::PolyPressureObj*>(value);
        kind = "polypressure", count = 3;
        arguments[0] = pressure->getKey(), arguments[1] = pressure->getPressure();
        arguments[2] = pressure->getChannel();
        break;
    }

    case vm::tagChannelPressure:
    {
        const auto* pressure = static_cast<const vm::ChannelPressureObj*>(value);
        kind = "channelpressure", count = 2;
        arguments[0] = pressure->getPressure(), arguments[1] = pressure->getChannel();
        break;
    }

    case vm::tagPitchBend:
    {
        const auto* bend = static_cast<const vm::PitchBendObj*>(value);
        kind = "pitchbend", count = 2, arguments[0] = bend->getValue(), arguments[1] = bend->getChannel();
        break;
    }

    case vm::tagSongPosition:
        kind = "songposition", count = 1;
        arguments[0] = static_cast<const vm::SongPositionObj*>(value)->getPosition();
        break;

    case vm::tagStart:
        kind = "start";
        break;
    case vm::tagStop:
        kind = "stop";
        break;
    case vm::tagContinue:
        kind = "continue";
        break;
    case vm::tagClock:
        kind = "clock";
        break;
    // The constructor is called without arguments here, which gives one zero byte; the real data
    // follows after the call.
    case vm::tagSysex:
        kind = "sysex";
        break;
    default:
        return;
    }

    luaL_checkstack(L, 8, nullptr);
    lua_getglobal(L, "SANDBOX");
    lua_getfield(L, -1, "tav");
    lua_getfield(L, -1, kind);
    lua_getfield(L, -1, "new");
    // The stack is SANDBOX, tav, class, new. The function moves into the lowest of these slots,
    // and popping two leaves it alone, ready for its arguments.
    lua_replace(L, -4);
    lua_pop(L, 2);

    for (int i = 0; i < count; ++i)
        lua_pushinteger(L, arguments[i]);

    // Only notes set this, and they have three arguments, so the flag lands in fourth place, where
    // the constructor looks for it. Left out, it counts as false.
    if (uncoupled)
    {
        lua_pushboolean(L, 1);
        ++count;
    }

    lua_call(L, count, 1);

    if (value->getTag() != vm::tagSysex)
        return;

    // The data bytes without the framing bytes, filled through the value's own methods.
    const auto* sysex = static_cast<const vm::SysexObj*>(value);
    const int length = sysex->getLength();
    const std::uint8_t* bytes = sysex->getBytes();
    const int result = lua_gettop(L);

    lua_getfield(L, result, "resize");
    lua_pushvalue(L, result);
    lua_pushinteger(L, length - 2);
    lua_call(L, 2, 0);

    // With a length of 5, bytes 1 to 3 go to positions 0 to 2, and the loop stops before the
    // closing byte at 4.
    for (int i = 1; i <= length - 2; ++i)
    {
        lua_getfield(L, result, "set");
        lua_pushvalue(L, result);
        lua_pushinteger(L, i - 1);
        lua_pushinteger(L, bytes[i]);
        lua_call(L, 3, 0);
    }
}

// Returns false for a value that is no MIDI userdata, and also when the builder makes no object.
// The names tested must stay the same as the registered ones, and each block type the same as the
// one registered with that name.
bool toMidiObject(lua_State* L, int index, vm::MidiBuilder& builder, rt::MemoryPool& pool)
{
    index = lua_absindex(L, index);

    if (lua_type(L, index) != LUA_TUSERDATA)
        return false;

    if (const auto* note = midiBlock<NoteBlock>(L, index, "tav.noteon"))
        return builder.noteOn(note->key, note->velocity, note->channel, note->uncoupled != 0) != nullptr;

    if (const auto* note = midiBlock<NoteBlock>(L, index, "tav.noteoff"))
        return builder.noteOff(note->key, note->velocity, note->channel, note->uncoupled != 0) != nullptr;

    // The same block serves channel pressure below, so the type name decides what its value means.
    if (const auto* program = midiBlock<TwoByteBlock>(L, index, "tav.program"))
        return builder.programChange(program->value, program->channel) != nullptr;

    if (const auto* cc = midiBlock<ThreeByteBlock>(L, index, "tav.controller"))
        return builder.controlChange(cc->first, cc->value, cc->channel) != nullptr;

    if (const auto* bend = midiBlock<PitchBendBlock>(L, index, "tav.pitchbend"))
        return builder.pitchBend(bend->value, bend->channel) != nullptr;

    if (const auto* pressure = midiBlock<TwoByteBlock>(L, index, "tav.channelpressure"))
        return builder.channelPressure(pressure->value, pressure->channel) != nullptr;

    if (const auto* pressure = midiBlock<ThreeByteBlock>(L, index, "tav.polypressure"))
        return builder.polyPressure(pressure->first, pressure->value, pressure->channel) != nullptr;

    // Messages without fields have no content to read; the type test alone identifies them.
    if (midiBlock<std::uint8_t>(L, index, "tav.start") != nullptr)
        return builder.start() != nullptr;

    if (midiBlock<std::uint8_t>(L, index, "tav.stop") != nullptr)
        return builder.stop() != nullptr;

    if (midiBlock<std::uint8_t>(L, index, "tav.continue") != nullptr)
        return builder.continueMessage() != nullptr;

    if (midiBlock<std::uint8_t>(L, index, "tav.clock") != nullptr)
        return builder.clock() != nullptr;

    if (const auto* position = midiBlock<SongPositionBlock>(L, index, "tav.songposition"))
        return builder.songPosition(position->position) != nullptr;

    if (const auto* sysex = midiBlock<SysexBlock>(L, index, sysexType))
        return convertSysex(*sysex, builder, pool);

    return false;
}

//==============================================================================
namespace types
{

void registerType(lua_State* L, int tav, const char* name, const char* kind, const luaL_Reg* methods,
                  const luaL_Reg* classFunctions, bool selfIndex)
{
    tav = lua_absindex(L, tav);
    // The metatable goes into the registry under this name, which is how luaL_testudata and
    // luaL_setmetatable find it later.
    luaL_newmetatable(L, name);

    if (selfIndex)
    {
        lua_pushvalue(L, -1);
        lua_setfield(L, -2, "__index");
    }

    luaL_setfuncs(L, methods, 0);

    // Scripts see the name instead of the metatable: a replaced __gc would run with the
    // instruction hook off, and replaced methods would change every value of the type.
    lua_pushstring(L, name);
    lua_setfield(L, -2, "__metatable");

    // A null list means no class table is made at all, while an empty one still creates tav[kind]
    // for the caller to fill.
    if (classFunctions != nullptr)
    {
        luaL_checkversion(L);
        lua_newtable(L);
        luaL_setfuncs(L, classFunctions, 0);
        lua_setfield(L, tav, kind);
    }

    lua_pop(L, 1);
}

} // namespace types

} // namespace lua
