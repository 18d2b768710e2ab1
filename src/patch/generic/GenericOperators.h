#pragma once

#include "patch/descriptors/TypeId.h"

#include <memory>
#include <random>

class Operator;
struct CommonOpObjs;

namespace module
{

/**
    Makes the generic value operator bound to a type id (a constant, a function
    of one to four operands, a comparison or an array processor) with its
    descriptor; null for a type that is not generic. The operator factory's
    entry for these types. Message thread; a constructor's exception passes on.
*/
std::unique_ptr<Operator> createGenericOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                                const CommonOpObjs& common, std::mt19937& random);

} // namespace module
