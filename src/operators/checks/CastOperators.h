#pragma once

#include "patch/operators/Operator.h"

namespace operators
{

/**
    "to boolean (scalar)" (92), "to integer (scalar)" (204), "to float
    (scalar)" (199) and "to string (scalar)" (93): any value at "x" leaves as
    its truth, its integer, its float or its text (the value functions'
    conversions). An integer to integer and a float to float leave as they
    came. Audio thread but for construction.
*/
class ScalarCast final : public Operator
{
public:
    enum class Target
    {
        boolean,
        integer,
        floating,
        string
    };

    ScalarCast(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, Target target);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const vm::Object* convert(const vm::Object* value);

    const Target target;
    Outlet* outlet = nullptr;
};

/** "is undefined" (250) and "is not undefined" (251): a boolean for any value at "call". */
class IsUndefined final : public Operator
{
public:
    IsUndefined(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, bool negated);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const bool negated;
    Outlet* outlet = nullptr;
};

/** "get data type" (231): the kind's name ("integer", "noteon", ...) of any value at "data". */
class GetDataTypeOperator final : public Operator
{
public:
    GetDataTypeOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

} // namespace operators
