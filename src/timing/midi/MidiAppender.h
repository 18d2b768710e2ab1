#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <climits>

/**
    Adds events to a juce::MidiBuffer exactly as its addEvent() does (the same
    bytes kept, an event placed after those of equal time), but without
    addEvent()'s walk from the start of the buffer when the event is not earlier
    than the last one: a buffer filled in time order costs time linear in its
    events. An earlier event falls back to addEvent().

    The appender borrows the buffer and remembers the time of its last event. It
    learns that time when made; whoever changes the buffer other than through
    the appender (addEvent(), swapWith(), clear()) calls resync() or clear() here
    afterwards. Growing past the reserved size allocates, as addEvent() does.
    Any thread that owns the buffer; not copyable.
*/
class MidiAppender
{
public:
    explicit MidiAppender(juce::MidiBuffer& target) noexcept;

    MidiAppender(const MidiAppender&) = delete;
    MidiAppender& operator=(const MidiAppender&) = delete;

    /** As juce::MidiBuffer::addEvent(): false only for a message of 65,536 bytes or more. */
    bool add(const void* data, int maxBytes, int samplePosition);
    /** As juce::MidiBuffer::addEvents(): the events from startSample on (all with numSamples < 0), moved. */
    void addEvents(const juce::MidiBuffer& source, int startSample, int numSamples, int sampleDeltaToAdd);

    /**
        Takes a block's share of held events: each event of `held` before numSamples goes here,
        every later one to `rest`, moved numSamples earlier, both in the order held.
    */
    void addDue(const juce::MidiBuffer& held, int numSamples, MidiAppender& rest);

    /** Empties the buffer. */
    void clear() noexcept;
    /** Learns the buffer's last event time again, after a change made past the appender. */
    void resync() noexcept;
    /** Exchanges the two buffers' contents, each appender staying with its own buffer. */
    void swapWith(MidiAppender& other) noexcept;

    juce::MidiBuffer& getBuffer() const noexcept { return target; }

private:
    static constexpr int emptyTime = INT_MIN;

    juce::MidiBuffer& target;
    // INT_MIN while empty: every time is at or after it.
    int lastTime = emptyTime;
};
