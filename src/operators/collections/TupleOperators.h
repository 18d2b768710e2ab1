#pragma once

#include "operators/collections/CallOperator.h"
#include "values/attributes/CallbackNotifier.h"

class CnAttrInt;

namespace module
{

/**
    "pack tuple" (256): "numInlets" (0 to 32, default 2) argument inlets named
    by their keys "0", "1", ..., then "call" (key 1000), which sends the tuple
    of the arguments' current values (undefined where none arrived). The
    inlets follow the attribute at once; only the visible inlets' argument
    texts are saved.
*/
class MakeTuple final : public Operator, public CallbackNotifier::Listener
{
public:
    static constexpr int callInlet = 1000;
    static constexpr int maxElements = 32;

    MakeTuple(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

    /** Message thread: n pins with keys 0 to n-1 and "call", then tells the graph. */
    void rebuildInlets();

    /** Message thread: the inlet count changed. */
    void attributeChanged(Attribute& changed) override;

private:
    class ArgWriter;

    CnAttrInt* numInlets = nullptr;
    Outlet* outlet = nullptr;
};

/**
    "unpack tuple" (212): a tuple at "tuple" sends element i on outlet i for
    i below "numOutlets" (0 to 32, default 1), stopping at the first refusal;
    a tuple of another length raises "unexpected tuple length; expected
    <n>-tuple". All 32 outlets exist from the start; only the first n have pins.
*/
class UnpackTuple final : public Operator, public CallbackNotifier::Listener
{
public:
    static constexpr int maxElements = 32;

    UnpackTuple(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

    /** Message thread: n outlet pins with keys 0 to n-1, then tells the graph. */
    void rebuildOutlets();

    /** Message thread: the outlet count changed. */
    void attributeChanged(Attribute& changed) override;

private:
    CnAttrInt* numOutlets = nullptr;
};

} // namespace module

namespace operators
{

/** "pair" (216): "first", "second", "call"; sends the tuple (first, second) on "pair". */
class PairOperator final : public CallOperator
{
public:
    PairOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "unpair" (217): a pair at "pair" sends element 0 on "First", then, if taken, element 1 on "Second". */
class UnpairOperator final : public Operator
{
public:
    UnpairOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* first = nullptr;
    Outlet* second = nullptr;
};

} // namespace operators
