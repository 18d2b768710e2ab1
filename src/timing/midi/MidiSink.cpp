/*
 * Turns send calls into MIDI bytes and collects them in one outgoing buffer until flush() delivers
 * them. Each note-on and note-off also updates the held counts, from which allNotesOff() later
 * builds its note-offs. The last release() only sets a flag and calls onReleased(); the next
 * flush() takes the flag and adds the note-offs before it delivers. The buffer and the counts have
 * no lock, so the send calls and flush() must stay on the audio thread.
 */
#include "timing/midi/MidiSink.h"

#include <algorithm>

namespace
{
std::uint8_t data7(int value) noexcept
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 127));
}

// The channel counts from 1 but is stored from 0: kind 0x90 on channel 10 gives 0x99. The low four
// bits of kind must be zero.
std::uint8_t status(int kind, int channel) noexcept
{
    return static_cast<std::uint8_t>(kind + std::clamp(channel, 1, 16) - 1);
}
} // namespace

MidiSink::MidiSink() : MidiSink(16384) {}

MidiSink::MidiSink(int reservedBytes)
{
    outgoing.ensureSize((size_t)reservedBytes);
}

MidiSink::~MidiSink() = default;

void MidiSink::add(const std::uint8_t* bytes, int size, int position) noexcept
{
    outgoingAppender.add(bytes, size, position);
}

void MidiSink::sendNoteOn(int note, int velocity, int channel, int position) noexcept
{
    const std::uint8_t m[] = {status(0x90, channel), data7(note), data7(velocity)};
    add(m, 3, position);
    // Counts the clamped note and channel, the same values that were sent, so that a note-off with
    // the same out-of-range arguments finds its note.
    heldNotes.noteOn(m[1], std::clamp(channel, 1, 16));
}

void MidiSink::sendNoteOff(int note, int velocity, int channel, int position) noexcept
{
    const std::uint8_t m[] = {status(0x80, channel), data7(note), data7(velocity)};
    add(m, 3, position);
    heldNotes.noteOff(m[1], std::clamp(channel, 1, 16));
}

void MidiSink::sendProgramChange(int program, int channel, int position) noexcept
{
    const std::uint8_t m[] = {status(0xc0, channel), data7(program)};
    add(m, 2, position);
}

void MidiSink::sendChannelPressure(int pressure, int channel, int position) noexcept
{
    const std::uint8_t m[] = {status(0xd0, channel), data7(pressure)};
    add(m, 2, position);
}

void MidiSink::sendAftertouch(int note, int value, int channel, int position) noexcept
{
    const std::uint8_t m[] = {status(0xa0, channel), data7(note), data7(value)};
    add(m, 3, position);
}

void MidiSink::sendController(int controller, int value, int channel, int position) noexcept
{
    const std::uint8_t m[] = {status(0xb0, channel), data7(controller), data7(value)};
    add(m, 3, position);
}

void MidiSink::sendPitchBend(int value, int channel, int position) noexcept
{
    // The low seven bits go first: the centre, 8192, is sent as 0x00 0x40.
    const int v = std::clamp(value, 0, 16383);
    const std::uint8_t m[] = {status(0xe0, channel), static_cast<std::uint8_t>(v & 0x7f),
                              static_cast<std::uint8_t>(v >> 7)};
    add(m, 3, position);
}

void MidiSink::sendClock(int position) noexcept
{
    const std::uint8_t m = 0xf8;
    add(&m, 1, position);
}

void MidiSink::sendStart(int position) noexcept
{
    const std::uint8_t m = 0xfa;
    add(&m, 1, position);
}

void MidiSink::sendStop(int position) noexcept
{
    const std::uint8_t m = 0xfc;
    add(&m, 1, position);
}

void MidiSink::sendContinue(int position) noexcept
{
    const std::uint8_t m = 0xfb;
    add(&m, 1, position);
}

void MidiSink::sendSongPosition(int songPosition, int position) noexcept
{
    // Low seven bits first here too: position 300 gives 44, then 2.
    const std::uint8_t m[] = {0xf2, static_cast<std::uint8_t>(songPosition & 0x7f),
                              static_cast<std::uint8_t>((songPosition >> 7) & 0x7f)};
    add(m, 3, position);
}

void MidiSink::sendRaw(int size, const std::uint8_t* bytes, int position) noexcept
{
    if (size <= 0 || bytes == nullptr)
        return;

    // Note messages have three bytes, so other sizes cannot change the held counts and need no
    // decoding.
    if (size != 3)
    {
        add(bytes, size, position);
        return;
    }

    const int kind = bytes[0] & 0xf0;
    // The low four bits hold the channel from 0, so status 0x93 means channel 4.
    const int channel = (bytes[0] & 0x0f) + 1;

    // MIDI treats a note-on with velocity 0 as a note-off. It takes the branch below, leaves as a
    // 0x80 message and lowers the held count.
    if (kind == 0x90 && bytes[2] > 0)
    {
        sendNoteOn(bytes[1], bytes[2], channel, position);
    }
    else if (kind == 0x80 || kind == 0x90)
    {
        sendNoteOff(bytes[1], bytes[2], channel, position);
    }
    else
    {
        add(bytes, size, position);
    }
}

void MidiSink::sendAllNotesOff(int position) noexcept
{
    // With the counts gone, a later allNotesOff() does not repeat note-offs for notes that these
    // controllers end.
    heldNotes.clear();

    for (int channel = 1; channel <= 16; ++channel)
    {
        const std::uint8_t m[] = {status(0xb0, channel), 123, 0};
        add(m, 3, position);
    }
}

void MidiSink::allNotesOff(int position) noexcept
{
    // Adds the bytes directly instead of calling sendNoteOff(), which would change the held counts
    // while releaseAll() is going through them.
    heldNotes.releaseAll(
        [this, position](int note, int channel)
        {
            const std::uint8_t m[] = {status(0x80, channel), static_cast<std::uint8_t>(note), 0};
            add(m, 3, position);
        });
}

void MidiSink::flush(double sampleRate, int delaySamples)
{
    // The last release happened on the message thread; its note-offs are added here so
    // that only the audio thread ever touches the outgoing buffer.
    if (releaseNotesPending.exchange(false, std::memory_order_acquire))
        allNotesOff(0);

    sendAndClear(outgoingAppender, sampleRate, delaySamples);
}

void MidiSink::sendAndClear(MidiAppender& collected, double sampleRate, int delaySamples)
{
    // The events are cleared as soon as send() returns, so an override of send() must copy
    // whatever it wants to keep.
    send(collected.getBuffer(), sampleRate, delaySamples);
    collected.clear();
}

void MidiSink::release()
{
    // Compares the count before the decrement, so only the step from 1 to 0 goes on.
    if (useCount-- != 1)
        return;

    // Pairs with the acquiring exchange in flush(), which takes the flag once and so adds the
    // note-offs once.
    releaseNotesPending.store(true, std::memory_order_release);
    onReleased();
}
