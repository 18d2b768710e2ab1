/*
 * Turns a value that arrives at the single inlet into one answer and sends it on at once: a
 * converted value, a truth about being undefined, or the name of a kind. The three operators build
 * their pins through addPins and keep the outlet it returns. Their doReceive makes the result and
 * returns what the send returns. Wherever a tag is read, a null value counts as undefined.
 */
#include "operators/checks/CastOperators.h"

#include "foundation/memory/PoolString.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"

#include <cstring>

namespace operators
{

namespace
{
Outlet* addPins(Operator& op, const char* inletName)
{
    op.getInlets()->addPin(0, inletName, Pins::data, true);
    op.getOutlets()->addPin(0, {}, Pins::data, false);
    return op.createOutlet(0);
}
} // namespace

ScalarCast::ScalarCast(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                       Target targetToUse)
    : Operator(id, serial, type, parent, common), target(targetToUse)
{
    outlet = addPins(*this, "x");
}

bool ScalarCast::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    return outlet->send(convert(value), state);
}

// A value that already has the wanted number type is handed back as the same object, so integer 5
// to integer makes nothing new, while 5 to float makes 5.0. Null takes the undefined tag and so
// goes on to a conversion.
const vm::Object* ScalarCast::convert(const vm::Object* value)
{
    auto& factory = *getFactory();
    const auto tag = value != nullptr ? value->getTag() : vm::tagUndefined;
    switch (target)
    {
    case Target::boolean:
        return factory.makeBool(vm::toBool(value));
    case Target::integer:
        return tag == vm::tagInt ? value : factory.makeInt(vm::toInt(value));
    case Target::floating:
        return tag == vm::tagFloat ? value : factory.makeFloat(vm::toDouble(value));
    case Target::string:
        break;
    }

    // Only the string target breaks out of the switch and gets here. A string is rebuilt from its
    // text as well; there is no shortcut as for the numbers.
    PoolString text(*getPool());
    vm::toText(value, text);
    return factory.makeString(text.c_str(), text.length());
}

//==============================================================================
IsUndefined::IsUndefined(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                         bool negatedToUse)
    : Operator(id, serial, type, parent, common), negated(negatedToUse)
{
    outlet = addPins(*this, "call");
}

bool IsUndefined::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    const bool undefined = value == nullptr || value->getTag() == vm::tagUndefined;
    // Comparing the two flags flips the answer for the negated operator: for the value 5
    // `undefined` is false, so the plain test sends false and the negated one true.
    return outlet->send(getFactory()->makeBool(undefined != negated), state);
}

//==============================================================================
GetDataTypeOperator::GetDataTypeOperator(int id, int serial, TypeId type, Operator* parent,
                                         const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    outlet = addPins(*this, "data");
}

bool GetDataTypeOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    const char* name = vm::typeName(value != nullptr ? value->getTag() : vm::tagUndefined);
    return outlet->send(getFactory()->makeString(name, static_cast<int>(std::strlen(name))), state);
}

} // namespace operators
