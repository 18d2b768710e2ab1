/*
 * Connects the type ids of the mapping endpoints to functions that build their operators.
 * registerMappingOperators() stores the creators in the factory; when one is called, it derives
 * the operator's kind from the type id and picks the services that operator needs out of
 * OperatorServices.
 */
#include "operators/mapping/MappingOperators.h"

#include "operators/mapping/DestinationModules.h"
#include "operators/mapping/InternalMapperOperator.h"
#include "operators/mapping/ParameterModule.h"
#include "patch/operators/OperatorFactoryImpl.h"

namespace operators
{
namespace
{

std::unique_ptr<Operator> createDestination(int id, int serial, TypeId type, Operator* parent,
                                            const CommonOpObjs& common, const OperatorServices& services)
{
    using Kind = DestinationModule::Kind;
    // The last branch takes whatever is neither numeric nor boolean, so this creator must be
    // registered for the three destination types alone; another type would silently become a
    // trigger destination.
    const auto kind = type == types::numericDestination ? Kind::numeric
                      : type == types::booleanDestination ? Kind::boolean
                                                          : Kind::trigger;
    return std::make_unique<DestinationModule>(id, serial, type, parent, common, kind, services.core.refresh);
}

std::unique_ptr<Operator> createSource(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                                       const OperatorServices& services)
{
    using Kind = InternalMapperOperator::Kind;
    // Same scheme as createDestination(): types::triggerSource is not tested for but reached as
    // the remaining case.
    const auto kind = type == types::numericSource ? Kind::numeric
                      : type == types::booleanSource ? Kind::boolean
                                                     : Kind::trigger;
    // Both services are handed over unchecked because the operator accepts null for either and
    // then skips listing or posting.
    return std::make_unique<InternalMapperOperator>(id, serial, type, parent, common, kind,
                                                    services.mappings.internalMappingSources,
                                                    services.mappings.internalSourceEvents);
}

std::unique_ptr<Operator> createParameter(int id, int serial, TypeId type, Operator* parent,
                                          const CommonOpObjs& common, const OperatorServices& services)
{
    // The change record may be null too; the module tests for it in each tick.
    return std::make_unique<ParameterModule>(id, serial, type, parent, common,
                                             services.realTime.hostParameterChanges);
}

} // namespace

void registerMappingOperators(OperatorFactoryImpl& factory)
{
    // One creator serves three types, since the type passed at creation tells them apart. A new
    // kind needs an entry here and a branch in the creator.
    for (TypeId type : {types::numericDestination, types::booleanDestination, types::triggerDestination})
        factory.setCreator(type, createDestination);
    for (TypeId type : {types::numericSource, types::booleanSource, types::triggerSource})
        factory.setCreator(type, createSource);
    factory.setCreator(types::performanceParameter, createParameter);
}

} // namespace operators
