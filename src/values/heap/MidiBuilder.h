#pragma once

#include <cstdint>

namespace vm
{

class Object;

/** Receives one MIDI message as a single call and answers the value made for
    it (null when the implementation makes none). */
class MidiBuilder
{
public:
    virtual ~MidiBuilder() = default;

    virtual const Object* noteOn(int key, int velocity, int channel, bool uncoupled) = 0;
    virtual const Object* noteOff(int key, int velocity, int channel, bool uncoupled) = 0;
    virtual const Object* programChange(int program, int channel) = 0;
    virtual const Object* controlChange(int controller, int value, int channel) = 0;
    virtual const Object* pitchBend(int value, int channel) = 0;
    virtual const Object* channelPressure(int pressure, int channel) = 0;
    virtual const Object* polyPressure(int key, int pressure, int channel) = 0;
    virtual const Object* clock() = 0;
    virtual const Object* start() = 0;
    virtual const Object* stop() = 0;
    virtual const Object* continueMessage() = 0;
    virtual const Object* songPosition(int position) = 0;

    /** The complete message, 0xF0 to 0xF7. */
    virtual const Object* sysex(int length, const std::uint8_t* bytes) = 0;
};

} // namespace vm
