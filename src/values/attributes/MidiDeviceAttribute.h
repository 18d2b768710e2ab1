#pragma once

#include "values/attributes/AttrString.h"
#include "values/attributes/MidiDeviceDirectory.h"

/**
    The name of the MIDI device an operator uses ("device"), "None" by default.
    Persisted as a plain text; loading does not check the name. Message thread.
*/
class MidiDeviceAttribute : public AttrString
{
public:
    /** The directory is not owned and must outlive the attribute. */
    explicit MidiDeviceAttribute(const MidiDeviceDirectory& directory);

    /**
        Keeps the name when the directory has it registered or the system lists a
        device of exactly that name; otherwise takes "None". Then sets the text with
        notification.
    */
    void setDevice(const juce::String& name);

    static constexpr const char* none = "None";

private:
    const MidiDeviceDirectory& directory;
};

/** The MIDI input operator's device, checked against the MIDI sources. */
class MidiInputDeviceAttribute : public MidiDeviceAttribute
{
public:
    using MidiDeviceAttribute::MidiDeviceAttribute;
};

/** The MIDI output operator's device, checked against the MIDI sinks. */
class MidiOutputDeviceAttribute : public MidiDeviceAttribute
{
public:
    using MidiDeviceAttribute::MidiDeviceAttribute;
};
