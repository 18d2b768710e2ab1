/*
 * Checks the values a script works with, and their passage between the Lua state and the module's
 * value heap. The first tests run short Lua bodies and compare the printed text, covering
 * defaults, ranges, indexing, equality, cloning and error messages. The later ones work on the Lua
 * stack directly, pushing heap values in, building heap values from script tables and copying
 * tables inside the state. There, a refused conversion must report failure and leave the stack at
 * its former height, even for values that are nested very deeply or contain themselves.
 */
#include "LuaRig.h"

#include "foundation/memory/MemoryPool.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectBuilder.h"
#include "values/heap/ObjectFactory.h"

#include <gtest/gtest.h>

#include <limits>

using luatest::ScriptRig;

namespace
{

struct ValueCase
{
    const char* body;
    // The text of the printed line, with the arguments of print parted by single spaces.
    const char* expected;
};

/** Each body prints one line; a body that raises prints "error: " and the message. */
void expectPrints(const std::vector<ValueCase>& cases)
{
    for (const auto& c : cases)
    {
        // The pattern strips a leading location such as [name]:2: from the message, so the
        // expected text depends neither on the chunk's name nor on the body's position. Within the
        // concatenation gsub yields just its first result, so the number of replacements is not
        // printed.
        const std::string body = std::string("local ok, e = pcall(function()\n") + c.body +
                                 "\nend)\nif not ok then print('error: ' .. e:gsub('^%[.-%]:%d+: ', '')) end";
        EXPECT_EQ(ScriptRig::run(body), c.expected) << c.body;
    }
}

} // namespace

// Channels count from 1 to 16, and a pitch bend rests at 8192 in a range of 0 to 16383. A setter
// names the argument it refuses, while the constructor reports the bare rule. Calling setKey with
// a dot and just the object leaves the value out, which is an error of its own. Equality goes by
// content, and changing a clone leaves its source as it was.
TEST(LuaValues, MidiTypesHaveTheirDefaultsRangesAndAccessors)
{
    expectPrints({
        {"local n = tav.noteon.new() print(n:getKey(), n:getVelocity(), n:getChannel(), n:isUncoupled())",
         "60 64 1 false"},
        {"print(tav.pitchbend.new():getValue())", "8192"},
        {"tav.noteon.new(60, 64, 0)", "error: channel must be between 1 and 16"},
        {"tav.noteon.new():setChannel(17)",
         "error: bad argument #1 to 'setChannel' (channel must be between 1 and 16)"},
        {"tav.pitchbend.new():setValue(16384)",
         "error: bad argument #1 to 'setValue' (value must be between 0 and 16383)"},
        {"local p = tav.polypressure.new() p.setKey(p)", "error: wrong number of arguments to setKey."},
        {"local c = tav.controller.new(7, 100, 2) local d = c:clone() d:setValue(1) print(c:getValue(), "
         "d:getValue(), c == d, c == tav.controller.new(7, 100, 2))",
         "100 1 false true"},
        {"local n = tav.noteoff.new(1, 2, 3, true) print(n:isUncoupled(), n:getType(), tostring(n))",
         "true noteoff noteoff"},
        {"print(tav.noteon.isTypeOf(tav.noteon.new()), tav.noteon.isTypeOf(tav.noteoff.new()))",
         "true false"},
    });
}

// Indices start at 0, so after resize(5) the last valid one is 4. Growing from three bytes to five
// keeps the old ones and fills the new ones with 0. A message must keep at least one byte.
TEST(LuaValues, SysexHoldsItsDataBytes)
{
    expectPrints({
        {"tav.sysex.new(1, 2, 200)", "error: bad argument #3 to 'new' (value must be between 0 and 127)"},
        {"local s = tav.sysex.new(1, 2, 3) print(#s, s:length())", "3 3"},
        {"local s = tav.sysex.new(1, 2, 3) s:resize(5) print(#s, s[3], s[4], s[0])", "5 0 0 1"},
        {"local s = tav.sysex.new(1, 2, 3) s:resize(5) s:get(5)",
         "error: bad argument #1 to 'get' (index out of range)"},
        {"local s = tav.sysex.new(1) s:resize(0)",
         "error: bad argument #1 to 'resize' (sysex length must be at least 1)"},
        {"local s = tav.sysex.new(5, 6) local t = s:clone() t[0] = 9 print(s[0], t[0], s == tav.sysex.new(5, "
         "6))",
         "5 9 true"},
    });
}

