#include "lua/engine/BoundedLibraries.h"

#include "lua/engine/Engine.h"

#include <algorithm>
#include <cstring>
#include <limits>

extern "C"
{
#include <lauxlib.h>
}

namespace lua
{
namespace
{

/** The elements table.move hands to the library at a time, charging each batch first. */
constexpr lua_Integer moveBatch = 4096;

/** The stack slots table.unpack asks for at a time. */
constexpr lua_Unsigned unpackBatch = 4096;

/** The most a script may set the collector's step multiplier to: more makes one allocation
    run a whole cycle, out of reach of the allowance. */
constexpr int maximumStepMultiplier = 1000;

/** Calls the library's own function (upvalue 1) with every argument and answers its results. */
int callOriginal(lua_State* L)
{
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
}

/** A position of the string library (negative from the end) as a 1-based one, 0 before the start. */
lua_Integer relativePosition(lua_Integer position, std::size_t length) noexcept
{
    if (position >= 0)
        return position;

    if (0u - static_cast<std::size_t>(position) > length)
        return 0;

    return static_cast<lua_Integer>(length) + position + 1;
}

/** The bytes from position i to j of a string argument, clamped to the string. */
lua_Integer stringSpan(lua_State* L, int stringArg, lua_Integer i, lua_Integer j)
{
    std::size_t length = 0;

    if (lua_tolstring(L, stringArg, &length) == nullptr)
        return 0;

    const auto first = std::max<lua_Integer>(relativePosition(i, length), 1);
    const auto last = std::min<lua_Integer>(relativePosition(j, length), static_cast<lua_Integer>(length));
    return last >= first ? last - first + 1 : 0;
}

/** Raises unless the value can be read (written, measured) as a table, as the table library asks. */
void checkTableLike(lua_State* L, int arg, bool read, bool write, bool length)
{
    if (lua_type(L, arg) == LUA_TTABLE)
        return;

    if (lua_getmetatable(L, arg) == 0)
    {
        luaL_checktype(L, arg, LUA_TTABLE);
        return;
    }

    const int metatable = lua_gettop(L);
    bool ok = true;

    for (const auto& [needed, key] :
         {std::pair<bool, const char*>{read, "__index"}, std::pair<bool, const char*>{write, "__newindex"},
          std::pair<bool, const char*>{length, "__len"}})
    {
        if (ok && needed)
            ok = lua_getfield(L, metatable, key) != LUA_TNIL;
    }

    if (!ok)
        luaL_checktype(L, arg, LUA_TTABLE);

    lua_settop(L, metatable - 1);
}

//==============================================================================
// string

/** string.rep: each repetition charged, and nothing repeated when there is nothing to repeat. */
int boundedRep(lua_State* L)
{
    std::size_t length = 0, separatorLength = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const lua_Integer count = luaL_checkinteger(L, 2);
    const char* separator = luaL_optlstring(L, 3, "", &separatorLength);

    if (count <= 0 || length + separatorLength == 0)
    {
        lua_pushliteral(L, "");
        return 1;
    }

    constexpr auto largest = static_cast<std::size_t>(std::numeric_limits<lua_Integer>::max());

    if (length + separatorLength < length ||
        length + separatorLength > largest / static_cast<std::size_t>(count))
        return luaL_error(L, "resulting string too large");

    const auto total =
        static_cast<std::size_t>(count) * length + static_cast<std::size_t>(count - 1) * separatorLength;
    luaL_Buffer buffer;
    char* out = luaL_buffinitsize(L, &buffer, total);

    for (lua_Integer i = 0; i < count; ++i)
    {
        chargeAllowance(L, 1);
        std::memcpy(out, text, length);
        out += length;

        if (separatorLength > 0 && i + 1 < count)
        {
            std::memcpy(out, separator, separatorLength);
            out += separatorLength;
        }
    }

    luaL_pushresultsize(&buffer, total);
    return 1;
}

/** string.byte and utf8.codepoint: push a value for every byte of the span at most. */
int chargedStringSpan(lua_State* L)
{
    const lua_Integer i = luaL_optinteger(L, 2, 1);
    chargeAllowance(L, stringSpan(L, 1, i, luaL_optinteger(L, 3, i)));
    return callOriginal(L);
}

//==============================================================================
// table

/** table.move: the library's own, a batch at a time, in the order that keeps overlapping moves right. */
int boundedMove(lua_State* L)
{
    const lua_Integer f = luaL_checkinteger(L, 2);
    const lua_Integer e = luaL_checkinteger(L, 3);
    const lua_Integer t = luaL_checkinteger(L, 4);
    const int destination = !lua_isnoneornil(L, 5) ? 5 : 1;

    if (e < f)
        return callOriginal(L);

    luaL_argcheck(L, f > 0 || e < std::numeric_limits<lua_Integer>::max() + f, 3,
                  "too many elements to move");
    const lua_Integer n = e - f + 1;
    luaL_argcheck(L, t <= std::numeric_limits<lua_Integer>::max() - n + 1, 4, "destination wrap around");

    const bool forwards = t > e || t <= f || (destination != 1 && !lua_compare(L, 1, destination, LUA_OPEQ));

    for (lua_Integer done = 0; done < n;)
    {
        const lua_Integer batch = std::min(moveBatch, n - done);
        const lua_Integer offset = forwards ? done : n - done - batch;
        chargeAllowance(L, 2 * batch);

        lua_pushvalue(L, lua_upvalueindex(1));
        lua_pushvalue(L, 1);
        lua_pushinteger(L, f + offset);
        lua_pushinteger(L, f + offset + batch - 1);
        lua_pushinteger(L, t + offset);
        lua_pushvalue(L, destination);
        lua_call(L, 5, 0);
        done += batch;
    }

    lua_pushvalue(L, destination);
    return 1;
}

/** The comparison table.sort is given: the script's function or "<", each call charged. */
int chargedLess(lua_State* L)
{
    chargeAllowance(L, 4);

    if (lua_isnil(L, lua_upvalueindex(1)))
    {
        lua_pushboolean(L, lua_compare(L, 1, 2, LUA_OPLT));
        return 1;
    }

    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

/** table.sort: the library's own, comparing through chargedLess. */
int boundedSort(lua_State* L)
{
    if (!lua_isnoneornil(L, 2))
        luaL_checktype(L, 2, LUA_TFUNCTION);

    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, chargedLess, 1);
    lua_call(L, 2, 0);
    return 0;
}

/** One element of table.concat, added to the buffer. */
void addField(lua_State* L, luaL_Buffer& buffer, lua_Integer i)
{
    lua_geti(L, 1, i);

    if (!lua_isstring(L, -1))
        luaL_error(L, "invalid value (at index %d) in table for 'concat'", static_cast<int>(i));

    luaL_addvalue(&buffer);
}

/** table.concat, charging every element: a metamethod can answer for any index without allocating. */
int boundedConcat(lua_State* L)
{
    checkTableLike(L, 1, true, false, true);
    lua_Integer last = luaL_len(L, 1);
    std::size_t separatorLength = 0;
    const char* separator = luaL_optlstring(L, 2, "", &separatorLength);
    lua_Integer i = luaL_optinteger(L, 3, 1);
    last = luaL_optinteger(L, 4, last);

    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);

