#pragma once

#include "operators/collections/CallOperator.h"
#include "patch/pins/Arguments.h"

namespace vm
{
class ArrayObj;
class MapObj;
} // namespace vm

namespace operators
{

/**
    "build array" (208): "length" starts a new working array of that many
    undefined elements, "write" writes into it (a changes value: (i, x),
    (i, [x, ...]) or [(i, x), ...]; any other array from index 0; any other
    value at index 0), "read" sends a copy. Writes outside the array raise
    "error at 'write': index out of range". The working array is held pinned
    on the operator; it is not saved.
*/
class BuildArray final : public Operator, private dataflow::Arguments::ArgCallback
{
public:
    BuildArray(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);
    ~BuildArray() override;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void releaseRunState() override;

private:
    void argumentChanged(int inlet, const vm::Object* value) override;
    bool write(const vm::Object* value);
    bool read(dataflow::CallState& state);
    bool writeOutOfRange();

    std::unique_ptr<vm::TypeMatcher> changesForm;
    vm::ArrayObj* working = nullptr;
    Outlet* outlet = nullptr;
};

/**
    "build map" (317): "write" sets a key (a (key, value) pair or an array of
    them, in order), "clear" and the start of a run begin an empty map, "read"
    sends a copy of the entries in order. A key of a kind that cannot key a
    map raises "invalid index"; the pairs before it stay written.
*/
class BuildMap final : public Operator
{
public:
    BuildMap(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override;
    void releaseRunState() override;

private:
    void startEmpty();
    bool writePair(const vm::Object* pair);

    vm::MapObj* working = nullptr;
    Outlet* outlet = nullptr;
};

/** "fill array" (162): "value", "length", "call"; sends an array holding the value `length` times. */
class ListRepeat final : public CallOperator
{
public:
    ListRepeat(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/**
    "arithmetic sequence" (296) and "geometric sequence" (297): "begin",
    "difference" or "ratio", "length", "call"; sends begin, then each element
    the previous one plus the difference or times the ratio. Floats when begin
    or the step is a float, else 64-bit integers that wrap.
*/
class SequenceOperator final : public CallOperator
{
public:
    enum class Progression
    {
        arithmetic,
        geometric
    };

    SequenceOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                     Progression progression);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    const Progression progression;
    Outlet* outlet = nullptr;
};

/**
    "remap" (55): "from lower", "from upper", "to lower", "to upper", "x",
    "call"; maps x from the one range onto the other without clamping, an
    integer when both "to" bounds are integers. Arrays pair element by element.
*/
class MapOperator final : public CallOperator
{
public:
    MapOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

protected:
    bool call(const vm::Object* const* values, dataflow::CallState& state) override;

private:
    const vm::Object* remap(const vm::Object* const* operands);

    Outlet* outlet = nullptr;
};

} // namespace operators
