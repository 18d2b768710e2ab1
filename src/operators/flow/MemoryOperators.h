#pragma once

#include "patch/operators/Operator.h"

namespace operators
{

/**
    "memory" (152): a value cell that stores and loads share through memory
    cables. After each snapshot is installed it hands the cell to everything
    its memory outlet reaches; stores and loads pass it further along their
    own memory outlets, through memory pass-throughs and macro borders. The
    cell starts undefined at the first activation and keeps its value across
    later snapshots; it is not saved.
*/
class VariableOperator final : public Operator
{
public:
    VariableOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    void afterConnect() override;
    void resetRunState() override;

private:
    Outlet* outlet = nullptr;
};

/**
    The common part of "memory store" and "memory load": the memory they were
    handed with the last snapshot (none before), which they pass on through
    their memory outlet 0.
*/
class MemoryUser : public Operator
{
public:
    void attachMemory(vm::PinnedObject* memory) override;
    void outletsConnected() override { memory = nullptr; }

protected:
    MemoryUser(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    vm::PinnedObject* getMemory() const noexcept { return memory; }

private:
    Outlet* memoryOutlet = nullptr;
    vm::PinnedObject* memory = nullptr;
};

/** "memory store" (155): a value at "value" becomes the memory's value. */
class WriteVariableOperator final : public MemoryUser
{
public:
    WriteVariableOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
};

/** "memory load" (156): any value at "read" sends the memory's value through "value". */
class ReadVariableOperator final : public MemoryUser
{
public:
    ReadVariableOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* valueOutlet = nullptr;
};

} // namespace operators
