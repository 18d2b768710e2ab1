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
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType(const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& fileOrIdentifier) override
    {
        return fileOrIdentifier;
    }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }

private:
    void createPluginInstance(const juce::PluginDescription& requested, double initialSampleRate,
                              int initialBufferSize, PluginCreationCallback callback) override;

    juce::PluginDescription description;
};

} // namespace mixer::nodes
