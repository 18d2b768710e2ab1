#pragma once

class OperatorFactoryImpl;

namespace lua
{

/** Installs the creator of the "Lua script" module (49). Message thread, once per factory. */
void registerLuaOperators(OperatorFactoryImpl& factory);

} // namespace lua
