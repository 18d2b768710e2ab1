/*
 * Checks a chosen device name against the directory before storing it.
 */
#include "values/attributes/MidiDeviceAttribute.h"

MidiDeviceAttribute::MidiDeviceAttribute(const MidiDeviceDirectory& d) : AttrString(none), directory(d) {}

void MidiDeviceAttribute::setDevice(const juce::String& name)
{
    // The system's device list is fetched only when the name is not registered.
    const auto known = directory.isRegistered(name) || directory.getSystemDeviceNames().contains(name);
    setValue(known ? name : juce::String(none));
}