    for (; i < last; ++i)
    {
        chargeAllowance(L, 2);
        addField(L, buffer, i);
        luaL_addlstring(&buffer, separator, separatorLength);
    }

    if (i == last)
        addField(L, buffer, i);

    luaL_pushresult(&buffer);
    return 1;
}

/** table.unpack, charging every element and growing the stack as it goes. */
int boundedUnpack(lua_State* L)
{
    const lua_Integer first = luaL_optinteger(L, 2, 1);
    const lua_Integer last = lua_isnoneornil(L, 3) ? luaL_len(L, 1) : luaL_checkinteger(L, 3);

    if (first > last)
        return 0;

    const auto count = static_cast<lua_Unsigned>(last) - static_cast<lua_Unsigned>(first) + 1;

    if (count >= static_cast<lua_Unsigned>(std::numeric_limits<int>::max()))
        return luaL_error(L, "too many results to unpack");

    for (lua_Unsigned i = 0; i < count; ++i)
    {
        if (i % unpackBatch == 0 &&
            !lua_checkstack(L, static_cast<int>(std::min<lua_Unsigned>(unpackBatch, count - i))))
            return luaL_error(L, "too many results to unpack");

        chargeAllowance(L, 2);
        lua_geti(L, 1, first + static_cast<lua_Integer>(i));
    }

    return static_cast<int>(count);
}

/** table.insert, charging every element it moves up. */
int boundedInsert(lua_State* L)
{
    checkTableLike(L, 1, true, true, true);
    const lua_Integer end = luaL_len(L, 1) + 1; // the first empty element
    lua_Integer position = end;

    switch (lua_gettop(L))
    {
    case 2:
        break;
    case 3:
        position = luaL_checkinteger(L, 2);
        luaL_argcheck(L, 1 <= position && position <= end, 2, "position out of bounds");

        for (lua_Integer i = end; i > position; --i)
        {
            chargeAllowance(L, 2);
            lua_geti(L, 1, i - 1);
            lua_seti(L, 1, i);
        }

        break;
    default:
        return luaL_error(L, "wrong number of arguments to 'insert'");
    }

    lua_seti(L, 1, position);
    return 0;
}

/** table.remove, charging every element it moves down. */
int boundedRemove(lua_State* L)
{
    checkTableLike(L, 1, true, true, true);
    const lua_Integer size = luaL_len(L, 1);
    lua_Integer position = luaL_optinteger(L, 2, size);

    if (position != size)
        luaL_argcheck(L, 1 <= position && position <= size + 1, 1, "position out of bounds");

    lua_geti(L, 1, position);

    for (; position < size; ++position)
    {
        chargeAllowance(L, 2);
        lua_geti(L, 1, position + 1);
        lua_seti(L, 1, position);
    }

    lua_pushnil(L);
    lua_seti(L, 1, position);
    return 1;
}

//==============================================================================
// utf8

/** Decodes one UTF-8 sequence as the utf8 library does; null when it is invalid. */
const char* decodeUtf8(const char* start) noexcept
{
    static const unsigned int limits[] = {0xFF, 0x7F, 0x7FF, 0xFFFF};
    const auto* s = reinterpret_cast<const unsigned char*>(start);
    unsigned int c = s[0];
    unsigned int result = 0;

    if (c >= 0x80)
    {
        int count = 0;

        for (; (c & 0x40) != 0; c <<= 1)
        {
            const unsigned int next = s[++count];

            if ((next & 0xC0) != 0x80)
                return nullptr;

            result = (result << 6) | (next & 0x3F);
        }

        result |= ((c & 0x7F) << (count * 5));

        if (count > 3 || result > 0x10FFFF || result <= limits[count])
            return nullptr;

        s += count;
    }

    return reinterpret_cast<const char*>(s) + 1;
}

/** utf8.len, charging every character it counts. */
int boundedUtf8Length(lua_State* L)
{
    std::size_t length = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    lua_Integer first = relativePosition(luaL_optinteger(L, 2, 1), length);
    lua_Integer last = relativePosition(luaL_optinteger(L, 3, -1), length);
    luaL_argcheck(L, 1 <= first && --first <= static_cast<lua_Integer>(length), 2,
                  "initial position out of string");
    luaL_argcheck(L, --last < static_cast<lua_Integer>(length), 3, "final position out of string");

    lua_Integer characters = 0;

    while (first <= last)
    {
        chargeAllowance(L, 1);
        const char* next = decodeUtf8(s + first);

        if (next == nullptr)
        {
            lua_pushnil(L);
            lua_pushinteger(L, first + 1);
            return 2;
        }

        first = next - s;
        ++characters;
    }

    lua_pushinteger(L, characters);
    return 1;
}

/** utf8.offset and tonumber: may walk the whole string. */
int chargedWholeString(lua_State* L)
{
    std::size_t length = 0;

    if (lua_type(L, 1) == LUA_TSTRING)
        lua_tolstring(L, 1, &length);

    chargeAllowance(L, static_cast<std::int64_t>(length));
    return callOriginal(L);
}

//==============================================================================
// collectgarbage

int boundedCollectGarbage(lua_State* L)
{
    const char* option = luaL_optstring(L, 1, "collect");

    if (std::strcmp(option, "collect") == 0)
    {
        collectWithinAllowance(L);
        lua_pushinteger(L, 0);
        return 1;
    }

    if (std::strcmp(option, "step") == 0)
    {
        // Each step of the collector does about a kilobyte's worth of work; a step asks for so many.
        const lua_Integer kilobytes = std::max<lua_Integer>(luaL_optinteger(L, 2, 0), 1);
        bool finished = false;

        for (lua_Integer i = 0; i < kilobytes && !finished; ++i)
        {
            chargeAllowance(L, 1024);
            finished = lua_gc(L, LUA_GCSTEP, 0) != 0;
        }

        lua_pushboolean(L, finished);
        return 1;
    }

    if (std::strcmp(option, "setstepmul") == 0 && lua_isinteger(L, 2))
    {
        lua_pushinteger(L, std::min<lua_Integer>(lua_tointeger(L, 2), maximumStepMultiplier));
        lua_replace(L, 2);
    }

    return callOriginal(L);
}

//==============================================================================
/** Replaces table[name] by the function closing over the original. */
void wrapField(lua_State* L, int table, const char* name, lua_CFunction bounded)
{
    lua_getfield(L, table, name);
    lua_pushcclosure(L, bounded, 1);
    lua_setfield(L, table, name);
}

void wrapLibrary(lua_State* L, int sandbox, const char* library,
                 std::initializer_list<std::pair<const char*, lua_CFunction>> functions)
{
    lua_getfield(L, sandbox, library);
    const int table = lua_gettop(L);

    for (const auto& [name, bounded] : functions)
        wrapField(L, table, name, bounded);

    lua_pop(L, 1);
}

} // namespace

