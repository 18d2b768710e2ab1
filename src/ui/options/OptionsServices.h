#pragma once

namespace juce
{
class AudioDeviceManager;
class AudioPluginFormatManager;
class KnownPluginList;
} // namespace juce
namespace mixer
{
class MixerAppSettings;
class PluginScanner;
} // namespace mixer
namespace audio
{
class AudioPoolAppSettings;
}
namespace midi
{
class SyncSources;
}

namespace ui
{
/**
    What the options pages edit besides the editor itself: objects of the
    processor core (and, in the standalone program, of its window), all of
    which outlive the editor. The window fills it from its own accessors.
*/
struct OptionsServices
{
    juce::AudioPluginFormatManager& formatManager;
    juce::KnownPluginList& knownPlugins;
    mixer::PluginScanner& scanner;
    mixer::MixerAppSettings& processing;
    audio::AudioPoolAppSettings& recording;
    /** The editor's MIDI clock sources; null: the "Synchronisation" tab shows no page. */
    midi::SyncSources* syncSources = nullptr;
    /** The standalone window's device manager and the core's channel counts; null: the "Devices" tab
        shows no page. */
    juce::AudioDeviceManager* deviceManager = nullptr;
    int numInputChannels = 0;
    int numOutputChannels = 0;
};

} // namespace ui
