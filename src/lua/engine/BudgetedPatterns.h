#pragma once

extern "C"
{
#include <lua.h>
}

namespace lua
{

/**
    Installs find, match, gmatch and gsub into the string table at the index.
    They follow Lua 5.3's pattern rules (classes, sets, the four repetitions,
    anchors, captures and position captures, %b, %f and back references) and
    charge every matching step to the engine's instruction allowance, so that
    a pattern that backtracks without end is stopped like a loop.
*/
void installBudgetedPatterns(lua_State* state, int stringTableIndex);

} // namespace lua
