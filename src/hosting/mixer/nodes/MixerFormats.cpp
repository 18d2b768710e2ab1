#include "hosting/mixer/nodes/MixerFormats.h"

#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "hosting/mixer/nodes/StreamToFileNode.h"

#include <array>
#include <memory>
#include <optional>

namespace mixer::nodes
{

namespace
{

std::unique_ptr<MixerNode> makeNode(int type)
{
    switch (type)
    {
    case MetronomeType:
        return std::make_unique<Metronome>();
    case DigitalLevelMeter:
        return std::make_unique<DigitalLevelMeterNode>();
    case MasterVolume:
        return std::make_unique<MasterVolumeNode>();
    case StreamToFile:
        return std::make_unique<StreamToFileNode>();
    default:
        return nullptr;
    }
}

using Table = std::array<std::optional<juce::PluginDescription>, numMixerNodeTypes>;

const Table& descriptions()
{
    static const Table table = []
    {
        Table t;
        for (int type = 0; type < numMixerNodeTypes; ++type)
            if (auto node = makeNode(type))
                t[static_cast<size_t>(type)] = node->getPluginDescription();
        return t;
    }();
    return table;
}

} // namespace

const juce::PluginDescription* MixerFormats::getDescription(MixerNodeType type)
{
    if (type < 0 || type >= numMixerNodeTypes)
        return nullptr;

    const auto& entry = descriptions()[static_cast<size_t>(type)];
    return entry ? &*entry : nullptr;
}

void MixerFormats::createPluginInstance(const juce::PluginDescription& description, double initialSampleRate,
                                        int initialBufferSize, PluginCreationCallback callback)
{
    const auto& table = descriptions();
    for (int type = 0; type < numMixerNodeTypes; ++type)
    {
        const auto& entry = table[static_cast<size_t>(type)];
        if (entry && entry->uniqueId == description.uniqueId)
        {
            auto node = makeNode(type);
            node->setRateAndBufferSizeDetails(initialSampleRate, initialBufferSize);
            callback(std::move(node), {});
            return;
        }
    }

    callback(nullptr, "Invalid plug-in type");
}

} // namespace mixer::nodes
