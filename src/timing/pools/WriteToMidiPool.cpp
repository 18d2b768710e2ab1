/*
 * Records live MIDI into the pool through a byte ring. The writing calls pack each event into a
 * record of a type byte, little-endian numbers and any message bytes, and commit it whole. The job
 * on the time-slice thread unpacks the records, collects one sequence per configured track between
 * start and stop, and turns a take that received messages into a MIDI file. That file goes to
 * addToPool, normally on the message thread, which names it and adds it through an undoable
 * action. Writer and reader must agree on the layout of every record, as nothing in the ring marks
 * where one ends.
 */
#include "timing/pools/WriteToMidiPool.h"

#include "foundation/undo/NotifyAction.h"
#include "foundation/text/TimeAndSizeText.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolActions.h"
#include "timing/time/TimeSignature.h"

#include <cstring>

namespace midi
{
namespace
{
enum RecordType : std::uint8_t
{
    startRecord = 1,
    stopRecord = 2,
    tempoRecord = 3,
    signatureRecord = 4,
    messageRecord = 5
};

// Writes the lowest byte first, as read32 expects: 960 becomes C0 03 00 00. Going through unsigned
// keeps the shifts well defined for negative values.
void put32(std::uint8_t* at, std::int32_t value) noexcept
{
    const auto u = static_cast<std::uint32_t>(value);
    at[0] = static_cast<std::uint8_t>(u);
    at[1] = static_cast<std::uint8_t>(u >> 8);
    at[2] = static_cast<std::uint8_t>(u >> 16);
    at[3] = static_cast<std::uint8_t>(u >> 24);
}
} // namespace

// The reading side of the ring. Its take state has no lock, so only one thread may run it at a
// time; finishHere therefore unregisters it before draining.
class WriteToMidiPool::Job : public juce::TimeSliceClient
{
public:
    explicit Job(WriteToMidiPool& o) : owner(o) {}

    /** Handles what is queued on the calling thread, adding a finished take to the pool directly. */
    void drainHere()
    {
        addDirectly = true;
        useTimeSlice();
        addDirectly = false;
    }

    int useTimeSlice() override
    {
        auto handled = false;

        // Emptiness is tested only between records. The reads inside a record rely on writeRecord
        // having committed all of its bytes together.
        while (!owner.index.isEmpty())
        {
            handled = true;
            handleRecord(readByte());
        }

        // Milliseconds until the next call: soon again while data is arriving, less often when
        // idle.
        return handled ? 2 : 50;
    }

private:
    struct Track
    {
        juce::MidiMessageSequence events;
        HeldNotes held;
    };

    std::uint8_t readByte() noexcept
    {
        // The byte is copied before the read position moves on, since the writer may reuse a slot
        // once it has been passed.
        const auto byte = owner.ring[static_cast<size_t>(owner.index.slotOf(owner.index.getReadPosition()))];
        owner.index.advanceRead(1);
        return byte;
    }

    std::int32_t read32() noexcept
    {
        std::uint32_t value = 0;

        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<std::uint32_t>(readByte()) << shift;

        return static_cast<std::int32_t>(value);
    }

    void handleRecord(std::uint8_t type)
    {
        switch (type)
        {
        case startRecord:
            // The start time is not used, but its four bytes must be consumed or the next record
            // would be read from the wrong place.
            read32();
            beginTake();
            break;

        case stopRecord:
            finishTake(read32());
            break;

        case tempoRecord:
        {
            // Read into locals one by one because the order in which function arguments are
            // evaluated is not fixed, while the order of bytes in the ring is.
            const auto time = read32();
            const auto microseconds = read32();

            // Tempo and time signature go to the first track. Outside a take there are no tracks,
            // so the record is consumed and dropped.
            if (!tracks.empty())
                tracks.front().events.addEvent(juce::MidiMessage::tempoMetaEvent(microseconds), time);
            break;
        }

        case signatureRecord:
        {
            const auto time = read32();
            const auto numerator = read32();
            const auto denominator = read32();

            if (!tracks.empty())
                tracks.front().events.addEvent(
                    juce::MidiMessage::timeSignatureMetaEvent(numerator, denominator), time);
            break;
        }

        case messageRecord:
            handleMessage();
            break;

        default:
            break;
        }
    }

