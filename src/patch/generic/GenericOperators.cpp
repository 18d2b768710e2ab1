/*
 * Turns a type id into a ready operator in two lookups: the first picks the generic class, the
 * second fetches the descriptor, array function or flag the new object is built around. The two
 * lookups must agree on every id, since the descriptor pointers are dereferenced here without a
 * check.
 */
#include "patch/generic/GenericOperators.h"

#include "patch/generic/ArgumentVOp.h"
#include "patch/generic/ComparisonOp.h"
#include "patch/generic/NullaryOp.h"
#include "patch/generic/UnaryArrayProcessor.h"
#include "patch/generic/UnaryVOp.h"

namespace module
{

std::unique_ptr<Operator> createGenericOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                                const CommonOpObjs& common, std::mt19937& random)
{
    switch (getGenericClass(type))
    {
    case GenericClass::nullary:
        // NullaryOp keeps a reference to the descriptor, not a copy, so the descriptor must
        // outlive the operator.
        return std::make_unique<NullaryOp>(id, serial, type, parent, common, *findNullaryDescriptor(type));
    case GenericClass::unary:
        return std::make_unique<UnaryVOp>(id, serial, type, parent, common, *findUnaryDescriptor(type));
    case GenericClass::binary:
        return makeBinaryVOp(id, serial, type, parent, common, *findBinaryDescriptor(type));
    case GenericClass::ternary:
        return std::make_unique<TernaryVOp>(id, serial, type, parent, common, *findTernaryDescriptor(type));
    case GenericClass::quaternary:
        return std::make_unique<QuaternaryVOp>(id, serial, type, parent, common,
                                               *findQuaternaryDescriptor(type));
    case GenericClass::arrayProcessor:
        return std::make_unique<UnaryArrayProcessor>(id, serial, type, parent, common,
                                                     findArrayFunction(type), random);
    case GenericClass::comparison:
        return std::make_unique<ComparisonOp>(id, serial, type, parent, common, findComparisonFlag(type));
    // With no default label, a compiler can warn when a new GenericClass value has no case here.
    case GenericClass::none:
        break;
    }
    return nullptr;
}

} // namespace module
