/*
 * Decodes the raw bytes of one MIDI message into a heap value. Sysex is split off first; for the
 * rest, neededLength() rejects unsupported or truncated messages before the status byte selects
 * the factory call. makeAndRememberMidiValue() adds the result to the factory's recent values,
 * where makeSharedMidiValue() looks first.
 */
#include "operators/midi/MidiMessageValue.h"

#include "values/heap/ObjectFactory.h"

namespace operators
{
namespace
{

/** The bytes a channel or clock-family message needs after its status; -1 for what is never sent. */
int neededLength(std::uint8_t status) noexcept
{
    switch (status & 0xf0)
    {
    case 0x80:
    case 0x90:
    case 0xa0:
    case 0xb0:
    case 0xe0:
        return 3;
    case 0xc0:
    case 0xd0:
        return 2;
    default:
        break;
    }

    // System messages have no channel, so here the whole status byte identifies the message.
    switch (status)
    {
    case 0xf2:
        return 3;
    case 0xf8:
    case 0xfa:
    case 0xfb:
    case 0xfc:
        return 1;
    default:
        return -1;
    }
}

} // namespace

// The first byte is read before the length is tested, so the caller must pass at least one byte.
const vm::Object* makeMidiValue(vm::ObjectFactory& factory, const std::uint8_t* bytes, int length)
{
    // Tested before the length limit below, as sysex may be longer. A lone 0xf0 falls through and
    // ends as null.
    if (bytes[0] == 0xf0 && length > 1)
        return factory.makeSysex(length, bytes);

    if (length > 4)
        return nullptr;

    const auto status = bytes[0];
    const auto needed = neededLength(status);

    // A message cut short of its status' data is not read past its end.
    if (needed < 0 || length < needed)
        return nullptr;

    // Channels count from 1: status 0x93 is a note-on for channel 4.
    const int channel = (status & 0x0f) + 1;
    const int data1 = needed > 1 ? bytes[1] : 0;
    const int data2 = needed > 2 ? bytes[2] : 0;

    switch (status & 0xf0)
    {
    case 0x90:
        if (data2 > 0)
            return factory.makeNoteOn(data1, data2, channel, false);
        return factory.makeNoteOff(data1, 0, channel, false);
    case 0x80:
        return factory.makeNoteOff(data1, data2, channel, false);
    case 0xc0:
        return factory.makeProgram(data1, channel);
    case 0xb0:
        return factory.makeCc(data1, data2, channel);
    case 0xe0:
        // The low seven bits come first: bytes 0 and 64 give 0 + 128 * 64 = 8192, the centre
        // position.
        return factory.makePitchBend(data1 + 128 * data2, channel);
    case 0xd0:
        return factory.makeChannelPressure(data1, channel);
    case 0xa0:
        return factory.makePolyPressure(data1, data2, channel);
    default:
        break;
    }

    switch (status)
    {
    case 0xf8:
        return factory.makeClock();
    case 0xfa:
        return factory.makeStart();
    case 0xfc:
        return factory.makeStop();
    case 0xfb:
        return factory.makeContinue();
    case 0xf2:
        return factory.makeSongPosition(data1 + 128 * data2);
    default:
        return nullptr;
    }
}

const vm::Object* makeAndRememberMidiValue(vm::ObjectFactory& factory, const std::uint8_t* bytes, int length)
{
    const auto* value = makeMidiValue(factory, bytes, length);

    // A null result is not remembered, so a message without a value is decoded again next time.
    if (value != nullptr)
        factory.rememberRecentMidi(bytes, length, value);

    return value;
}

} // namespace operators
