#pragma once

#include "hosting/mixer/MidiEndpoint.h"
#include "hosting/mixer/nodes/HeldEndpoint.h"
#include "hosting/mixer/nodes/MixerNode.h"
#include "timing/midi/MidiDeviceAccess.h"
#include "timing/midi/MidiSource.h"

#include <memory>

class MidiSourceRegistry;

namespace mixer::nodes
{

/**
    "MIDI Device Input": delivers the MIDI of the hardware input chosen as a
    track's MIDI input. The source is found in the source registry by name,
    or opened and registered there when a device of that name is present;
    the node counts itself as one of its users while it holds it, and the
    last user's release closes the device.

    The held source is swapped on the message thread and read on the
    processing thread under a one-byte spin flag, held only for a pointer
    swap or for copying one block's events.
*/
class DeviceMidiInputNode : public MixerNode
{
public:
    DeviceMidiInputNode();
    /** Releases the held source's use. */
    ~DeviceMidiInputNode() override;

    const juce::String getName() const override { return "MIDI Device Input"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return true; }

    /** Where device sources are found and registered; called by the track right after creating the node.
        Both must outlive the node. Message thread. */
    void setSourceRegistry(MidiSourceRegistry* registry,
                           MidiDeviceAccess& devices = MidiDeviceAccess::getSystem()) noexcept;

    /** Remembers the endpoint and connects its device; an endpoint of another kind than Device
        connects none. Message thread. */
    void setInput(const MidiEndpoint& endpoint);
    MidiEndpoint getInput() const { return input; }

    /**
        Holds the registered source of that name, else opens the device of that
        name and registers it, else holds nothing (always for an empty name).
        A change of source retains the new one and then releases the old one.
        Message thread.
    */
    void connectInputDevice(const juce::String& deviceName);

    /** Replaces the held source; does not count uses. Message thread. */
    void setSource(std::shared_ptr<MidiSource> source) { heldSource.set(std::move(source)); }
    MidiSource* getSource() const noexcept { return heldSource.get(); }

    /** Appends the held source's events of the current block at their own positions. */
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    MidiSourceRegistry* registry = nullptr;
    MidiDeviceAccess* devices = &MidiDeviceAccess::getSystem();
    MidiEndpoint input;
    HeldEndpoint<MidiSource> heldSource;
};

} // namespace mixer::nodes
