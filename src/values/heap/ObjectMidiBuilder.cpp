/*
 * Turns each MIDI call into a heap value: the arguments go unchanged to the matching factory call,
 * and the new value passes through remember(), which stores it in `last` and returns it. The
 * methods share only that one slot, so getResult() gives the newest message, whatever its kind.
 */
#include "values/heap/ObjectMidiBuilder.h"

#include "values/heap/ObjectFactory.h"

namespace vm
{

const Object* ObjectMidiBuilder::noteOn(int key, int velocity, int channel, bool uncoupled)
{
    // remember() runs only once the factory has returned, so a throw leaves the previous result in
    // place.
    return remember(factory.makeNoteOn(key, velocity, channel, uncoupled));
}

const Object* ObjectMidiBuilder::noteOff(int key, int velocity, int channel, bool uncoupled)
{
    return remember(factory.makeNoteOff(key, velocity, channel, uncoupled));
}

const Object* ObjectMidiBuilder::programChange(int program, int channel)
{
    return remember(factory.makeProgram(program, channel));
}

const Object* ObjectMidiBuilder::controlChange(int controller, int value, int channel)
{
    return remember(factory.makeCc(controller, value, channel));
}

const Object* ObjectMidiBuilder::pitchBend(int value, int channel)
{
    return remember(factory.makePitchBend(value, channel));
}

const Object* ObjectMidiBuilder::channelPressure(int pressure, int channel)
{
    return remember(factory.makeChannelPressure(pressure, channel));
}

const Object* ObjectMidiBuilder::polyPressure(int key, int pressure, int channel)
{
    return remember(factory.makePolyPressure(key, pressure, channel));
}

const Object* ObjectMidiBuilder::clock()
{
    // Replaces any earlier result: after noteOn() and then clock(), getResult() gives the clock
    // value.
    return remember(factory.makeClock());
}

const Object* ObjectMidiBuilder::start()
{
    return remember(factory.makeStart());
}

const Object* ObjectMidiBuilder::stop()
{
    return remember(factory.makeStop());
}

const Object* ObjectMidiBuilder::continueMessage()
{
    return remember(factory.makeContinue());
}

const Object* ObjectMidiBuilder::songPosition(int position)
{
    return remember(factory.makeSongPosition(position));
}

const Object* ObjectMidiBuilder::sysex(int length, const std::uint8_t* bytes)
{
    // `length` and `bytes` are passed on as given; nothing is checked or copied here.
    return remember(factory.makeSysex(length, bytes));
}

} // namespace vm
