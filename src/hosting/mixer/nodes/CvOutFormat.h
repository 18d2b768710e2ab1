#pragma once

#include "hosting/graph/AnyThreadPluginFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace mixer::nodes
{

/**
    The plug-in format "cv", which creates the CV output node (CvOutNode) from
    its description. Only the description's uid is compared. Holds nothing but
    the description; creation is synchronous and never throws.
*/
class CvOutFormat : public AnyThreadPluginFormat
{
public:
    CvOutFormat();

    const juce::PluginDescription& getDescription() const noexcept { return description; }

    /** Appends a copy of the description. */
    void getAllTypes(juce::OwnedArray<juce::PluginDescription>& results) const;

    juce::String getName() const override { return "cv"; }

private:
    void createPluginInstance(const juce::PluginDescription& requested, double initialSampleRate,
                              int initialBufferSize, PluginCreationCallback callback) override;

    juce::PluginDescription description;
};

} // namespace mixer::nodes
