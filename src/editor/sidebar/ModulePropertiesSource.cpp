/*
 * Hands out the inspected operator itself as the properties provider, with no wrapper between.
 * Operators are compared by address, so a notification that leaves the same one inspected ends
 * without a broadcast.
 */
#include "editor/sidebar/ModulePropertiesSource.h"

#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"

ModulePropertiesSource::ModulePropertiesSource(Patch& p, InspectedModule& module)
    : PropertiesSource(sourceName), patch(p), inspected(module)
{
    update();
    inspected.addListener(this);
}

ModulePropertiesSource::~ModulePropertiesSource()
{
    inspected.removeListener(this);
}

PropertiesProvider* ModulePropertiesSource::getProvider()
{
    return current;
}

void ModulePropertiesSource::update()
{
    auto* op = inspected.getOperator();

    if (op == current)
        return;

    current = op;
    broadcast();
}
