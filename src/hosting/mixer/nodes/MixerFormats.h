#pragma once

#include "hosting/mixer/nodes/MixerNodeType.h"

#include "hosting/graph/AnyThreadPluginFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace mixer::nodes
{

/**
    The plug-in format "mixer-nodes", which creates the built-in mixer nodes
    from their descriptions. A description selects its type by uid alone (the
    32-bit hash of the node's name), so its identifier string is
    "mixer-nodes-" + name + "-0-" + the uid in hexadecimal.

    The description table is built once, on first use, by asking a temporary
    node of each type for its description; afterwards any thread may read it.
    Creation is synchronous and never throws. The format holds no state.
*/
class MixerFormats : public AnyThreadPluginFormat
{
public:
    /** The type's description; null for a type outside the table. */
    static const juce::PluginDescription* getDescription(MixerNodeType type);

    juce::String getName() const override { return "mixer-nodes"; }

private:
    void createPluginInstance(const juce::PluginDescription& description, double initialSampleRate,
                              int initialBufferSize, PluginCreationCallback callback) override;
};

} // namespace mixer::nodes
