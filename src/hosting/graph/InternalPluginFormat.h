#pragma once

#include "hosting/graph/MivoAudioProcessorGraph.h"

#include "hosting/graph/AnyThreadPluginFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

/**
    Makes the graph's four I/O processors look like plug-ins of the format
    "graph-io", so that the mixer creates, stores and restores them through
    the same identifier strings and descriptions as real plug-ins. It never
    offers itself for scanning. Message thread.
*/
class InternalPluginFormat : public AnyThreadPluginFormat
{
public:
    InternalPluginFormat();

    /** A copy of the description of I/O type 0 to 3
       (MivoAudioProcessorGraph::AudioGraphIOProcessor::IODeviceType); null for any other value. */
    std::unique_ptr<juce::PluginDescription> getDescription(int type) const;
    /** Appends copies of the four descriptions in type order. */
    void getAllTypes(juce::OwnedArray<juce::PluginDescription>& results) const;
    /** The first description whose identifier string is the given one; null when none is. */
    std::unique_ptr<juce::PluginDescription> findDescription(const juce::String& identifierString) const;

    juce::String getName() const override { return "graph-io"; }
    /** Creates the I/O processor whose description has the same unique id, synchronously; otherwise
        hands the callback no instance and "Invalid plug-in type". */
    void createPluginInstance(const juce::PluginDescription& description, double initialSampleRate,
                              int initialBufferSize, PluginCreationCallback callback) override;

private:
    std::array<juce::PluginDescription, 4> descriptions;

    JUCE_DECLARE_NON_COPYABLE(InternalPluginFormat)
};
