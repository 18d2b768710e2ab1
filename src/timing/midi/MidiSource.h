#pragma once

#include "timing/midi/MidiDeviceAccess.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

class MidiSourceRegistry;

namespace vm
{
class Object;
class ObjectFactory;
} // namespace vm

/**
    Where MIDI enters the patch: the host's MIDI (the "Host" source) or a
    hardware input. events holds the slice's incoming events at sample
    positions within the slice, in time order; consumers read it where it is
    from the registry's fillAll() to the end of the slice and do not change it.

    retain() and release() count users on the message thread; the last release
    calls close().
*/
class MidiSource
{
public:
    MidiSource();
    virtual ~MidiSource();

    MidiSource(const MidiSource&) = delete;
    MidiSource& operator=(const MidiSource&) = delete;

    /** When the sample rate is known or changes. */
    virtual void prepare(double) {}
    /** Audio thread, once per slice, under the source registry's spin flag. */
    virtual void fillBlock(const juce::MidiBuffer& hostMidi, int numSamples) = 0;
    /** Called by the last release(), on the message thread. */
    virtual void close() {}

    void retain() noexcept { ++useCount; }
    void release();
    int getUseCount() const noexcept { return useCount; }

    juce::MidiBuffer events;

    /**
        Audio thread: the value one reader made of an event of the slice, where the event lies in
        events, so that the readers after it send that value without making or looking up their
        own. A reader forgets it as its slice begins (the events may have changed since it was
        made) and trusts it only while the factory's heap has not collected since.
    */
    struct LastValue
    {
        const juce::uint8* event = nullptr;
        const vm::ObjectFactory* factory = nullptr;
        std::uint32_t collections = 0;
        const vm::Object* value = nullptr;
    };
    LastValue lastValue;

private:
    std::int32_t useCount = 0;
};

/** A source whose owner writes events itself, such as the "Host" source. */
std::unique_ptr<MidiSource> makeRawMidiSource();

/**
    A source for the hardware input of that exact name, started at once. A
    missing input, or one that fails to open, gives a source that never has
    events. Message thread; the caller registers it under the device name.
*/
std::unique_ptr<MidiSource> openPhysicalMidiSource(const juce::String& deviceName,
                                                   MidiSourceRegistry& registry,
                                                   MidiDeviceAccess& devices = MidiDeviceAccess::getSystem());
