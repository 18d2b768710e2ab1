#pragma once

#include "patch/Operator.h"
#include "values/CallbackNotifier.h"

#include <atomic>

class AttrString;
class KeyStates;

/**
    The "poll key" operator (type 12): any value on "read" sends true or false,
    as its key is held down in the editor or not. Its "key" text chooses the
    key; with an empty or unrecognised text it sends nothing. A key counts as
    down from a press the operator saw while watching it until its release.

    Threads: "key" and the watching of the key on the message thread; receiving
    on the audio thread, which reads the key's identity as one atomic word.
*/
class PollKeyOperator : public Operator, private CallbackNotifier::Listener
{
public:
    static constexpr operators::TypeId typeId = 12;

    /** The key states must outlive the operator. */
    PollKeyOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                    KeyStates& states);

    /** Stops watching its key. */
    ~PollKeyOperator() override;

    AttrString& getKeyAttribute() const noexcept { return *key; }

    /** The identity of the key watched; 0 for none. Any thread. */
    int getKeyIdentity() const noexcept { return identity.load(std::memory_order_relaxed); }

    /** The "key" text. */
    juce::String getDisplayText() override;

    /** Audio thread: true or false from the outlet; nothing, and true, without a key. */
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    void attributeChanged(Attribute& changed) override;

    KeyStates& states;
    AttrString* key = nullptr;
    std::atomic<int> identity{0};
    Outlet* outlet = nullptr;
};
