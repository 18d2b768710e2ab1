#pragma once

#include "patch/operators/Operator.h"

namespace module
{

/**
    Compares its stored operands "a" and "b" whole (arrays element by element,
    an integer equal to a float of the same value) when "call" receives, and
    sends whether the outcome matches its flag: equality (1) or inequality (0).
*/
class ComparisonOp : public Operator
{
public:
    ComparisonOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                 int equalityFlag);

    int getEqualityFlag() const noexcept { return equality ? 1 : 0; }

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const bool equality;
    Outlet* outlet = nullptr;
};

} // namespace module
