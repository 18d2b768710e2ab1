#pragma once

/**
    Hears that the processor core saw MIDI come in or go out since the editor's
    last look. The editor window calls it on the message thread when it takes
    the core's activity flags; the status bar's MIDI lights implement it.
*/
class MidiIoIndicatorListener
{
public:
    virtual ~MidiIoIndicatorListener() = default;

    virtual void midiInputActivity() = 0;
    virtual void midiOutputActivity() = 0;
};