// An entry stays under the key's value at the time of the set. After k changes from (1, 2) to (9,
// 2), a new tuple (1, 2) still finds 'v', but k itself finds nothing. Plain tables are refused as
// keys and functions as values.
TEST(LuaValues, MapsCompareKeysByValueAndRefuseWhatCablesCannotCarry)
{
    expectPrints({
        {"tav.map.new({a = function() end})", "error: unexpected type in map value"},
        {"tav.map.new({[{}] = 1})", "error: unexpected type in map key"},
        {"local m = tav.map.new() local k = tav.tuple.new(1, 2) m:set(k, 'v') k:set(0, 9)\n"
         "print(m:get(tav.tuple.new(1, 2)), m:get(k), m:member(tav.tuple.new(1, 2)), #m)",
         "v nil true 1"},
        {"local m = tav.map.new({x = 1, y = 2}) m:delete('x') print(m:length(), m:get('y'), m:get('x'))",
         "1 2 nil"},
        {"local a = tav.map.new({x = 1}) local b = a:clone() b:set('x', 2) print(a:get('x'), b:get('x'), a "
         "== tav.map.new({x = 1}))",
         "1 2 true"},
        {"local m = tav.map.new({x = 1}) local n = 0 for k, v in pairs(m) do n = n + v end print(n, "
         "tostring(m))",
         "1 map"},
    });
}

// A tuple may mix types, while an array holds one, with 1 and 2.5 both counting as numbers. The
// type holds even for a replacement of the sole element. Inserting at an index equal to the length
// appends: (1, 2) becomes (1, 2, 3) by insert(2, 3), and insert(0, 0) then shifts everything up.
// Without an index, remove takes the last element.
TEST(LuaValues, TuplesAndArraysFollowTheirTypeRules)
{
    expectPrints({
        {"local t = tav.tuple.new(1, 'a', true) print(t[0], t[1], t:get(2), #t, t:getType())",
         "1 a true 3 tuple"},
        {"tav.tuple.new(1):get(1)", "error: bad argument #1 to 'get' (index out of range)"},
        {"tav.tuple.new({})", "error: unexpected type in array"},
        {"local a = tav.array.new(1, 2.5, 3) print(#a, a[1])", "3 2.5"},
        {"tav.array.new(1, 'a')", "error: invalid type in array"},
        {"tav.array.new():insert({})", "error: invalid type in array"},
        {"local a = tav.array.new(1, 2) a:insert(2, 3) a:insert(0, 0) print(a[0], a[1], a[2], a[3], #a)",
         "0 1 2 3 4"},
        {"tav.array.new():remove()", "error: index out of range"},
        {"local a = tav.array.new(1, 2, 3) print(a:remove(0), a:remove(), #a, a[0])", "1 3 1 2"},
        {"local a = tav.array.new('x') a:set(0, 1)", "error: invalid type in array"},
        {"print(tav.array.new(1, 2) == tav.array.new(1, 2), tav.tuple.new(1) == tav.tuple.new(2))",
         "true false"},
        {"print(tav.signal.new() == tav.signal.new(), tav.undefined.new():getType())", "true undefined"},
    });
}

// Storing the map in itself is allowed; it is the clone that must raise an error, since following
// the reference would have no end.
TEST(LuaValues, ATableThatHoldsItselfCannotBeCopied)
{
    expectPrints({
        {"local m = tav.map.new() m:set('self', m) local c = m:clone()",
         "error: cannot deep copy a table that contains itself"},
    });
}

// The answer is a name in place of the table, so a script gets nothing it could alter.
TEST(LuaValues, ScriptMetatablesAreHidden)
{
    expectPrints(
        {{"print(getmetatable(tav.map.new()), getmetatable(tav.noteon.new()))", "tav.map tav.noteon"}});
}

//==============================================================================
namespace
{

/** The value heap a conversion test builds on. */
struct HeapRig
{
    // Members are built in the order of their declaration, and each needs the one before it: the
    // heap takes the pool, and the factory takes the heap. Reordering the fields would hand out an
    // object that is not yet built.
    HeapRig() : pool(4 << 20), heap(pool), factory(heap) {}
    rt::MemoryPool pool;
    vm::Heap heap;
    vm::ObjectFactory factory;
};

} // namespace

TEST(LuaValues, ValuesCrossIntoScriptsAndBack)
{
    HeapRig heap;
    ScriptRig rig("");
    ASSERT_TRUE(rig.engine.load());
    auto* L = rig.engine.getState();

    auto* array = heap.factory.makeArray(3);
    for (int i = 0; i < 3; ++i)
        array->set(i, heap.factory.makeInt(i * 10));

    ASSERT_TRUE(lua::pushObject(L, array));
    EXPECT_EQ(lua::valueKind(L, -1), lua::kindArray);

    vm::ObjectBuilder builder(heap.factory, heap.pool);
    ASSERT_TRUE(lua::toObject(L, -1, builder));
    // Equality by content is what counts here, since the builder makes a new array holding 0, 10
    // and 20.
    EXPECT_TRUE(builder.getResult()->equals(array));
    lua_pop(L, 1);

    auto* tuple = heap.factory.makeTuple(2);
    tuple->set(0, heap.factory.makeInt(1));
    // A MIDI note inside a tuple cannot cross, although the integer before it could. The stack
    // check afterwards makes sure that nothing half built is left behind.
    tuple->set(1, heap.factory.makeNoteOn(60, 100, 1, false));
    const int top = lua_gettop(L);
    EXPECT_FALSE(lua::pushObject(L, tuple));
    EXPECT_EQ(lua_gettop(L), top);
}

