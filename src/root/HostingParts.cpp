/*
 * Builds the plug-in hosting objects and keeps two pairs in step: the known plug-in list with its
 * cache file, and the metronome node with its settings. After build(), openPluginCache() has to
 * precede loadKnownPlugins(), which reads the cache and then subscribes to the list.
 * followMetronome() only subscribes, so it belongs before createDefaultNodes(), which finds the
 * node and applies the settings for the first time. Later changes arrive through the two listener
 * callbacks until disconnect() ends both subscriptions, which must happen while the list and the
 * settings still exist.
 */
#include "root/HostingParts.h"

#include "core/PluginCore.h"
#include "root/DocumentParts.h"
#include "root/MappingProviders.h"
#include "root/RealTimeRuntime.h"
#include "root/TavGraphPlayHead.h"
#include "root/TeardownStack.h"
#include "widgets/popup/ShowAlertMessage.h"
#include "hosting/PluginCache.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/InternalPluginFormat.h"
#include "hosting/mixer/AudioEnabled.h"
#include "hosting/mixer/DpiUnawarePlugins.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/MixerAppSettings.h"
#include "hosting/mixer/NodeIds.h"
#include "hosting/mixer/PluginScanner.h"
#include "hosting/mixer/ScanServerInstaller.h"
#include "hosting/mixer/nodes/CvOutFormat.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "hosting/mixer/nodes/MixerFormats.h"
#include "mappings/base/SinkProviders.h"
#include "patch/settings/MetronomeSettings.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/pools/AudioFileWriter.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/AudioPoolAppSettings.h"
#include "timing/pools/MidiPool.h"

HostingParts::HostingParts(PluginCore& coreToServe, int outputChannels, RealTimeRuntime& runtimeToUse,
                           MappingProviders& mappingsToUse, DocumentParts& documentToUse)
    : core(coreToServe), numOutputChannels(outputChannels), runtime(runtimeToUse), mappings(mappingsToUse),
      document(documentToUse)
{
}

HostingParts::~HostingParts() = default;

void HostingParts::build(std::initializer_list<Member> members, TeardownStack& teardown,
                         juce::TimeSliceThread& jobs)
{
    for (auto member : members)
        switch (member)
        {
        case Member::formatManager:
        {
            auto& formats = teardown.make("plug-in formats", formatManager);
            // The manager takes ownership of the formats passed as raw pointers and deletes them
            // with itself.
            formats.addFormat(new InternalPluginFormat());
            formats.addFormat(new mixer::nodes::MixerFormats());
            formats.addFormat(new mixer::nodes::CvOutFormat());
            formats.addDefaultFormats();
            break;
        }
        case Member::pluginCache:
            // Only the place in the release order is taken here; the pointer stays empty until
            // openPluginCache().
            teardown.hold("plug-in cache", pluginCache);
            break;
        case Member::knownPlugins:
            teardown.make("known plug-ins", knownPlugins);
            break;
        case Member::pluginScanner:
        {
            // The scanner reaches the installer and the alert through these callbacks. The lambda
            // captures nothing, so it depends on no object's lifetime.
            mixer::PluginScanner::Services services;
            services.installServer = &scanserver::install;
            services.showWarning = [](const juce::String& text) { showAlertMessage(2, text, nullptr, nullptr); };
            teardown.make("plug-in scanner", pluginScanner, *knownPlugins, std::move(services));
            break;
        }
        case Member::filterGraph:
            // The known list and the format manager are dereferenced here, so their cases must
            // come earlier in the list.
            teardown.make("plug-in graph", filterGraph, 0, numOutputChannels, *knownPlugins, *formatManager,
                          core.getInstanceLog());
            break;
        case Member::mixer:
        {
            // Without audio the recorder stays null and the mixer is handed an empty pointer;
            // otherwise the mixer takes over ownership of the writer.
            std::unique_ptr<audio::AudioFileWriter> recorder;
            if (mixer::isAudioEnabled())
                recorder = std::make_unique<audio::AudioFileWriter>(
                    document.getAudioPool(), document.getAudioPoolAppSettings(), core.getDocumentMutex(),
                    core.getInstanceLog());
            teardown.make("mixer", mixer, core.getParameterBroadcaster(), runtime.getMidiSourceRegistry(),
                          runtime.getMidiSinkRegistry(), std::move(recorder), *filterGraph,
                          mappings.getSinkProviders(), document.getMidiPool(), jobs, core);
            break;
        }
        case Member::mixerAppSettings:
            teardown.make("mixer settings", mixerAppSettings, mixer.get(), core.getSettings());
            break;
        case Member::dpiUnawarePlugins:
            teardown.make("DPI-unaware plug-ins", dpiUnawarePlugins);
            break;
        }
}

