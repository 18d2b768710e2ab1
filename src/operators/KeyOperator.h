#pragma once

#include "patch/operators/Operator.h"
#include "values/attributes/CallbackNotifier.h"

#include <atomic>

class AttrString;
class KeyWatchList;

/**
    The base of the operators that react to a computer-keyboard key
    (KeyPressOperator, PollKeyOperator): a "key" text (a key description such
    as "ctrl + k") chooses the key, an empty or unrecognised text disables
    the operator, and the key's identity is registered with the watch list
    for as long as the operator watches it. One data outlet.

    Threads: "key" and the watching of the key on the message thread; the
    audio thread reads the key's identity as one atomic word.
*/
class KeyOperator : public Operator, private CallbackNotifier::Listener
{
public:
    /** Stops watching its key. */
    ~KeyOperator() override;

    AttrString& getKeyAttribute() const noexcept { return *key; }

    /** The identity of the key watched; 0 for none. Any thread. */
    int getKeyIdentity() const noexcept { return identity.load(std::memory_order_relaxed); }

    /** The "key" text. */
    juce::String getDisplayText() override;

protected:
    /** The watch list must outlive the operator. */
    KeyOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                KeyWatchList& watchList);

    /** The operator's only outlet. */
    Outlet& getKeyOutlet() const noexcept { return *outlet; }

private:
    void attributeChanged(Attribute& changed) override;

    KeyWatchList& watchList;
    AttrString* key = nullptr;
    std::atomic<int> identity{0};
    Outlet* outlet = nullptr;
};
