/*
 * Turns the value that arrives at its inlet into text and raises that text as an error in the
 * patch.
 */
#include "operators/ErrorOperator.h"

#include "foundation/memory/PoolString.h"
#include "patch/pins/Pins.h"
#include "values/heap/ValueFunctions.h"

ErrorOperator::ErrorOperator(int id, int serial, operators::TypeId type, Operator* parent,
                             const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(12);
    getInlets()->addPin(0, {}, Pins::data, true);
}

bool ErrorOperator::doReceive(int, const vm::Object* value, dataflow::CallState&)
{
    PoolString text(*getPool());
    vm::toText(value, text);
    // The pointer is valid only until the local text is destroyed on return.
    raiseError(text.c_str(), 0);
    return false;
}
