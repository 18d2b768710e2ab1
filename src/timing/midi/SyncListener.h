#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/midi/MidiBeatClock.h"
#include "timing/midi/MidiDeviceAccess.h"
#include "timing/midi/SyncSources.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace midi
{

/**
    The transport commands that an external clock drives: the standalone
    player implements it by queueing each command for the audio thread.
    Called on the MIDI input thread; must not block.
*/
class SyncPlayer
{
public:
    virtual ~SyncPlayer() = default;
    virtual void setTempo(double bpm) = 0;
    virtual void setPosition(double quarters) = 0;
    virtual void setPlaying(bool playing) = 0;
};

/**
    Keeps the MIDI inputs chosen in SyncSources open and, while enabled, feeds
    their beat clock into a MidiBeatClock whose reports become player commands.

    The open ports follow the sources on every broadcast and every 5 seconds
    (ports that are missing now are tried again then). Construction, refresh,
    setEnabled and destruction run on the message thread; messages arrive on
    the MIDI input thread, which alone touches the clock: a change of the
    enabled flag is carried over by atomics and the clock is reset there, before
    the next message is handled.
*/
class SyncListener : public Broadcaster::Listener, public juce::MidiInputCallback, private juce::Timer
{
public:
    /** The sources must outlive the listener; a null player makes the clock report to nobody. */
    SyncListener(SyncSources& sources, SyncPlayer* player,
                 MidiDeviceAccess& devices = MidiDeviceAccess::getSystem());
    ~SyncListener() override;

    SyncListener(const SyncListener&) = delete;
    SyncListener& operator=(const SyncListener&) = delete;

    /** Disabling also resets the clock, so that a later enabling starts measuring afresh. */
    void setEnabled(bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled.load(std::memory_order_relaxed); }

    /** Closes the inputs that are no longer chosen or present and opens the chosen ones that are. */
    void refresh();

    bool isDeviceOpen(const juce::String& name) const;

    void broadcasterChanged(Broadcaster& source) override;
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;

private:
    class MidiBeatClockListener;

    struct OpenInput
    {
        juce::String name;
        std::unique_ptr<MidiInputDevice> device;
    };

    void timerCallback() override;

    SyncSources& sources;
    MidiDeviceAccess& devices;
    std::unique_ptr<MidiBeatClockListener> clockListener;
    std::unique_ptr<MidiBeatClock> clock;
    std::vector<OpenInput> inputs;
    std::atomic<bool> enabled{false};
    std::atomic<bool> resetPending{false};
};

} // namespace midi