void collectWithinAllowance(lua_State* L)
{
    // A step answers true when it finished a cycle; one more step at least, so that a
    // collector standing at the end of a cycle starts and completes another.
    for (bool started = false;; started = true)
    {
        chargeAllowance(L, 1024);

        if (lua_gc(L, LUA_GCSTEP, 0) != 0 && started)
            return;
    }
}

void collectWithinHalfTheAllowance(lua_State* L)
{
    while (!isAllowanceHalfSpent(L))
    {
        if (lua_gc(L, LUA_GCSTEP, 0) != 0)
            return;
    }
}

void installBoundedLibraries(lua_State* L, int sandbox)
{
    sandbox = lua_absindex(L, sandbox);

    lua_getfield(L, sandbox, "string");
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);

    wrapLibrary(L, sandbox, "string", {{"rep", boundedRep}, {"byte", chargedStringSpan}});
    wrapLibrary(L, sandbox, "table",
                {{"move", boundedMove},
                 {"sort", boundedSort},
                 {"concat", boundedConcat},
                 {"unpack", boundedUnpack},
                 {"insert", boundedInsert},
                 {"remove", boundedRemove}});
    wrapLibrary(
        L, sandbox, "utf8",
        {{"len", boundedUtf8Length}, {"codepoint", chargedStringSpan}, {"offset", chargedWholeString}});

    wrapField(L, sandbox, "tonumber", chargedWholeString);
    wrapField(L, sandbox, "collectgarbage", boundedCollectGarbage);
}

} // namespace lua
