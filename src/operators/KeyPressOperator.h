#pragma once

#include "patch/Operator.h"
#include "values/CallbackNotifier.h"

#include <atomic>

class AttrString;
class KeyPressEvents;

/**
    The "key press" operator (type 13): sends a signal in the tick after its
    key was pressed in the editor. Its "key" text (a key description such as
    "ctrl + k") chooses the key; an empty or unrecognised text disables it.
    Presses of the key with other modifiers don't count.

    Threads: "key" and the watching of the key on the message thread; the tick
    on the audio thread, which reads the key's identity as one atomic word.
*/
class KeyPressOperator : public Operator, private CallbackNotifier::Listener
{
public:
    static constexpr operators::TypeId typeId = 13;

    /** The events must outlive the operator. */
    KeyPressOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                     KeyPressEvents& events);

    /** Stops watching its key. */
    ~KeyPressOperator() override;

    AttrString& getKeyAttribute() const noexcept { return *key; }

    /** The identity of the key watched; 0 for none. Any thread. */
    int getKeyIdentity() const noexcept { return identity.load(std::memory_order_relaxed); }

    /** The "key" text. */
    juce::String getDisplayText() override;

    /** Audio thread: a signal when the key was pressed since the previous tick. */
    void onTick(dataflow::CallState& state) override;

private:
    void attributeChanged(Attribute& changed) override;

    KeyPressEvents& events;
    AttrString* key = nullptr;
    std::atomic<int> identity{0};
    Outlet* outlet = nullptr;
};
