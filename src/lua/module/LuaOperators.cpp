/*
 * Tells the factory how to build a Lua script module: the creator passes the identity and common
 * objects through and takes just the signature source from the real-time services; the returned
 * pointer owns the operator.
 */
#include "lua/module/LuaOperators.h"

#include "lua/module/LuaScriptOperator.h"
#include "patch/operators/OperatorFactoryImpl.h"

namespace lua
{
namespace
{

std::unique_ptr<Operator> createLuaScript(int id, int serial, operators::TypeId type, Operator* parent,
                                          const CommonOpObjs& common, const OperatorServices& services)
{
    return std::make_unique<LuaScriptOperator>(id, serial, type, parent, common, services.realTime.signature);
}

} // namespace

void registerLuaOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(LuaScriptOperator::typeId, createLuaScript);
}

} // namespace lua
