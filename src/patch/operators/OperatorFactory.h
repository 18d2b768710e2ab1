#pragma once

#include "patch/descriptors/TypeId.h"

#include <memory>

class Operator;

/**
    Makes operators by type number. The patch is its only caller (message
    thread). Null for a type number that has no operator; an exception from an
    operator's constructor passes to the caller with nothing left behind.
*/
class OperatorFactory
{
public:
    virtual ~OperatorFactory() = default;
    virtual std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type,
                                                     Operator* parent) = 0;
};
