/*
 * Builds operators through a table of function pointers indexed by type number. The constructor
 * enters the generic kinds, setCreator() adds or replaces entries, and createOperator() looks the
 * number up and calls what it finds. Each access to the table is preceded by isAssigned(), so a
 * number out of range never becomes an index.
 */
#include "patch/operators/OperatorFactoryImpl.h"

#include "patch/generic/GenericOpDescriptors.h"
#include "patch/generic/GenericOperators.h"

#include <algorithm>

namespace
{

std::unique_ptr<Operator> createGeneric(int id, int serial, operators::TypeId type, Operator* parent,
                                        const CommonOpObjs& common, const OperatorServices& services)
{
    return module::createGenericOperator(id, serial, type, parent, common, *services.realTime.random);
}

} // namespace

OperatorFactoryImpl::OperatorFactoryImpl(const OperatorServices& servicesToUse) : services(servicesToUse)
{
    // createGeneric() dereferences the random generator, so without one no generic kind is entered
    // and createOperator() returns null for them.
    if (services.realTime.random == nullptr)
        return;

    // The generic value operators: probing the binding tells which numbers it knows.
    for (operators::TypeId type = 1; type <= maxType; ++type)
        if (isAssigned(type) && module::getGenericClass(type) != module::GenericClass::none)
            creators[(size_t)type] = createGeneric;
}

bool OperatorFactoryImpl::isAssigned(operators::TypeId type) noexcept
{
    static constexpr operators::TypeId unassigned[] = {46, 104, 134, 219, 261, 262, 295};

    return type >= 1 && type <= maxType &&
           std::find(std::begin(unassigned), std::end(unassigned), type) == std::end(unassigned);
}

bool OperatorFactoryImpl::setCreator(operators::TypeId type, Creator creator) noexcept
{
    if (!isAssigned(type))
        return false;

    // Replaces an earlier creator; a null one empties the entry, and hasCreator() is false again.
    creators[(size_t)type] = creator;
    return true;
}

bool OperatorFactoryImpl::hasCreator(operators::TypeId type) const noexcept
{
    return isAssigned(type) && creators[(size_t)type] != nullptr;
}

std::unique_ptr<Operator> OperatorFactoryImpl::createOperator(int id, int serial, operators::TypeId type,
                                                              Operator* parent)
{
    if (!hasCreator(type))
        return nullptr;

    // Lives only until the creator returns: an operator must copy what it needs, not keep a
    // reference.
    CommonOpObjs common;
    common.pool = services.realTime.pool;
    common.factory = services.realTime.values;
    common.console = services.realTime.console;
    common.argumentsPending = services.realTime.argumentsPending;

    return creators[(size_t)type](id, serial, type, parent, common, services);
}
