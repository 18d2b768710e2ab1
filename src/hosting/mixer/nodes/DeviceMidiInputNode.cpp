#include "hosting/mixer/nodes/DeviceMidiInputNode.h"

#include "timing/midi/MidiSourceRegistry.h"

namespace mixer::nodes
{

DeviceMidiInputNode::DeviceMidiInputNode() : MixerNode(BusesProperties()) {}

DeviceMidiInputNode::~DeviceMidiInputNode()
{
    if (auto old = swapSource(nullptr))
        old->release();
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

    // The previous source stays alive until its use is released, even if the registry has dropped it.
    const auto previous = swapSource(found);

    if (found != previous)
    {
        if (found != nullptr)
            found->retain();
        if (previous != nullptr)
            previous->release();
    }
}

void DeviceMidiInputNode::setSource(std::shared_ptr<MidiSource> source)
{
    // The old source, if this was its last owner, dies here, outside the flag the audio thread waits on.
    swapSource(std::move(source));
}

std::shared_ptr<MidiSource> DeviceMidiInputNode::swapSource(std::shared_ptr<MidiSource> source) noexcept
{
    const SpinFlag::Holder hold(heldFlag);
    held = source.get();
    heldOwner.swap(source);
    return source;
}

void DeviceMidiInputNode::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    const SpinFlag::Holder hold(heldFlag);
    if (held != nullptr)
        midi.addEvents(held->events, 0, -1, 0);
}

} // namespace mixer::nodes
