/*
 * Feeds inlet values into rows and enumerations: each function passes the operator's error raiser
 * and pool to a parser from the attributes code and returns that parser's result.
 */
#include "sequencers/InletTable.h"

#include "patch/operators/Operator.h"
#include "values/attributes/EnumFromObject.h"
#include "values/grids/SequencerRowUpdaters.h"

namespace sequencers
{

bool writeRowChanges(Operator& op, RowAttr& row, const char* name, const vm::Object* value)
{
    // The updater is a local built for a single parse, so it carries no state over between calls.
    attributes::SequencerRowUpdater updater(op.getErrorRaiser(), row, name, *op.getPool());
    return attributes::parseChanges(value, updater);
}

bool writeBoolRowChanges(Operator& op, RowAttr& row, const char* name, const vm::Object* value)
{
    attributes::SequencerBoolRowUpdater updater(op.getErrorRaiser(), row, name, *op.getPool());
    return attributes::parseChanges(value, updater);
}

bool writeChoice(Operator& op, AttrEnum& target, const char* name, const vm::Object* value,
                 const char* const* names, int count)
{
    return attributes::setEnumFromObject(target, name, *op.getPool(), value, names, count,
                                         op.getErrorRaiser());
}

} // namespace sequencers
