#pragma once

#include "operators/KeyOperator.h"

class KeyStates;

/**
    The "poll key" operator (type 12): any value on "read" sends true or false,
    as its key is held down in the editor or not. Its "key" text chooses the
    key; with an empty or unrecognised text it sends nothing. A key counts as
    down from a press the operator saw while watching it until its release.

    Threads: "key" and the watching of the key on the message thread; receiving
    on the audio thread, which reads the key's identity as one atomic word.
*/
class PollKeyOperator : public KeyOperator
{
public:
    static constexpr operators::TypeId typeId = 12;

    /** The key states must outlive the operator. */
    PollKeyOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                    KeyStates& states);

    /** Audio thread: true or false from the outlet; nothing, and true, without a key. */
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    KeyStates& states;
};
