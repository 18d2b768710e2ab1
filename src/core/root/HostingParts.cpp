/*
 * Builds the plug-in hosting side of the program: the plug-in formats, the filter graph and the
 * mixer that works on it. After construction the caller wires it up in steps: connect() gives the
 * graph its play head, openPluginCache() comes before loadKnownPlugins(), and createDefaultNodes()
 * looks up the metronome node. Metronome settings reach that node only once both it and the
 * settings are known. disconnect() undoes the listener registrations.
 */
#include "core/root/HostingParts.h"

#include "core/PluginCore.h"
#include "core/root/DocumentParts.h"
#include "core/root/MappingProviders.h"
#include "core/root/RealTimeRuntime.h"
#include "core/root/TavGraphPlayHead.h"
#include "hosting/PluginCache.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/InternalPluginFormat.h"
#include "hosting/mixer/AudioEnabled.h"
#include "hosting/mixer/DpiUnawarePlugins.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/MixerAppSettings.h"
#include "hosting/mixer/NodeIds.h"
#include "hosting/mixer/PluginScanner.h"
#include "hosting/mixer/nodes/CvOutFormat.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "hosting/mixer/nodes/MixerFormats.h"
#include "mappings/base/SinkProviders.h"
#include "patch/MetronomeSettings.h"
#include "patch/OperatorFactoryImpl.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/pools/AudioFileWriter.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/AudioPoolAppSettings.h"
#include "timing/pools/MidiPool.h"

HostingParts::HostingParts(PluginCore& core, int numOutputChannels, RealTimeRuntime& runtime,
                           MappingProviders& mappings, DocumentParts& document, juce::TimeSliceThread& jobs)
{
    // The format manager takes ownership of each added format, so none of them is deleted here.
    formatManager.addFormat(new InternalPluginFormat());
    formatManager.addFormat(new mixer::nodes::MixerFormats());
    formatManager.addFormat(new mixer::nodes::CvOutFormat());
    formatManager.addDefaultFormats();
    pluginScanner = std::make_unique<mixer::PluginScanner>(knownPlugins);
    filterGraph = std::make_unique<FilterGraph>(0, numOutputChannels, knownPlugins, formatManager,
                                                core.getInstanceLog());

    // Stays null when audio is disabled, and the mixer is then built without a recorder; the audio
    // pool is asked for only in the enabled case.
    std::unique_ptr<audio::AudioFileWriter> recorder;
    if (mixer::isAudioEnabled())
        recorder = std::make_unique<audio::AudioFileWriter>(document.getAudioPool(),
                                                            document.getAudioPoolAppSettings(),
                                                            core.getDocumentMutex(), core.getInstanceLog());
    mixer = std::make_unique<mixer::Mixer>(core.getParameterBroadcaster(), runtime.getMidiSourceRegistry(),
                                           runtime.getMidiSinkRegistry(), std::move(recorder), *filterGraph,
                                           mappings.getSinkProviders(), document.getMidiPool(), jobs, core);
    mixerAppSettings = std::make_unique<mixer::MixerAppSettings>(mixer.get(), core.getSettings());
    dpiUnawarePlugins = std::make_unique<mixer::DpiUnawarePlugins>();
}

HostingParts::~HostingParts() = default;

void HostingParts::fill(OperatorServices& services)
{
    services.hosting.filterGraph = filterGraph.get();
    services.hosting.mixer = mixer.get();
}

void HostingParts::connect(RealTimeRuntime& runtime)
{
    filterGraph->setPlayHead(&runtime.getGraphPlayHead());
}

// Keeps a pointer without owning the settings, so they have to live until disconnect(). Nothing is
// applied here; the values take effect in createDefaultNodes() or at the next change.
void HostingParts::followMetronome(MetronomeSettings& settings)
{
    metronomeSettings = &settings;
    metronomeSettings->addListener(this);
}

void HostingParts::openPluginCache()
{
    pluginCache = openPluginCacheFile();
}

void HostingParts::loadKnownPlugins()
{
    // openPluginCache() has to run first, or the loader is handed a null cache.
    loadKnownPluginList(pluginCache.get(), knownPlugins);
    knownPlugins.addChangeListener(this);
}

void HostingParts::createDefaultNodes()
{
    mixer->createDefaultNodes();
    // The cast gives null if the node is absent or of another type, and applyMetronomeSettings()
    // then does nothing.
    metronomeNode.store(
        dynamic_cast<mixer::nodes::Metronome*>(filterGraph->getPluginInstance(mixer::nodeids::metronome)));
    applyMetronomeSettings();
}

void HostingParts::disconnect()
{
    knownPlugins.removeChangeListener(this);
    if (metronomeSettings != nullptr)
        metronomeSettings->removeListener(this);
    // Clearing the pointer makes a second disconnect() skip the removal and turns
    // applyMetronomeSettings() into a no-op.
    metronomeSettings = nullptr;
}

void HostingParts::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &knownPlugins)
        saveKnownPluginList(knownPlugins, pluginCache.get());
}

void HostingParts::broadcasterChanged(Broadcaster& source)
{
    if (&source == metronomeSettings)
        applyMetronomeSettings();
}

void HostingParts::applyMetronomeSettings()
{
    auto* metronome = metronomeNode.load();
    if (metronome != nullptr && metronomeSettings != nullptr)
    {
        metronome->setEnabled(metronomeSettings->isEnabled());
        // The volume is held to the range 0 to 1: 1.7 becomes 1.0 and -0.2 becomes 0.0.
        metronome->setVolume((float)juce::jlimit(0.0, 1.0, metronomeSettings->getVolume()));
    }
}
