/*
 * Lets the operator's accept() pick the create operation, then hands over what hold() kept.
 */
#include "patch/operators/SubComponentFactory.h"

#include "patch/operators/Operator.h"

std::unique_ptr<SubComponentController> SubComponentFactory::createFor(Operator& op)
{
    made.reset();
    if (op.accept(*this) == 0)
        made.reset();
    return std::move(made);
}