void HostingParts::fill(OperatorServices& services)
{
    // The graph and the mixer each fill two services, so operators reach the same object through
    // either pointer. All are non-owning, and null if the member has not been built.
    services.hosting.filterGraph = filterGraph.get();
    services.hosting.mixer = mixer.get();
    services.hosting.cvOutputs = mixer.get();
    services.hosting.pluginParameters = filterGraph.get();
}

void HostingParts::connect(RealTimeRuntime& runtime)
{
    filterGraph->setPlayHead(&runtime.getGraphPlayHead());
}

void HostingParts::followMetronome(MetronomeSettings& settings)
{
    // The pointer is kept both to recognise the sender in broadcasterChanged() and to unsubscribe
    // later, so the settings must live until disconnect().
    metronomeSettings = &settings;
    metronomeSettings->addListener(this);
}

void HostingParts::openPluginCache()
{
    pluginCache = openPluginCacheFile();
}

void HostingParts::loadKnownPlugins()
{
    // Loading comes before subscribing, because the list posts change messages only when it has
    // listeners; the other order would write the list just read straight back to the cache.
    loadKnownPluginList(pluginCache.get(), *knownPlugins);
    knownPlugins->addChangeListener(this);
}

void HostingParts::createDefaultNodes()
{
    mixer->createDefaultNodes();
    // The cast gives null when the graph has no such node or one of another type. The store
    // publishes the pointer to other threads, which read it through getMetronomeNode().
    metronomeNode.store(
        dynamic_cast<mixer::nodes::Metronome*>(filterGraph->getPluginInstance(mixer::nodeids::metronome)));
    // Setting changes that came before the node existed had no effect, so the current values are
    // applied now.
    applyMetronomeSettings();
}

void HostingParts::disconnect()
{
    // The list may not have been built yet when teardown starts, and removing a listener that was
    // never added does nothing.
    if (knownPlugins.has_value())
        knownPlugins->removeChangeListener(this);
    if (metronomeSettings != nullptr)
        metronomeSettings->removeListener(this);
    // Clearing the pointer makes a second call harmless and turns applyMetronomeSettings() into a
    // no-op.
    metronomeSettings = nullptr;
}

void HostingParts::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Each notification saves the whole list, not the difference. Messages are delivered
    // asynchronously and merged, so several quick changes can end in one save.
    if (source == &*knownPlugins)
        saveKnownPluginList(*knownPlugins, pluginCache.get());
}

void HostingParts::broadcasterChanged(Broadcaster& source)
{
    if (&source == metronomeSettings)
        applyMetronomeSettings();
}

void HostingParts::applyMetronomeSettings()
{
    // Does nothing until both the node and the settings are known, so callers need not check.
    auto* metronome = metronomeNode.load();
    if (metronome != nullptr && metronomeSettings != nullptr)
    {
        metronome->setEnabled(metronomeSettings->isEnabled());
        // The volume is limited to 0 to 1 before narrowing to float: 1.3 becomes 1.0, -0.2 becomes
        // 0.0 and 0.5 passes unchanged.
        metronome->setVolume((float)juce::jlimit(0.0, 1.0, metronomeSettings->getVolume()));
    }
}
