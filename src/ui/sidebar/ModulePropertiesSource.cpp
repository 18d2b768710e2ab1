/*
 * Keeps one provider for the inspected operator and replaces it only when the operator's address
 * differs from the one held.
 */
#include "ui/sidebar/ModulePropertiesSource.h"

#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "ui/sidebar/SheetProviders.h"

ModulePropertiesSource::ModulePropertiesSource(Patch& p, InspectedModule& module, SheetLookup& lookup)
    : PropertiesSource(sourceName), patch(p), inspected(module), sheets(lookup)
{
    update();
    inspected.addListener(this);
}

ModulePropertiesSource::~ModulePropertiesSource()
{
    inspected.removeListener(this);
}

std::shared_ptr<PropertiesProvider> ModulePropertiesSource::getProvider()
{
    return provider;
}

void ModulePropertiesSource::update()
{
    auto* op = inspected.getOperator();

    if (op == current)
        return;

    // Operator and provider are both replaced before the broadcast, so a listener calling back
    // gets a matching pair.
    current = op;
    provider = op != nullptr ? makeModuleProvider(*op, sheets) : nullptr;
    broadcast();
}
