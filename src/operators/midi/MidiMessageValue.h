#pragma once

#include <cstdint>

namespace vm
{
class Object;
class ObjectFactory;
} // namespace vm

namespace operators
{

/**
    The value of one MIDI message as devices and files give it: a note-on of
    velocity 0 becomes a note-off, a sysex keeps its bytes; null for a message
    without a value (other system messages, one cut short of its data).
    Allocates on the real-time pool only; audio thread.
*/
const vm::Object* makeMidiValue(vm::ObjectFactory& factory, const std::uint8_t* bytes, int length);

} // namespace operators
