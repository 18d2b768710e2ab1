#pragma once

#include "foundation/queues/FifoIndex.h"
#include "timing/midi/HeldNotes.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AbstractAction;

namespace midi
{
class Pool;

/**
    Records timed MIDI messages into a new element of the MIDI pool.

    The owner calls start, setTempo, setTimeSignature, sendMessage and stop
    on its processing thread with times in ticks (960 per quarter note) from
    the start of the take. Each call only copies a small record into an
    8192-byte lock-free ring: no allocation, no lock; a full ring drops the
    record. The job, on the processor core's "jobs" thread, collects the
    messages per track, ends notes still held at the stop, and adds a type-1
    file at 960 ticks per quarter note to the pool as one undo step named
    after the owner ("Bass 1", "Bass 2"…), on the message thread (a take still
    on its way there when the recorder is destroyed is dropped). A take
    without messages adds nothing. The recorder is destroyed on the message
    thread.

    The messages of one recorder come from one thread at a time (sendMessage
    assembles its record in one scratch area).
*/
class WriteToMidiPool
{
public:
    /** The owner's names for what it records. Called on the "jobs" thread. */
    class TrackConfig
    {
    public:
        virtual ~TrackConfig() = default;
        /** The base of the new element's name. */
        virtual juce::String getName() = 0;
        /** One entry per track; empty means unnamed. Only the first 256 can receive messages. */
        virtual std::vector<juce::String> getTrackNames() = 0;
    };

    /** Performs an action and records it as one undo step (the core's action handler). */
    using PerformAction = std::function<bool(std::shared_ptr<AbstractAction> action, bool allowMeld)>;
    /** The time stamped on a finished take. */
    using Clock = std::function<juce::Time()>;

    static constexpr int ringBytes = 8192;
    static constexpr int maxMessageBytes = 1013;

    /** Nothing is owned but the ring and the job; everything must outlive the recorder. */
    WriteToMidiPool(Pool& pool, TrackConfig& trackConfig, juce::TimeSliceThread& jobsThread,
                    PerformAction performAction, Clock clock = {});
    ~WriteToMidiPool();

    /** Registers the job with the thread, to run at once. */
    void addJob();
    void removeJob();

    /**
        For an owner that goes away: removes the job, then handles every record
        still queued on the calling thread (the message thread), so that a take
        they stop is added to the pool now instead of being dropped with the
        recorder.
    */
    void finishHere();

    void start(std::int32_t time) noexcept;
    void stop(std::int32_t time) noexcept;
    /** Stored as 60000000 / bpm microseconds per quarter note, truncated. */
    void setTempo(std::int32_t time, double bpm) noexcept;
    void setTimeSignature(std::int32_t time, std::int32_t numerator, std::int32_t denominator) noexcept;
    /** A complete message of 1 to 1013 bytes; a longer or empty one is dropped. */
    void sendMessage(std::int32_t time, std::uint8_t track, const std::uint8_t* bytes, int length) noexcept;

private:
    class Job;

    void writeRecord(const std::uint8_t* record, int size) noexcept;
    /** Message thread: names the take after the base and adds it as one undo step. */
    void addToPool(const juce::String& base, juce::Time time, std::shared_ptr<const juce::MidiFile> file);

    Pool& pool;
    TrackConfig& trackConfig;
    juce::TimeSliceThread& thread;
    PerformAction performAction;
    Clock clock;
    FifoIndex index{ringBytes};
    std::array<std::uint8_t, ringBytes> ring{};
    std::unique_ptr<Job> job;
    std::array<std::uint8_t, 10 + maxMessageBytes> scratch{};
    // Expires with the recorder, so a take handed to the message thread after
    // its recorder has gone is dropped there. Owns nothing.
    std::shared_ptr<WriteToMidiPool> alive;

    JUCE_DECLARE_NON_COPYABLE(WriteToMidiPool)
};
} // namespace midi
