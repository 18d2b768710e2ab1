/*
 * Renders the held control levels as smoothed audio. Each processBlock takes the newest level
 * buffer, serves a pending reset, takes the newest channel map, and then either silences a mapped
 * channel or completes its levels and filters them into the output. Level buffer, map and reset
 * request each reach the audio thread by a handover, while prepareToPlay writes the filter
 * coefficients directly and so must not overlap processBlock.
 */
#include "hosting/mixer/nodes/CvOutNode.h"

namespace mixer::nodes
{

juce::AudioProcessor::BusesProperties CvOutNode::makeBuses()
{
    BusesProperties buses;
    // Bus names count from 1, so bus 0, which carries channel 0, is called "1".
    for (int c = 0; c < CvOut::numChannels; ++c)
        buses.addBus(false, juce::String(c + 1), juce::AudioChannelSet::mono(), false);
    return buses;
}

CvOutNode::CvOutNode() : BuiltInProcessor(makeBuses())
{
    updateChannelMap();
}

CvOutNode::~CvOutNode() = default;

juce::PluginDescription CvOutNode::makeDescription()
{
    juce::PluginDescription description;
    description.name = nodeName;
    description.pluginFormatName = formatName;
    description.category = "internal";
    description.manufacturerName = "Sorvix";
    description.version = "0.7";
    description.isInstrument = false;
    description.numInputChannels = 0;
    description.numOutputChannels = CvOut::numChannels;
    // The id is derived from the name, and CvOutFormat compares it on creation, so renaming the
    // node would make descriptions saved earlier fail to match.
    description.uniqueId = description.name.hashCode();
    description.deprecatedUid = description.uniqueId;
    return description;
}

void CvOutNode::fillInPluginDescription(juce::PluginDescription& description) const
{
    description = makeDescription();
}

void CvOutNode::updateChannelMap()
{
    static_assert(CvOut::numChannels == ChannelMap::numSlots);
    static_assert(CvOut::numChannels == CvOutput::numChannels);
    ChannelMap::Slots map;
    for (int c = 0; c < CvOut::numChannels; ++c)
    {
        auto* bus = getBus(false, c);
        // The index counts the channels of enabled buses only: with just buses 0 and 5 enabled,
        // slot 0 maps to 0 and slot 5 to 1.
        map[static_cast<size_t>(c)] = bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0
                                          ? bus->getChannelIndexInProcessBlockBuffer(0)
                                          : -1;
    }

    channelMap.publish(map);
}

int CvOutNode::getMappedChannel(int channel) const noexcept
{
    return channel >= 0 && channel < CvOut::numChannels
               ? channelMap.getPublished()[static_cast<size_t>(channel)]
               : -1;
}

void CvOutNode::prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Q 0.5 makes the low-pass critically damped: a step in the level never overshoots.
    for (auto& filter : filters)
        filter.makeLowPass(500.0 / sampleRate, 0.5);

    // The sequencer writes levels on the audio thread without the callback lock, so the buffer is
    // handed over rather than resized in place.
    cv.prepare(maximumExpectedSamplesPerBlock);
}

void CvOutNode::releaseResources()
{
    // Levels and filter states belong to the audio thread, so they are not touched here.
    resetRequested.store(true, std::memory_order_seq_cst);
}

void CvOutNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    cv.takePrepared(); // for a block that no engine block started since the last prepare

    // Reading and clearing in one step serves a request once, and one that arrives later stays set
    // for the next block.
    if (resetRequested.exchange(false))
    {
        for (int c = 0; c < CvOut::numChannels; ++c)
        {
            cv.resetChannel(c);
            filters[static_cast<size_t>(c)].resetState();
        }
    }

    const auto& map = channelMap.take();

    const int numSamples = buffer.getNumSamples();
    const auto& levels = cv.getLevels();
    // For a 512-sample block with levels prepared for 256 this is 256: the first half is read from
    // the buffer, the rest continues the held level.
    const int filledEnd = juce::jmin(numSamples, levels.getNumSamples());

    for (int c = 0; c < CvOut::numChannels; ++c)
    {
        const int d = map[static_cast<size_t>(c)];
        // The map is published separately from the buffer, so its index is checked against the
        // channels really present.
        if (d < 0 || d >= buffer.getNumChannels())
            continue;

        auto& filter = filters[static_cast<size_t>(c)];

        if (cv.getUsers(c) == 0)
        {
            // A buffer still flagged as cleared is already silent, so the write can be skipped.
            if (!buffer.hasBeenCleared())
                buffer.clear(d, 0, numSamples);
            // Without both resets, a channel that gains a user again would start from its old
            // level or filter tail.
            cv.resetChannel(c);
            filter.resetState();
            continue;
        }

        // Extends the last write to the end: after a write at 100 in a 256-sample block, samples
        // 100 to 255 get that level.
        cv.fillTo(c, filledEnd);

        const float* in = levels.getReadPointer(c);
        auto* out = buffer.getWritePointer(d);
        for (int j = 0; j < filledEnd; ++j)
            out[j] = filter.process(in[j]);

        // Only when a block outgrows the prepared size: hold the level to its end.
        const float held = cv.getLevel(c);
        for (int j = filledEnd; j < numSamples; ++j)
            out[j] = filter.process(held);
    }
}

} // namespace mixer::nodes
