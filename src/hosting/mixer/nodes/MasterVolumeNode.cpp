/*
 * Applies one volume to up to sixteen stereo outputs and packs the enabled ones into the front of
 * the buffer. A layout change rebuilds the slot map and publishes it; a block with audio takes
 * that map, moves each mapped slot to its output channel and ramps the gain there.
 */
#include "hosting/mixer/nodes/MasterVolumeNode.h"

#include "foundation/text/LexicalConverters.h"

namespace mixer::nodes
{

juce::AudioProcessor::BusesProperties MasterVolumeNode::makeBuses()
{
    BusesProperties buses;
    for (int bus = 0; bus < numBuses; ++bus)
    {
        const auto name =
            bus == 0 ? juce::String("Main Stereo Out") : "Aux Stereo Out (" + juce::String(bus + 1) + ")";
        buses.addBus(true, name, juce::AudioChannelSet::stereo(), true);
        buses.addBus(false, name, juce::AudioChannelSet::stereo(), false);
    }
    return buses;
}

MasterVolumeNode::MasterVolumeNode() : MixerNode(makeBuses())
{
    addNodeParameter("volume", 0.8f, lexical::iec268dB());
    // All output buses start disabled, so this first map is -1 throughout and no slot is processed
    // until the layout changes.
    updateChannelMap();
}

void MasterVolumeNode::updateChannelMap()
{
    ChannelMap::Slots map;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        // With only output buses 0 and 2 enabled, slots 0 and 1 map to channels 0 and 1, slots 4
        // and 5 to channels 2 and 3, and the others to -1.
        auto* bus = getBus(false, slot / 2);
        map[static_cast<size_t>(slot)] =
            bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > slot % 2
                ? bus->getChannelIndexInProcessBlockBuffer(slot % 2)
                : -1;
    }

    channelMap.publish(map);
}

int MasterVolumeNode::getMappedChannel(int slot) const noexcept
{
    return slot >= 0 && slot < numSlots ? channelMap.getPublished()[static_cast<size_t>(slot)] : -1;
}

void MasterVolumeNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The ramps keep their gain through silence, so a volume changed meanwhile is still approached
    // gradually when audio returns.
    if (buffer.hasBeenCleared())
        return;

    const float gain = volumeToGain(getParameterValue(0));

    const auto& map = channelMap.take();

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const double rate = getNodeSampleRate();

    // Ascending order matters: destinations lie at or below their slots, so a move such as 4 to 2
    // overwrites only a channel already passed.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const int destination = map[static_cast<size_t>(slot)];
        if (destination < 0 || destination >= numChannels)
            continue;

        // Ramps belong to slots, not destinations, so an output keeps its own gain when enabling
        // another bus shifts its channel.
        auto& ramp = ramps[static_cast<size_t>(slot)];
        ramp.setSampleRate(rate);

        // Outputs are numbered over the enabled buses only: move each bus's audio down to its output first.
        if (slot != destination && slot < numChannels && numSamples > 0)
            buffer.copyFrom(destination, 0, buffer, slot, 0, numSamples);

        ramp.apply(buffer, destination, gain);
    }
}

} // namespace mixer::nodes
