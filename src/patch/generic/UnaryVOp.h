#pragma once

#include "patch/generic/GenericOpDescriptors.h"
#include "patch/operators/Operator.h"

namespace module
{

/** A function of one operand, computed and sent as soon as the operand arrives. */
class UnaryVOp : public Operator
{
public:
    UnaryVOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
             const UnaryDescriptor& descriptor);

    const UnaryDescriptor& getDescriptor() const noexcept { return descriptor; }

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const UnaryDescriptor& descriptor;
    Outlet* outlet = nullptr;
};

} // namespace module
