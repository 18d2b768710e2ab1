#pragma once

#include "foundation/queues/FifoIndex.h"
#include "timing/midi/HeldNotes.h"
#include "timing/midi/MidiDeviceAccess.h"
#include "timing/midi/MidiIndicators.h"
#include "timing/midi/WakeSignal.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/**
    Sends the MIDI of one hardware output port from a thread of its own, named
    after the port. The audio thread queues timestamped records in a lock-free
    ring of 32768 bytes (4-byte size, 8-byte due time in milliseconds, up to
    1007 MIDI bytes); the thread sends each message when it is due, keeps the
    port to itself for size / 4 milliseconds after each, and remembers the notes
    it sounded so that they can be silenced when the port closes.
*/
class MidiOutputThread : public juce::Thread
{
public:
    static constexpr int ringSize = 32768;
    static constexpr int headerSize = 12;
    static constexpr int maxMessageBytes = 1007;

    MidiOutputThread(const juce::String& deviceName, MidiIndicators* indicators, MidiDeviceAccess& devices);
    ~MidiOutputThread() override;

    /** Message thread: opens the port of exactly that name (if it is there) and starts the thread. */
    void open();

    /**
        Audio thread, one caller at a time (the sink registry's spin flag): queues the
        events, due delay + position samples after now. Too long messages and messages
        that find the ring full are dropped. Never blocks, never allocates.
    */
    void queue(const juce::MidiBuffer& events, double sampleRate, int delaySamples) noexcept;

    /** Stops the thread (queued records are dropped), sends a note-off for every note it sounded, closes the
     * port. */
    void stopAndSilence();

    bool hasDevice() const noexcept { return device != nullptr; }

    void run() override;

private:
    void readRecord(int& size, double& due) noexcept;

    juce::String deviceName;
    MidiIndicators* indicators;
    MidiDeviceAccess& devices;
    std::unique_ptr<MidiOutputDevice> device;
    std::atomic<bool> waitingForFirstRecord{true};
    HeldNotes heldNotes;
    FifoIndex index{ringSize};
    WakeSignal wakeUp;
    char ring[ringSize] = {};
    std::uint8_t staging[headerSize + 1012] = {};
    std::uint8_t readBuffer[1024] = {};
    double nextFreeTime = 0.0;
};
