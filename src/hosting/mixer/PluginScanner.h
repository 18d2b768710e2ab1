#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace mixer
{

/**
    Scans the plug-in formats' search paths into the known plug-in list, one
    scan at a time. This build makes it idle over the known plug-ins: no scan
    runs until scanning is offered. Message thread.
*/
class PluginScanner
{
public:
    enum State
    {
        idle = 0,
        starting = 1,
        scanning = 2,
        cancelling = 3
    };

    /** The list is the processor core's and must outlive the scanner. */
    explicit PluginScanner(juce::KnownPluginList& knownPlugins);

    int getState() const noexcept { return state; }

private:
    juce::KnownPluginList& knownPlugins;
    int state = idle;

    JUCE_DECLARE_NON_COPYABLE(PluginScanner)
};

} // namespace mixer
