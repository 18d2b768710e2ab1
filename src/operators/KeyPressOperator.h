#pragma once

#include "operators/KeyOperator.h"

class KeyPressEvents;

/**
    The "key press" operator (type 13): sends a signal in the tick after its
    key was pressed in the editor. Its "key" text (a key description such as
    "ctrl + k") chooses the key; an empty or unrecognised text disables it.
    Presses of the key with other modifiers don't count.

    Threads: "key" and the watching of the key on the message thread; the tick
    on the audio thread, which reads the key's identity as one atomic word.
*/
class KeyPressOperator : public KeyOperator
{
public:
    static constexpr operators::TypeId typeId = 13;

    /** The events must outlive the operator. */
    KeyPressOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                     KeyPressEvents& events);

    /** Audio thread: a signal when the key was pressed since the previous tick. */
    void onTick(dataflow::CallState& state) override;

private:
    KeyPressEvents& events;
};
