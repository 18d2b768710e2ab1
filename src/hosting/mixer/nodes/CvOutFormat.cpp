/*
 * Offers one plug-in type and creates its node on request, answering through the callback before
 * returning, whether the id matches or not.
 */
#include "hosting/mixer/nodes/CvOutFormat.h"

#include "hosting/mixer/nodes/CvOutNode.h"

namespace mixer::nodes
{

CvOutFormat::CvOutFormat() : description(CvOutNode::makeDescription()) {}

void CvOutFormat::getAllTypes(juce::OwnedArray<juce::PluginDescription>& results) const
{
    // The array deletes what it holds, so it needs its own heap copy.
    results.add(new juce::PluginDescription(description));
}

void CvOutFormat::createPluginInstance(const juce::PluginDescription& requested, double initialSampleRate,
                                       int initialBufferSize, PluginCreationCallback callback)
{
    if (requested.uniqueId != description.uniqueId)
    {
        callback(nullptr, "Invalid plug-in type");
        return;
    }

    auto node = std::make_unique<CvOutNode>();
    // This only records the rate and block size; level buffer and filter coefficients still wait
    // for prepareToPlay.
    node->setRateAndBufferSizeDetails(initialSampleRate, initialBufferSize);
    callback(std::move(node), {});
}

} // namespace mixer::nodes
