#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/queues/SpinFlag.h"
#include "operators/MidiSinkDirectory.h"
#include "patch/operators/Operator.h"
#include "values/attributes/CallbackNotifier.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class MidiDeviceAccess;
class MidiOutputDeviceAttribute;
class MidiSink;
class MidiSinkRegistry;

/**
    The "MIDI output" operator (type 7): every MIDI value that reaches its one
    inlet is written, at the tick's sample position, into the outgoing block of
    the sink chosen by name (the core's "Host" output, a mixer track, or a
    system output it opens). The sink clamps out-of-range fields and counts the
    notes it holds; this operator adds no channel, no filter and no thinning.

    While unbound, or for a value that is not MIDI, nothing is written and the
    value travels on. Binding works like the MIDI input operator's: by name on
    the message thread, retrying every 250 ms while the device is absent.
    The status text is the bound sink's name and the operator broadcasts every
    change of it.

    Held notes: changing the device or destroying the operator releases the old
    sink; only the last user's release makes the sink end the notes it holds.
*/
class MidiOutputOperator : public Operator,
                           private CallbackNotifier::Listener,
                           private juce::Timer,
                           private Broadcaster::Listener,
                           public Broadcaster
{
public:
    static constexpr operators::TypeId typeId = 7;
    static constexpr int retryMilliseconds = 250;

    /** The registry and the device access must outlive the operator. */
    MidiOutputOperator(int id, int serial, operators::TypeId type, Operator* parent,
                       const CommonOpObjs& common, MidiSinkRegistry& registry, MidiDeviceAccess& devices);
    /** Unbinds and releases the sink (disconnect()). Message thread. */
    ~MidiOutputOperator() override;

    /** The "device" attribute: a sink name or "None". */
    MidiOutputDeviceAttribute& getDeviceAttribute() const noexcept { return *device; }

    /**
        Binds the sink of that name: a registered one, else a system output of exactly
        that name (opened and registered), else nothing new; while nothing is bound the
        retry timer runs. Empty or "None" unbinds. Message thread.
    */
    void openDevice(const juce::String& name);

    /** The bound sink; empty while unbound. Message thread. */
    std::shared_ptr<MidiSink> getSink() const;
    bool isWaitingForDevice() const noexcept { return isTimerRunning(); }

    /** The retry timer's work, also callable by tests. Message thread. */
    void retryOpenDevice();

    /** The bound sink's name, else "None". */
    juce::String getDisplayText() override;

    /** Audio thread: writes a MIDI value into the bound sink; always true. */
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    void attributeChanged(Attribute& changed) override;
    void timerCallback() override;
    void broadcasterChanged(Broadcaster& source) override;
    void setSink(std::shared_ptr<MidiSink> newSink);
    void disconnect();
    void updateStatus();

    // What a receive reads comes first.
    // Whether a sink is bound: written under the flag, read before it so that an unbound
    // operator (a thousand may pass the same notes to "None") takes no flag at all.
    std::atomic<bool> bound{false};
    mutable SpinFlag sinkLock;
    std::shared_ptr<MidiSink> sink;
    MidiSinkRegistry& registry;
    MidiDeviceAccess& devices;
    MidiSinkDirectory directory;
    MidiOutputDeviceAttribute* device = nullptr;
    juce::String statusText;
};
