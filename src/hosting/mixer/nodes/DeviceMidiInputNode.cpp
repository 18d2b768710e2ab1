/*
 * Feeds the events of one chosen MIDI input device into the graph. setInput resolves the device
 * name to a shared source, and heldSource passes that source to processBlock. setSourceRegistry
 * has to come first, because without a registry no name is resolved and the node stays silent.
 */
#include "hosting/mixer/nodes/DeviceMidiInputNode.h"

#include "timing/midi/MidiSourceRegistry.h"

namespace mixer::nodes
{

DeviceMidiInputNode::DeviceMidiInputNode() : MixerNode(BusesProperties()) {}

DeviceMidiInputNode::~DeviceMidiInputNode()
{
    heldSource.releaseUse();
}

void DeviceMidiInputNode::setSourceRegistry(MidiSourceRegistry* newRegistry,
                                            MidiDeviceAccess& access) noexcept
{
    registry = newRegistry;
    devices = &access;
}

void DeviceMidiInputNode::setInput(const MidiEndpoint& endpoint)
{
    input = endpoint;
    connectInputDevice(endpoint.kind == MidiEndpoint::Device ? endpoint.deviceName : juce::String());
}

void DeviceMidiInputNode::connectInputDevice(const juce::String& deviceName)
{
    std::shared_ptr<MidiSource> found;

    if (registry != nullptr && deviceName.isNotEmpty())
    {
        // Asking the registry first lets nodes that name the same device share one source instead
        // of opening it again.
        if (registry->contains(deviceName))
        {
            found = registry->find(deviceName);
        }
        else if (devices->getInputNames().contains(deviceName))
        {
            found = openPhysicalMidiSource(deviceName, *registry, *devices);
            registry->add(deviceName, found);
        }
    }

    // Also reached with null, so an empty or unknown name drops the previous source.
    heldSource.change(std::move(found));
}

void DeviceMidiInputNode::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // The length of -1 takes every event from sample 0 on, and the offset of 0 keeps their
    // positions.
    heldSource.use([&midi](MidiSource& source) { midi.addEvents(source.events, 0, -1, 0); });
}

} // namespace mixer::nodes