    void beginTake()
    {
        // A second start during a take is ignored and the running take continues.
        if (recording)
            return;

        recording = true;
        gotMessages = false;
        tracks.clear();

        for (auto& name : owner.trackConfig.getTrackNames())
        {
            tracks.emplace_back();

            // Meta type 3 is the track name, the event PoolElement::getTrackName looks for.
            if (name.isNotEmpty())
                tracks.back().events.addEvent(juce::MidiMessage::textMetaEvent(3, name), 0);
        }
    }

    void handleMessage()
    {
        const auto track = readByte();
        const auto time = read32();
        const auto length = juce::jmax(0, read32());

        // Every byte is consumed even when the message does not fit, to stay aligned with the next
        // record. Of 1500 bytes, all are read and the first 1024 kept.
        for (int i = 0; i < length; ++i)
        {
            const auto byte = readByte();

            if (i < static_cast<int>(scratch.size()))
                scratch[static_cast<size_t>(i)] = byte;
        }

        if (!recording)
            return;

        // Set before the track check, so a message for a track outside the configuration still
        // makes the take count as one with content.
        gotMessages = true;
        const auto stored = juce::jmin(length, static_cast<int>(scratch.size()));

        if (track >= tracks.size() || stored == 0)
            return;

        const juce::MidiMessage message(scratch.data(), stored, time);
        auto& target = tracks[track];
        target.events.addEvent(message);

        // Tracks which notes are sounding, so that addTake can end those still held at the stop.
        if (message.isNoteOn())
            target.held.noteOn(message.getNoteNumber(), message.getChannel());
        else if (message.isNoteOff())
            target.held.noteOff(message.getNoteNumber(), message.getChannel());
    }

    void finishTake(std::int32_t stopTime)
    {
        // A stop without a start, or a take holding only tempo and signature events, adds nothing
        // to the pool.
        if (recording && gotMessages)
            addTake(stopTime);

        recording = false;
        tracks.clear();
    }

    void addTake(std::int32_t stopTime)
    {
        const auto modificationTime = owner.clock();
        auto file = std::make_shared<juce::MidiFile>();

        for (auto& track : tracks)
        {
            // Notes still held get a note-off at the stop time. This must come before
            // updateMatchedPairs, which links each note-on to its note-off.
            track.held.releaseAll(
                [&](int note, int channel) {
                    track.events.addEvent(
                        juce::MidiMessage::noteOff(channel, note, static_cast<juce::uint8>(0)), stopTime);
                });

            track.events.updateMatchedPairs();
            file->addTrack(track.events);
        }

        // Event times are stored unscaled, so the times passed to the recorder must be ticks of
        // this resolution.
        file->setTicksPerQuarterNote(metre::ticksPerQuarter);

        const auto base = owner.trackConfig.getName();
        std::shared_ptr<const juce::MidiFile> take = std::move(file);
        auto* recorder = &owner;

        if (addDirectly)
        {
            recorder->addToPool(base, modificationTime, take);
            return;
        }

        // Handed to the message thread rather than taken under the message-manager
        // lock: this job holds the jobs thread's callback lock, and a recorder being
        // removed from the message thread waits for that lock, so waiting here for
        // the message thread could deadlock.
        juce::MessageManager::callAsync(
            [alive = std::weak_ptr<WriteToMidiPool>(owner.alive), recorder, base, modificationTime, take]
            {
                // The raw recorder pointer may be used only after this check, as the recorder can
                // be destroyed while the call waits in the message queue.
                if (alive.expired())
                    return;

                recorder->addToPool(base, modificationTime, take);
            });
    }

