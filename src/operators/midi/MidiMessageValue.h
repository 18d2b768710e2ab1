#pragma once

#include "values/heap/ObjectFactory.h"

#include <cstdint>

namespace operators
{

/**
    The value of one MIDI message as devices and files give it: a note-on of
    velocity 0 becomes a note-off, a sysex keeps its bytes; null for a message
    without a value (other system messages, one cut short of its data).
    Allocates on the real-time pool only; audio thread.
*/
const vm::Object* makeMidiValue(vm::ObjectFactory& factory, const std::uint8_t* bytes, int length);

/** As makeMidiValue(), and a value of up to three bytes is remembered in the factory. */
const vm::Object* makeAndRememberMidiValue(vm::ObjectFactory& factory, const std::uint8_t* bytes, int length);

/**
    As makeMidiValue(), but a message of up to three bytes gives the value made for the same bytes
    since the heap's last collection when there is one: the readers of one source then share one
    value per event. Inline: all but the first of those readers find it, and make no call.
*/
inline const vm::Object* makeSharedMidiValue(vm::ObjectFactory& factory, const std::uint8_t* bytes,
                                             int length)
{
    if (const auto* recent = factory.findRecentMidi(bytes, length))
        return recent;

    return makeAndRememberMidiValue(factory, bytes, length);
}

} // namespace operators