TEST(LuaValues, ConversionsStopAtTheNestingLimit)
{
    HeapRig heap;
    // Two ways to exceed the limit: a chain with 10000 levels that does end, and a map that leads
    // back to itself and so has no end.
    ScriptRig rig("deep = tav.array.new()\n"
                  "for i = 1, 10000 do deep = tav.array.new(deep) end\n"
                  "looped = tav.map.new() looped:set('self', looped)",
                  8 << 20);
    ASSERT_TRUE(rig.engine.load()) << rig.lastText();
    auto* L = rig.engine.getState();

    for (const char* name : {"deep", "looped"})
    {
        vm::ObjectBuilder builder(heap.factory, heap.pool);
        // A script's globals live in the table named SANDBOX, not among the state's own globals,
        // so two values are pushed here and two popped at the end.
        lua_getglobal(L, "SANDBOX");
        lua_getfield(L, -1, name);
        EXPECT_FALSE(lua::toObject(L, -1, builder)) << name;
        lua_pop(L, 2);
    }

    const vm::Object* nested = heap.factory.makeInt(1);
    // Builds from the inside out: the integer is the innermost value, and each turn wraps the
    // result so far in a tuple of one element.
    for (int i = 0; i < 10000; ++i)
    {
        auto* outer = heap.factory.makeTuple(1);
        outer->set(0, nested);
        nested = outer;
    }

    const int top = lua_gettop(L);
    EXPECT_FALSE(lua::pushObject(L, nested));
    EXPECT_EQ(lua_gettop(L), top);
}

TEST(LuaValues, ValuesNestedTwoHundredThousandDeepFailToCrossWithoutCrashing)
{
    // Deeper than any recursive walk could follow on a normal thread stack; the crossings stop
    // at the nesting limit long before.
    constexpr int depth = 200000;

    struct Crossing
    {
        const char* name;
        // Runs with the nested table on top of the stack; true when the crossing succeeded.
        bool (*cross)(lua_State*, vm::ObjectFactory&, rt::MemoryPool&);
    };

    const Crossing crossings[] = {
        {"value into script",
         [](lua_State* L, vm::ObjectFactory& factory, rt::MemoryPool&)
         {
             // Builds its own chain of heap tuples and leaves the script table on the stack
             // untouched.
             const vm::Object* nested = factory.makeInt(1);
             for (int i = 0; i < depth; ++i)
             {
                 auto* outer = factory.makeTuple(1);
                 outer->set(0, nested);
                 nested = outer;
             }

             return lua::pushObject(L, nested);
         }},
        {"script table into value",
         [](lua_State* L, vm::ObjectFactory& factory, rt::MemoryPool& pool)
         {
             vm::ObjectBuilder builder(factory, pool);
             return lua::toObject(L, -1, builder);
         }},
        {"deep copy inside the script",
         [](lua_State* L, vm::ObjectFactory&, rt::MemoryPool&)
         {
             // The copy reports failure by raising a Lua error, which outside a protected call
             // would end the process. It therefore runs as a C function under lua_pcall.
             lua_pushcfunction(L,
                               [](lua_State* state)
                               {
                                   lua::deepCopy(state, 1);
                                   return 1;
                               });
             // The function now lies on top, so the nested table has moved to -2; the duplicate
             // becomes the call's argument and the original stays.
             lua_pushvalue(L, -2);
             const bool copied = lua_pcall(L, 1, 1, 0) == LUA_OK;
             // One value is left either way, the copy or the error message, so a single pop
             // restores the height.
             lua_pop(L, 1);
             return copied;
         }},
    };

    for (const auto& crossing : crossings)
    {
        rt::MemoryPool pool(64 << 20);
        vm::Heap heap(pool);
        vm::ObjectFactory factory(heap);
        ScriptRig rig("", 64 << 20);
        ASSERT_TRUE(rig.engine.load());
        auto* L = rig.engine.getState();
        // The fixture is built from outside any call, where the loading allowance, long spent, would
        // refuse its growth: a fresh allowance of its own lets it grow.
        lua::setTimeAllowance(L, std::numeric_limits<int>::max());

        lua_newtable(L);
        // Each turn starts and ends with one table on the stack: the new outer table is pushed,
        // the inner one is stored at its index 1, and the old reference is removed. The stack
        // therefore stays flat while the nesting grows.
        for (int i = 0; i < depth; ++i)
        {
            lua_newtable(L);
            lua_pushvalue(L, -2);
            lua_rawseti(L, -2, 1);
            lua_remove(L, -2);
        }

        const int top = lua_gettop(L);
        EXPECT_FALSE(crossing.cross(L, factory, pool)) << crossing.name;
        EXPECT_EQ(lua_gettop(L), top) << crossing.name;
        lua_settop(L, 0);
    }
}
