#pragma once

extern "C"
{
#include <lua.h>
}

namespace lua
{

/**
    Puts every library function of the sandbox whose work grows with its
    arguments under the allowance: the count hook only runs between
    virtual-machine instructions, so work done inside one C call would
    otherwise go unseen however long it takes.

    - string.rep, table.move, table.sort, table.concat, table.insert,
      table.remove, table.unpack, utf8.len and collectgarbage ("collect" and
      "step") do their work in steps that each charge it, so that the
      allowance or the deadline stops them part way;
    - string.byte, utf8.codepoint, utf8.offset and tonumber charge the span
      they walk before they start (the first two are bounded by the stack's
      size, the others by the string's, a walk of a few milliseconds at most
      within the allowance);
    - collectgarbage cannot raise the collector's step multiplier past what an
      allocation may do at once;
    - string.dump is removed: nothing could load what it makes, but the sandbox
      offers no way to turn a function into bytes at all.

    Called once while the sandbox is built, with SANDBOX at the given index.
*/
void installBoundedLibraries(lua_State* state, int sandboxIndex);

/**
    A complete collection cycle in steps, each charged to the allowance, so
    that collecting a full block ends at the deadline instead of after it. May
    raise the allowance error; only inside a protected call.
*/
void collectWithinAllowance(lua_State* state);

/**
    Collection before a callback: steps until a cycle ends or half the call's
    allowance or time has gone, leaving the rest to the callback. Raises only
    the memory errors a collection step can.
*/
void collectWithinHalfTheAllowance(lua_State* state);

} // namespace lua
