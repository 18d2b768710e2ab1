#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>

class DocumentParts;
class FilterGraph;
class MappingProviders;
class MetronomeSettings;
class PluginCore;
class RealTimeRuntime;
class TeardownStack;
struct OperatorServices;
namespace mixer
{
class DpiUnawarePlugins;
class Mixer;
class MixerAppSettings;
class PluginScanner;
namespace nodes
{
class Metronome;
}
} // namespace mixer

/**
    What the processor core hosts: the plug-in formats (the program's own I/O
    processors, mixer nodes and CV output, then the platform's), the list of
    known plug-ins kept in the plug-in cache, the plug-in graph rendered after
    the patch in every slice, and the mixer that arranges it.

    The core's construction script builds its members among the other parts'
    ones (the mixer after the document's pools, which it records into and
    plays), and the core's teardown releases them in the reverse order.
    Message thread, except where a member says otherwise.
*/
class HostingParts : private juce::ChangeListener, private Broadcaster::Listener
{
public:
    /** The members, in the order the core builds them. */
    enum class Member
    {
        formatManager,
        pluginCache,
        knownPlugins,
        pluginScanner,
        filterGraph,
        mixer,
        mixerAppSettings,
        dpiUnawarePlugins
    };

    /** Builds nothing yet: the core's construction script calls build(). The graph
        gets as many outputs as the core has output channels at most.
    */
    HostingParts(PluginCore& core, int numOutputChannels, RealTimeRuntime& runtime,
                 MappingProviders& mappings, DocumentParts& document);
    ~HostingParts() override;

    /** Builds the members in the order given; the teardown releases each at its place.
        The mixer does its background work on the jobs thread.
    */
    void build(std::initializer_list<Member> members, TeardownStack& teardown, juce::TimeSliceThread& jobs);

    /** Hands the hosting services to the operators. */
    void fill(OperatorServices& services);
    /** The hosted plug-ins see the runtime's play head. */
    void connect(RealTimeRuntime& runtime);
    /** The metronome node follows its settings section. */
    void followMetronome(MetronomeSettings& settings);
    void openPluginCache();
    /** Reads the plug-in cache into the known list; every change of the list is written back from then on. */
    void loadKnownPlugins();
    /** Creates the mixer's default nodes; the metronome node then follows its settings. */
    void createDefaultNodes();
    /** Teardown: neither the known list nor the metronome settings are followed any more. */
    void disconnect();

    /** The plug-ins found so far, read from the plug-in cache at construction;
        every change is written back to the cache (asynchronously, on the message thread).
    */
    juce::KnownPluginList& getKnownPluginList() noexcept { return *knownPlugins; }
    juce::AudioPluginFormatManager& getFormatManager() noexcept { return *formatManager; }
    /** The graph of the mixer and the hosted plug-ins, rendered after the patch in every slice. */
    FilterGraph& getFilterGraph() noexcept { return *filterGraph; }
    mixer::PluginScanner& getPluginScanner() noexcept { return *pluginScanner; }
    mixer::Mixer& getMixer() noexcept { return *mixer; }
    mixer::DpiUnawarePlugins& getDpiUnawarePlugins() noexcept { return *dpiUnawarePlugins; }
    mixer::MixerAppSettings& getMixerAppSettings() noexcept { return *mixerAppSettings; }
    /** Any thread: the metronome node once the default nodes exist (standalone only), else null. */
    mixer::nodes::Metronome* getMetronomeNode() const noexcept
    {
        return metronomeNode.load(std::memory_order_acquire);
    }

private:
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void broadcasterChanged(Broadcaster& source) override;
    void applyMetronomeSettings();

    PluginCore& core;
    const int numOutputChannels;
    RealTimeRuntime& runtime;
    MappingProviders& mappings;
    DocumentParts& document;
    std::atomic<mixer::nodes::Metronome*> metronomeNode{nullptr};
    MetronomeSettings* metronomeSettings = nullptr;

    // Made by build() or the wiring and released by the core's teardown, each at its place.
    std::optional<juce::AudioPluginFormatManager> formatManager;
    std::shared_ptr<juce::PropertiesFile> pluginCache;
    std::optional<juce::KnownPluginList> knownPlugins;
    std::unique_ptr<mixer::PluginScanner> pluginScanner;
    std::unique_ptr<FilterGraph> filterGraph;
    std::unique_ptr<mixer::Mixer> mixer;
    std::unique_ptr<mixer::MixerAppSettings> mixerAppSettings;
    std::unique_ptr<mixer::DpiUnawarePlugins> dpiUnawarePlugins;

    JUCE_DECLARE_NON_COPYABLE(HostingParts)
};
