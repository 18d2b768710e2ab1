#pragma once

#include "patch/operators/Operator.h"

/**
    The "error" operator (type 260): each value on the one inlet is turned into
    text and raised as the operator's error (level 0), which marks it and every
    enclosing macro and writes the text to the console. It refuses every value,
    so a data value goes no further along the outlet that sent it; MIDI values
    reach every cable regardless. Audio thread; the text is built on the
    real-time pool.
*/
class ErrorOperator : public Operator
{
public:
    static constexpr operators::TypeId typeId = 260;

    ErrorOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

    /** Audio thread. Always false. */
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
};
