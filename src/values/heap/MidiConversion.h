#pragma once

#include "values/heap/Object.h"

#include <cstdint>
#include <optional>

namespace vm
{

class ObjectFactory;

/** The result of vm::tupleToMidi: error 0 with the value, or a code 1 to 7
    (see midiConversionErrorText) and no value. */
struct TupleToMidiResult
{
    int error = 0;
    const Object* value = nullptr;
};

/** The MIDI value as a tuple: ("noteon", key, velocity, channel, uncoupled),
    ("programchange", program, channel), ("controller", number, value, channel),
    ("sysex", [data bytes]) and so on; null for a value that is not MIDI.
    Audio thread; may throw rt::AllocError. */
const Object* midiToTuple(const Object* midi, ObjectFactory& factory);

/** A tuple in the form midiToTuple writes (missing trailing fields take their
    defaults) as a MIDI value. Bad input gives a code 1 to 7, never an
    exception; rt::AllocError may still be thrown when the pool is full. */
TupleToMidiResult tupleToMidi(const Object* tuple, ObjectFactory& factory);

/** The operator error text of a tupleToMidi code ("Unknown MIDI message type."
    for 1 ... "Invalid MIDI controller." for 7); the empty text for 0 and others. */
const char* midiConversionErrorText(int code) noexcept;

/** Tags 9 to 15. */
bool isChannelMessage(const Object* value) noexcept;

/** The bytes of a channel message as devices and files take them: the status
    with the channel clamped to 1 .. 16, then the data bytes, each the low 7
    bits of its field (a pitch bend clamped to 0 .. 16383 first, low 7 bits
    first). Returns how many were written (2 or 3); 0, writing nothing, for a
    value that is no channel message. Safe on any thread. */
int channelMessageBytes(const Object* value, std::uint8_t (&bytes)[3]) noexcept;

/** The channel of a channel message; 0 for any other value. */
int getChannel(const Object* value) noexcept;

/** A copy with another channel (stored without a range test), or the same
    value when it is no channel message or already on that channel. */
const Object* withChannel(const Object* value, int channel, ObjectFactory& factory);

/** Note on, note off and polyphonic pressure. */
bool hasKey(const Object* value) noexcept;

/** The key of those kinds; -1 for any other value. */
int getKey(const Object* value) noexcept;

/** A copy with another key, or the same value when it has no key or the same one. */
const Object* withKey(const Object* value, int key, ObjectFactory& factory);

/** For notes, a copy with the uncoupled flag changed; otherwise the same value. */
const Object* withUncoupled(const Object* value, bool uncoupled, ObjectFactory& factory);

/** A number 0 to 11 (truncated) gives itself; a string naming a pitch class
    ("C", "c", "C#", "c#" ... "B", "b"; no flats, no octaves) gives its class;
    anything else gives nothing. */
std::optional<int> toPitchClass(const Object* value) noexcept;

} // namespace vm
