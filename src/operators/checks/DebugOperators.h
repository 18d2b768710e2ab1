#pragma once

#include "patch/operators/Operator.h"

namespace patch
{
class Debugger;
}

namespace operators
{

/**
    "debug data" (214) and "debug MIDI" (215): values pass only while the
    debugger runs; otherwise they are dropped without a word. Without a
    debugger nothing passes.
*/
class DebugModule final : public Operator
{
public:
    DebugModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, int pinType,
                const patch::Debugger* debugger);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const patch::Debugger* const debugger;
    Outlet* outlet = nullptr;
};

/**
    "assert" (183): while the debugger runs, a falsy value is stopped and
    written to the console as "assert failed: " and its text; everything else
    passes on.
*/
class AssertModule final : public Operator
{
public:
    AssertModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                 const patch::Debugger* debugger);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const patch::Debugger* const debugger;
    Outlet* outlet = nullptr;
};

/** "debug 1" (242) and "debug 2" (243): placeholders with pins that take anything and send nothing. */
class DebugPlaceholder final : public Operator
{
public:
    DebugPlaceholder(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int, const vm::Object*, dataflow::CallState&) override { return true; }
};

} // namespace operators