    WriteToMidiPool& owner;
    bool recording = false;
    std::array<std::uint8_t, 1024> scratch{};
    std::vector<Track> tracks;
    bool gotMessages = false;
    bool addDirectly = false;
};

WriteToMidiPool::WriteToMidiPool(Pool& poolToFill, TrackConfig& config, juce::TimeSliceThread& jobsThread,
                                 PerformAction perform, Clock clockToUse)
    : pool(poolToFill), trackConfig(config), thread(jobsThread), performAction(std::move(perform)),
      clock(clockToUse ? std::move(clockToUse) : Clock([] { return juce::Time::getCurrentTime(); })),
      job(std::make_unique<Job>(*this)), alive(this, [](WriteToMidiPool*) {})
{
}

WriteToMidiPool::~WriteToMidiPool()
{
    // The job refers to this object's ring and index, so it must be off the thread before they are
    // destroyed. Records still queued are not handled here; finishHere does that.
    removeJob();
}

void WriteToMidiPool::addToPool(const juce::String& base, juce::Time time,
                                std::shared_ptr<const juce::MidiFile> file)
{
    auto hasElementNamed = [this](const juce::String& candidate)
    {
        for (int i = 0; i < pool.getNumElements(); ++i)
            if (pool.getElement(i)->getName() == candidate)
                return true;

        return false;
    };

    juce::String name;

    // Takes the lowest free number: with "Bass 1" and "Bass 3" in the pool, the next take is "Bass
    // 2".
    for (int i = 1;; ++i)
    {
        name = base + " " + juce::String(i);

        if (!hasElementNamed(name))
            break;
    }

    auto add = makeAddElementToPoolAction(pool, name, randomElementColour(), time, std::move(file));
    performAction(std::shared_ptr<AbstractAction>(makeNotifyAction(pool, std::move(add))), false);
}

void WriteToMidiPool::addJob()
{
    thread.addTimeSliceClient(job.get(), 0);
}

void WriteToMidiPool::removeJob()
{
    thread.removeTimeSliceClient(job.get());
}

void WriteToMidiPool::finishHere()
{
    // Unregistering first leaves this thread as the ring's only reader. A finished take is then in
    // the hands of performAction before this returns, without waiting for the message loop.
    removeJob();
    job->drainHere();
}

void WriteToMidiPool::writeRecord(const std::uint8_t* record, int size) noexcept
{
    const auto start = index.reserve(size);

    // Without room the whole record is dropped, never a part of it, which keeps the reader
    // aligned.
    if (start < 0)
        return;

    // Each position is mapped separately because a record may wrap from the end of the ring to its
    // beginning.
    for (int i = 0; i < size; ++i)
        ring[static_cast<size_t>(index.slotOf(start + i))] = record[i];

    index.commit(start, size);
}

void WriteToMidiPool::start(std::int32_t time) noexcept
{
    std::uint8_t record[5] = {startRecord};
    put32(record + 1, time);
    writeRecord(record, 5);
}

void WriteToMidiPool::stop(std::int32_t time) noexcept
{
    std::uint8_t record[5] = {stopRecord};
    put32(record + 1, time);
    writeRecord(record, 5);
}

void WriteToMidiPool::setTempo(std::int32_t time, double bpm) noexcept
{
    std::uint8_t record[9] = {tempoRecord};
    put32(record + 1, time);
    put32(record + 5, microsecondsPerQuarter(bpm));
    writeRecord(record, 9);
}

void WriteToMidiPool::setTimeSignature(std::int32_t time, std::int32_t numerator,
                                       std::int32_t denominator) noexcept
{
    std::uint8_t record[13] = {signatureRecord};
    put32(record + 1, time);
    put32(record + 5, numerator);
    put32(record + 9, denominator);
    writeRecord(record, 13);
}

void WriteToMidiPool::sendMessage(std::int32_t time, std::uint8_t track, const std::uint8_t* bytes,
                                  int length) noexcept
{
    if (bytes == nullptr || length < 1 || length > maxMessageBytes)
        return;

    // The header takes 10 bytes: type, track, four for time and four for length. A three-byte
    // note-on thus makes a 13-byte record. The buffer is a shared member, so calls must not
    // overlap.
    scratch[0] = messageRecord;
    scratch[1] = track;
    put32(scratch.data() + 2, time);
    put32(scratch.data() + 6, length);
    std::memcpy(scratch.data() + 10, bytes, static_cast<size_t>(length));
    writeRecord(scratch.data(), 10 + length);
}
} // namespace midi
