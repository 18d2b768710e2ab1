#pragma once

/**
    Activity lamps of the processor core, handed to the MIDI registries: the
    endpoints signal when MIDI comes in or goes out. Implemented by the core.
    Callable from any thread; never fails, never blocks.
*/
class MidiIndicators
{
public:
    virtual ~MidiIndicators() = default;
    virtual void signalMidiIn() = 0;
    virtual void signalMidiOut() = 0;
};
