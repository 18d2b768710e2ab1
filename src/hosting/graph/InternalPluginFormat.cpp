/*
 * Presents the graph's I/O processors as plug-ins: the descriptions are filled once at
 * construction, lookups hand out copies of them, and creation turns a description back into a
 * processor by its unique id.
 */
#include "hosting/graph/InternalPluginFormat.h"

using IOProcessor = MivoAudioProcessorGraph::AudioGraphIOProcessor;

InternalPluginFormat::InternalPluginFormat()
{
    // The loop index is both the device type and the array position, and every later lookup relies
    // on that. These temporary processors have no parent graph, so their channel counts come from
    // the processor itself.
    for (int type = 0; type < static_cast<int>(descriptions.size()); ++type)
        IOProcessor(static_cast<IOProcessor::IODeviceType>(type))
            .fillInPluginDescription(descriptions[static_cast<size_t>(type)]);
}

std::unique_ptr<juce::PluginDescription> InternalPluginFormat::getDescription(int type) const
{
    if (!juce::isPositiveAndBelow(type, static_cast<int>(descriptions.size())))
        return nullptr;
    return std::make_unique<juce::PluginDescription>(descriptions[static_cast<size_t>(type)]);
}

void InternalPluginFormat::getAllTypes(juce::OwnedArray<juce::PluginDescription>& results) const
{
    for (const auto& description : descriptions)
        results.add(new juce::PluginDescription(description));
}

std::unique_ptr<juce::PluginDescription>
InternalPluginFormat::findDescription(const juce::String& identifierString) const
{
    for (const auto& description : descriptions)
        if (description.createIdentifierString() == identifierString)
            return std::make_unique<juce::PluginDescription>(description);
    return nullptr;
}

// Matches on the unique id alone, so a description whose other fields differ still finds its type.
// The callback runs before this method returns, exactly once on either path.
void InternalPluginFormat::createPluginInstance(const juce::PluginDescription& description, double, int,
                                                PluginCreationCallback callback)
{
    for (auto type : {IOProcessor::audioOutputNode, IOProcessor::audioInputNode, IOProcessor::midiInputNode,
                      IOProcessor::midiOutputNode})
    {
        if (description.uniqueId == descriptions[static_cast<size_t>(type)].uniqueId)
        {
            callback(std::make_unique<IOProcessor>(type), {});
            return;
        }
    }
    callback(nullptr, "Invalid plug-in type");
}
