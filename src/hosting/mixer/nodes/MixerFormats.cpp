/*
 * Creates the mixer nodes from a type number or from a plug-in description. makeNode is the single
 * place that ties numbers to classes; the description table is filled from the nodes it makes, and
 * a request is answered by finding its uid in that table and making a fresh node of the matching
 * type.
 */
#include "hosting/mixer/nodes/MixerFormats.h"

#include "hosting/mixer/nodes/DeviceMidiInputNode.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "hosting/mixer/nodes/MuteSoloNode.h"
#include "hosting/mixer/nodes/PannerNode.h"
#include "hosting/mixer/nodes/StreamToFileNode.h"
#include "hosting/mixer/nodes/TrackInputNode.h"
#include "hosting/mixer/nodes/TrackMidiInputNode.h"
#include "hosting/mixer/nodes/TrackOutputNode.h"
#include "hosting/mixer/nodes/VolumeNode.h"

#include <array>
#include <memory>

namespace mixer::nodes
{

namespace
{

// Each number from 0 up to numMixerNodeTypes - 1 needs a case here, because the callers below use
// the result without testing for null.
std::unique_ptr<MixerNode> makeNode(int type)
{
    switch (type)
    {
    case Panner:
        return std::make_unique<PannerNode>();
    case MetronomeType:
        return std::make_unique<Metronome>();
    case Volume:
        return std::make_unique<VolumeNode>();
    case MuteSolo:
        return std::make_unique<MuteSoloNode>();
    case DigitalLevelMeter:
        return std::make_unique<DigitalLevelMeterNode>();
    case TrackInput:
        return std::make_unique<TrackInputNode>();
    case TrackOutput:
        return std::make_unique<TrackOutputNode>();
    case MasterVolume:
        return std::make_unique<MasterVolumeNode>();
    case StreamToFile:
        return std::make_unique<StreamToFileNode>();
    case TrackMidiInput:
        return std::make_unique<TrackMidiInputNode>();
    case DeviceMidiInput:
        return std::make_unique<DeviceMidiInputNode>();
    default:
        return nullptr;
    }
}

using Table = std::array<juce::PluginDescription, numMixerNodeTypes>;

const Table& descriptions()
{
    // Initialising a function-local static happens once, and other threads arriving meanwhile wait
    // for it. Each temporary node dies at the end of its statement; its description is kept by
    // value.
    static const Table table = []
    {
        Table t;
        for (int type = 0; type < numMixerNodeTypes; ++type)
            t[static_cast<size_t>(type)] = makeNode(type)->getPluginDescription();
        return t;
    }();
    return table;
}

} // namespace

const juce::PluginDescription* MixerFormats::getDescription(MixerNodeType type)
{
    if (type < 0 || type >= numMixerNodeTypes)
        return nullptr;

    // Points into the static table, so the caller must not delete it and may keep it while the
    // program runs.
    return &descriptions()[static_cast<size_t>(type)];
}

void MixerFormats::createPluginInstance(const juce::PluginDescription& description, double initialSampleRate,
                                        int initialBufferSize, PluginCreationCallback callback)
{
    const auto& table = descriptions();
    for (int type = 0; type < numMixerNodeTypes; ++type)
    {
        // The name and other fields are not compared. If two types shared a uid, the lower number
        // would win.
        if (table[static_cast<size_t>(type)].uniqueId == description.uniqueId)
        {
            auto node = makeNode(type);
            // Only records rate and block size; the node is not prepared for playing here.
            node->setRateAndBufferSizeDetails(initialSampleRate, initialBufferSize);
            callback(std::move(node), {});
            return;
        }
    }

    // The callback runs exactly once per request, before this method returns, with either a node
    // or an error text.
    callback(nullptr, "Invalid plug-in type");
}

} // namespace mixer::nodes
