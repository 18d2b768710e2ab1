#pragma once

#include "operators/collections/CallOperator.h"

/*
    The array operators that insert, append, join, cut and select: each builds
    its result as a new array from the stored arguments when "call" receives
    and sends it through its one outlet; the arrays it was given stay as they
    were. Arrays hold one kind: inserting, pushing or joining a value of
    another kind than the first element raises "array is not homogeneous".
*/
namespace operators
{

/** "insert element" (169): "array", "value", "position", "call". */
class ListInsertOperator final : public CallOperator
{
public:
    ListInsertOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "join" (167): "a", "b", "call"; sends a followed by b. */
class JoinOperator final : public CallOperator
{
public:
    JoinOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "join at" (220): "a", "b", "position", "call"; sends b inside a before position. */
class JoinAtOperator final : public CallOperator
{
public:
    JoinAtOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "push element" (252) appends, "unshift element" (254) puts in front: "array", "value", "call". */
class ListPush final : public CallOperator
{
public:
    enum class End
    {
        back,
        front
    };

    ListPush(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, End end);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    const End end;
    Outlet* outlet = nullptr;
};

/**
    "pop element" (253) takes the last element, "shift element" (255) the
    first: a non-empty array at "array" sends the element through "value",
    then, if that was taken, the rest through "array".
*/
class ListPop final : public Operator
{
public:
    enum class End
    {
        back,
        front
    };

    ListPop(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, End end);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const End end;
    Outlet* valueOutlet = nullptr;
    Outlet* restOutlet = nullptr;
};

/** "slice" (218): "array", "begin", "end" (negative counts from the end, -1 is the length), "call". */
class SliceOperator final : public CallOperator
{
public:
    SliceOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "select element" (166): "array", "pattern" (repeating truth values), "call". */
class ListFilterOperator final : public CallOperator
{
public:
    ListFilterOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

} // namespace operators

namespace module
{

/** "take elements" (315) sends the first n elements, "drop elements" (316) all after them:
    "array", "number", "call". */
class TakeDropOp : public operators::CallOperator
{
public:
    enum class Part
    {
        firstN,
        afterN
    };

    TakeDropOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
               Part part);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    const Part part;
    Outlet* outlet = nullptr;
};

class TakeOp final : public TakeDropOp
{
public:
    TakeOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : TakeDropOp(id, serial, type, parent, common, Part::firstN)
    {
    }
};

class DropOp final : public TakeDropOp
{
public:
    DropOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : TakeDropOp(id, serial, type, parent, common, Part::afterN)
    {
    }
};

} // namespace module
