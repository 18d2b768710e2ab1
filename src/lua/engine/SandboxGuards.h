#pragma once

extern "C"
{
#include <lua.h>
}

namespace lua
{

/**
    Closes the ways a sandboxed script could outlast its allowance or run
    code where the allowance does not reach:

    - pcall, xpcall and coroutine.resume pass the allowance error on instead
      of answering false, so a script cannot catch its own stop and go on;
    - setmetatable refuses a metatable with "__gc": Lua runs finalizers with
      the instruction hook switched off, so one could loop for ever;
    - string.find, match, gmatch and gsub match with a matcher that charges
      its steps to the allowance, so a backtracking pattern is stopped like
      any loop;
    - the rest of the library is bounded as installBoundedLibraries says.

    Called once while the sandbox is built, with SANDBOX at the given index.
*/
void installSandboxGuards(lua_State* state, int sandboxIndex);

} // namespace lua
