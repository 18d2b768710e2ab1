#pragma once

#include "foundation/notification/SignalReceiver.h"
#include "foundation/queues/AtomicFlag.h"
#include "operators/UiOperator.h"

class AttrBool;

/**
    The base of the panel operators that hold a value the user edits on the
    panel: rotary, slider, numeric value, dropdown, toggle button, checkbox,
    grid, XY pad, data and the tables.

    A panel edit (an undoable action wrapped by makeSignallingAction) or a
    mapping sink changes the value attribute and calls receiveSignal(), which
    raises a pending-change flag; the next tick takes the flag and sends the
    attribute's value as it is then, so several edits between two ticks send
    once, the newest. A reset (the start of a run) sends the value once when
    "setupEvent" is on and drops a pending change; with "setupEvent" off a
    pending change survives the reset and goes out on the next tick.

    Values leave only through sendValue() on the audio thread. The flag is
    raised on any thread and taken on the audio thread.
*/
class UiValueOperator : public UiOperator, public signals::SignalReceiver
{
public:
    /** Why sendValue() is called. */
    enum class SendReason
    {
        setup = 0,  ///< from the reset, when "setupEvent" is on
        change = 1, ///< from the tick after a signalled change
        read = 2    ///< a value arrived on "read"
    };

    UiValueOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                    bool setupEventByDefault);

    /** Audio thread: refreshes, then sends on a pending change when sendsOnChange() agrees. */
    void onTick(dataflow::CallState& state) override;

    /** Audio thread: with "setupEvent" on, refreshes, drops a pending change and sends. */
    void onReset(dataflow::CallState& state) override;

    /** Refreshes what is derived from the value before a send; nothing by default. Audio thread. */
    virtual void updateValue() {}

    /** Builds the current value and sends it; the outlet's keep-going answer. Sends nothing by default. */
    virtual bool sendValue(SendReason reason, dataflow::CallState& state);

    /** Whether a signalled change is sent on the next tick. */
    virtual bool sendsOnChange() { return true; }

    /** Any thread: a change to send on the next tick. */
    void receiveSignal() override { pendingChange.set(); }

    /** Any thread, the editor's "Send Value": the next tick sends the value as a change. */
    void requestSend() noexcept { pendingChange.set(); }

    AttrBool& getSetupEvent() const noexcept { return *setupEvent; }

private:
    AtomicFlag pendingChange;
    AttrBool* setupEvent = nullptr;
};
