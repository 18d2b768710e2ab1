#pragma once

#include <cstdint>

extern "C"
{
#include <lua.h>
}

namespace rt
{
class MemoryPool;
}

namespace vm
{
class Builder;
class MidiBuilder;
class Object;
} // namespace vm

/*
    The values of cables inside a script: Lua's booleans, numbers and strings
    stand for the scalar kinds, full userdata of registered types for the others
    ("tav.map", "tav.tuple", "tav.array", "tav.signal", "tav.undefined" and the
    thirteen MIDI types). A container's entries live in a plain backing table
    that only its userdata references.

    Everything here runs in one engine's state under its owner's lock and may
    raise Lua errors, so it is called only inside protected calls; none of it
    keeps a C++ object with a destructor in a frame such an error can unwind.
*/
namespace lua
{

/** The kind of a Lua value as the type rules count it. */
enum ValueKind : int
{
    kindSignal = 0,
    kindUndefined = 1,
    kindBoolean = 2,
    kindInteger = 3,
    kindFloat = 4,
    kindString = 5,
    kindArray = 6,
    kindTuple = 7,
    kindMap = 8,
    kindOther = 9
};

/**
    How deep containers may nest in a conversion or a deep copy. Deeper values,
    and containers that hold themselves, fail to convert instead of exhausting
    the stack.
*/
constexpr int maxNestingDepth = 64;

ValueKind valueKind(lua_State* state, int index);

/** Whether two kinds may share an array: numbers with numbers, any other kind with itself. */
bool kindsMatch(int a, int b) noexcept;

/**
    Registers the value types (array, map, undefined, signal, tuple, then the
    MIDI types) and stores each class table, with new and isTypeOf, in the table
    at tavIndex under its kind name.
*/
void registerTypes(lua_State* state, int tavIndex);

/** Pushes the Lua form of a data value (nil for null). False for a MIDI event,
    a value nested too deep, or a part that cannot be converted; the stack is then unchanged. */
bool pushObject(lua_State* state, const vm::Object* value);

/** Pushes the Lua form of a MIDI event through the class's new, looked up in
    SANDBOX at each call; pushes nothing for another value. May raise. */
void pushMidiObject(lua_State* state, const vm::Object* value);

/** Feeds the value at the index into the builder; false when it has no value form,
    nests too deep or holds itself, or the builder refuses. May throw rt::AllocError. */
bool toObject(lua_State* state, int index, vm::Builder& builder);

/** Makes the MIDI event of a MIDI userdata; false for anything else. The sysex
    buffer comes from the pool and is returned at once. May throw rt::AllocError. */
bool toMidiObject(lua_State* state, int index, vm::MidiBuilder& builder, rt::MemoryPool& pool);

/** Pushes a deep copy of the value at the index; raises for functions, threads,
    MIDI events, tables that hold themselves or nest too deep. */
void deepCopy(lua_State* state, int index);

/** Replaces the key on the top by the value stored under an equal key of the table, or nil. */
void findByKey(lua_State* state, int tableIndex);

/** Sets the entry with a key equal to the one on the top to nil, and pops the key. */
void removeByKey(lua_State* state, int tableIndex);

} // namespace lua
