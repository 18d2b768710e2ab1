#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    A format of the program's own processors (I/O, mixer nodes, CV output).
    Making one of them needs neither the message thread nor a plug-in file, so
    the plug-in graph creates them in place on whatever thread asks: a host may
    save or restore a document on its own thread while the message thread
    waits for that document, and going through the message thread would then
    never finish.

    These formats have no plug-in files: they never scan, search or rescan,
    and a plug-in's identifier string is its name.
*/
class AnyThreadPluginFormat : public juce::AudioPluginFormat
{
public:
    /** Any thread: the instance, or null with the reason in error. */
    std::unique_ptr<juce::AudioPluginInstance> createInstanceHere(const juce::PluginDescription& description,
                                                                  double sampleRate, int blockSize,
                                                                  juce::String& error)
    {
        std::unique_ptr<juce::AudioPluginInstance> made;
        createPluginInstance(
            description, sampleRate, blockSize,
            [&](std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& message)
            {
                made = std::move(instance);
                error = message;
            });
        return made;
    }

    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override
    {
        return false;
    }

    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType(const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& identifier) override { return identifier; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
};
