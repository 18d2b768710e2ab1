#pragma once

#include "patch/operators/Operator.h"

namespace patch
{
class Debugger;
}

/**
    The "print" (type 10) and "debug print" (type 303) operators: each value on
    the one inlet is turned into text and written to the console as one line
    tagged with the operator's serial. "debug print" writes only while the
    debugger is switched on. A full console loses the line.

    Audio thread: the text is built on the real-time pool and the console is a
    lock-free ring, so printing neither allocates from the heap nor locks.
*/
class PrintOperator : public Operator
{
public:
    static constexpr operators::TypeId printType = 10;
    static constexpr operators::TypeId debugPrintType = 303;

    enum class Mode
    {
        always,
        onlyWhileDebugging
    };

    /** The debugger may be null (then "debug print" never prints); when given it must outlive the operator.
     */
    PrintOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                  Mode mode, const patch::Debugger* debugger);

    /** Audio thread. Always true: printing never stops a value. */
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const Mode mode;
    const patch::Debugger* debugger;
};
