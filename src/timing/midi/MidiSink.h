#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/midi/HeldNotes.h"
#include "timing/midi/MidiAppender.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/**
    Where MIDI leaves the patch: the "Host" output, a hardware port or a mixer
    track. Operators and nodes send on the audio thread; every value is
    clamped (channel 1 to 16, data 0 to 127, 14-bit values 0 to 16383), never
    refused. The sink registry flushes every sink once per render, handing the
    collected events to send().

    Users count themselves with retain() and release() on the message thread;
    the last release ends every held note (at the next flush, on the audio
    thread, so that the outgoing buffer has one thread only) and calls
    onReleased().
*/
class MidiSink : public Broadcaster
{
public:
    MidiSink();
    ~MidiSink() override;

    /** The registered name. */
    virtual juce::String getName() const = 0;
    /** Called by the last release(), on the message thread. */
    virtual void onReleased() {}
    /** Delivers the events collected since the last flush; audio thread, under the registry's spin flag. */
    virtual void send(const juce::MidiBuffer& events, double sampleRate, int delaySamples) = 0;
    /**
        flush()'s delivery: send(), then the collected events are cleared. A sink that keeps
        the events may take them whole instead (swapWith()), leaving the collection empty.
    */
    virtual void sendAndClear(MidiAppender& collected, double sampleRate, int delaySamples);

    void sendNoteOn(int note, int velocity, int channel, int position) noexcept;
    void sendNoteOff(int note, int velocity, int channel, int position) noexcept;
    void sendProgramChange(int program, int channel, int position) noexcept;
    void sendChannelPressure(int pressure, int channel, int position) noexcept;
    void sendAftertouch(int note, int value, int channel, int position) noexcept;
    void sendController(int controller, int value, int channel, int position) noexcept;
    void sendPitchBend(int value, int channel, int position) noexcept;
    void sendClock(int position) noexcept;
    void sendStart(int position) noexcept;
    void sendStop(int position) noexcept;
    void sendContinue(int position) noexcept;
    void sendSongPosition(int songPosition, int position) noexcept;
    /** Three-byte note messages are clamped and counted; anything else is added unchanged. */
    void sendRaw(int size, const std::uint8_t* bytes, int position) noexcept;

    /** Clears the held notes, then controller 123 (value 0) on channels 1 to 16. Audio thread. */
    void sendAllNotesOff(int position) noexcept;
    /** A note-off (velocity 0) per held count. Audio thread. */
    void allNotesOff(int position) noexcept;
    /** send() with the outgoing buffer, then clears it. Audio thread, called by the registry only. */
    void flush(double sampleRate, int delaySamples);

    /** Message thread. */
    void retain() noexcept { ++useCount; }
    /** Message thread. The last release queues note-offs for the held notes and calls onReleased(). */
    void release();
    int getUseCount() const noexcept { return useCount; }

    /** The notes this sink has started; audio thread. */
    HeldNotes& getHeldNotes() noexcept { return heldNotes; }

protected:
    /** A collection reserved for `reservedBytes` of events (each takes 6 bytes besides its own), so that
        renders up to that never allocate; a render that brings more grows it, and it keeps that size. */
    explicit MidiSink(int reservedBytes);

private:
    void add(const std::uint8_t* bytes, int size, int position) noexcept;

    juce::MidiBuffer outgoing;
    // Events arrive tick by tick, so nearly always at or after the last one: appended without a search.
    MidiAppender outgoingAppender{outgoing};
    std::int32_t useCount = 0;
    HeldNotes heldNotes;
    std::atomic<bool> releaseNotesPending{false};
};
