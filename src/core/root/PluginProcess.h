#pragma once

#include "core/GraphOrder.h"
#include "core/HostParameterChanges.h"
#include "core/ProcessBase.h"
#include "core/RuntimeSnapshot.h"
#include "core/SequencerModule.h"
#include "core/SnapshotQueue.h"
#include "foundation/notification/BroadcastFlag.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/queues/CommandQueue.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/memory/MemoryPool.h"
#include "foundation/queues/MessageQueue.h"
#include "foundation/logging/PrintBuffer.h"
#include "patch/ConnectionSet.h"
#include "timing/time/MetreSnapshot.h"
#include "timing/time/Signature.h"
#include "timing/midi/SpinFlag.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <random>

class Metre;
class MetronomeSettings;
class ArrangerSettings;
class TransportSettings;
class RackSettings;
class MixerSettings;
class MidiSource;
class MidiOutputSinkModule;
class RuntimeSnapshotBuilder;
class OperatorFactoryImpl;
class Patch;
class DashboardSettings;
class DocumentReferences;
class CableCleanupJob;
class ControllerMapper;
namespace module
{
class Export;
}
namespace presetfinder
{
class PresetNavigator;
class RecentPresets;
} // namespace presetfinder
namespace ui
{
class OpenModule;
class SelectedPlayItems;
class UiState;
} // namespace ui
class KeyPressEvents;
class KeyStates;
class OperatorSelection;
class InspectedModule;
class SelectedCables;
namespace console
{
class Entries;
}
namespace patch
{
class CableChangeEvents;
class Debugger;
} // namespace patch
namespace events
{
class InnerEventQueue;
}
namespace preset
{
class TavPresetValidator;
}
namespace zu
{
class AsyncButler;
}
namespace arrange
{
class AutomationCurves;
class ArrLanes;
class ArrLanesSelection;
class AutomationItc;
class Lanes;
} // namespace arrange
namespace controller
{
class AutomationCurveSourceProvider;
class ExternalParameterSinkProvider;
class InternalMappingSources;
class KeySourceProvider;
class MidiCcSourceProvider;
class MidiNoteSourceProvider;
class PlaySinkProvider;
class PluginParameterSourceProvider;
class ProviderRegistryImpl;
class SinkProviders;
class SourceProviders;
class TransportSinkProvider;
} // namespace controller
class ControllerMappings;
class FilterGraph;
namespace mixer
{
class DpiUnawarePlugins;
class Mixer;
class MixerAppSettings;
class PluginScanner;
class Selection;
namespace nodes
{
class Metronome;
}
} // namespace mixer
namespace pattern
{
class Playlist;
class RtPlaylist;
} // namespace pattern
class MidiSourceRegistry;
class MidiSinkRegistry;
class GenericMidiOutput;
namespace transport
{
class TransportInfoSource;
}
namespace midi
{
class Pool;
class PoolSnapshotQueue;
class SyncSources;
class SyncListener;
} // namespace midi
namespace audio
{
class AudioPool;
class AudioPoolAppSettings;
} // namespace audio
namespace scale
{
class Scales;
class ScalesConduit;
} // namespace scale

/**
    The concrete processor core, made once by the standalone window and once
    per plug-in instance by the host's wrapper (createPluginFilter). Its
    constructor builds the document sections, the host parameters and buses,
    the command table with the user's "KeyBindings", the "jobs" thread and the
    timers, logging each step; its destructor writes "Layout", "KeyBindings"
    and "DpiUnawarePlugins" back to the settings file.

    Message thread, except the juce::AudioProcessor processing calls.
*/
class PluginProcess : public ProcessBase,
                      public metre::SignatureSource,
                      private SequencerModule::SignatureUpdater,
                      private Broadcaster::Listener,
                      private juce::ChangeListener,
                      private juce::Timer
{
public:
    class TavGraphPlayHead;
    class TransportInfoSourceImpl;

    static constexpr int numHostParameters = 256;
    static constexpr int numOutputBuses = 16;
    /** Module ids of the engine's sequencer module (input chain) and MIDI output module (output chain). */
    static constexpr int sequencerModuleId = 3;
    static constexpr int midiOutputModuleId = 4;
    /** The longest system-exclusive message the "Host" MIDI source takes in. */
    static constexpr int maxHostSysexBytes = 4096;
    static constexpr int maxRecentPresets = 20;

    PluginProcess();
    ~PluginProcess() override;

    juce::AudioProcessorEditor* createEditor() override;

    /** When the audio pool keeps recordings with the preset, its folder becomes
        the one beside the file named after it ("Song.xml": "Song"). True: saving goes on.
    */
    bool presetSaved(const juce::File& file) override;
    audio::AudioPool& getAudioPool() noexcept { return *audioPool; }

    /** The plug-ins found so far, read from the plug-in cache at construction;
        every change is written back to the cache (asynchronously, on the message thread).
    */
    juce::KnownPluginList& getKnownPluginList() noexcept { return knownPlugins; }
    /** The program's own formats (I/O processors, mixer nodes, CV output), then the platform's. */
    juce::AudioPluginFormatManager& getFormatManager() noexcept { return formatManager; }
    /** The graph of the mixer and the hosted plug-ins, rendered after the patch in every slice. */
    FilterGraph& getFilterGraph() noexcept { return *filterGraph; }
    mixer::PluginScanner& getPluginScanner() noexcept { return *pluginScanner; }

    /** The MIDI inputs whose beat clock the standalone transport follows and the
        listener that follows them; both null in a plug-in.
    */
    midi::SyncSources* getSyncSources() noexcept { return syncSources.get(); }
    midi::SyncListener* getSyncListener() noexcept { return syncListener.get(); }
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    /** Output buses only: up to 16, at least one. */
    bool canAddBus(bool isInput) const override;
    bool canRemoveBus(bool isInput) const override;

    juce::TimeSliceThread& getJobsThread() noexcept { return jobsThread; }
    ui::MessageQueue& getMessageQueue() noexcept { return messageQueue; }
    Dictionary& getLayout() noexcept { return layout; }

    /** Creates the mixer's default nodes once; later calls do nothing. */
    void createDefaultMixerNodes();
    bool haveDefaultMixerNodes() const noexcept { return defaultNodesCreated; }

    /** The bus layout of the core: 16 stereo outputs, only the first enabled. */
    static BusesProperties makeBusesProperties();

    /** Message thread: the next slice sends all-notes-off on channels 1 to 16,
        to the host and to the plug-in graph, once.
    */
    void requestPanic() noexcept;

    Patch& getPatch() noexcept { return *patch; }
    events::InnerEventQueue& getInnerEventQueue() noexcept { return *innerEventQueue; }
    MidiSourceRegistry& getMidiSourceRegistry() noexcept { return *midiSources; }
    MidiSinkRegistry& getMidiSinkRegistry() noexcept { return *midiSinks; }
    PrintBuffer& getPrintBuffer() noexcept { return printBuffer; }
    /** The engine's modules that run the patch and deliver its MIDI; null only if their setup failed. */
    SequencerModule* getSequencerModule() noexcept { return sequencerModule; }
    MidiOutputSinkModule* getMidiOutputModule() noexcept { return midiOutputModule; }
    const HostParameterChanges& getHostParameterChanges() const noexcept { return hostParameterChanges; }
    vm::Heap& getValueHeap() noexcept { return *valueHeap; }

    /** Message thread: compiles the patch into a new runtime snapshot for the audio thread. */
    void rebuildRuntimeSnapshot();
    /** Message thread: hands the playlist's launchable columns to the audio thread. */
    void rebuildRtPlaylist();
    /** Message thread: hands the metre's current tempos and signatures to the audio thread. */
    void rebuildMetreSnapshot();
    Metre& getMetre() noexcept { return *metre; }

    // The core's services for the editor and its pages; each lives as long as the core.
    scale::Scales& getScales() noexcept { return *scales; }
    zu::AsyncButler& getAsyncButler() noexcept { return *asyncButler; }
    mixer::Mixer& getMixer() noexcept { return *mixer; }
    MetronomeSettings& getMetronomeSettings() noexcept { return *metronomeSettings; }
    ArrangerSettings& getArrangerSettings() noexcept { return *arrangerSettings; }
    TransportSettings& getTransportSettings() noexcept { return *transportSettings; }
    RackSettings& getRackSettings() noexcept { return *rackSettings; }
    /** What the panel editor broadcasts on when the dashboard changes. */
    Broadcaster& getDashboardChange() noexcept { return *dashboardChange; }
    DashboardSettings& getDashboardSettings() noexcept { return *dashboardSettings; }
    ControllerMappings& getControllerMappings() noexcept { return *controllerMappings; }
    /** The mapping sources and targets by owner id: the core's own, then every operator's. */
    controller::SourceProviders& getSourceProviders() noexcept { return *sourceProviders; }
    controller::SinkProviders& getSinkProviders() noexcept { return *sinkProviders; }
    /** The source providers of the internal mapper operators, as they come and go. */
    controller::InternalMappingSources& getInternalMappingSources() noexcept
    {
        return *internalMappingSources;
    }
    graph::Order& getResetOrder() noexcept { return resetOrder; }
    graph::Order& getTickOrder() noexcept { return tickOrder; }
    graph::Order& getProcessingOrder() noexcept { return processingOrder; }
    /** Set while the graph editor holds a transaction open: patch edits wait for its end. */
    types::BroadcastFlag& getTransactionFlag() noexcept { return transactionFlag; }
    console::Entries& getConsoleEntries() noexcept { return *consoleEntries; }
    audio::AudioPoolAppSettings& getAudioPoolAppSettings() noexcept { return *audioPoolSettings; }
    midi::Pool& getMidiPool() noexcept { return *midiPool; }
    pattern::Playlist& getPlaylist() noexcept { return *playlist; }
    patch::Debugger& getDebugger() noexcept { return *debugger; }
    OperatorSelection& getOperatorSelection() noexcept { return *operatorSelection; }
    InspectedModule& getInspectedModule() noexcept { return *inspectedModule; }
    SelectedCables& getSelectedCables() noexcept { return *selectedCables; }
    patch::CableChangeEvents& getCableChangeEvents() noexcept { return *cableChangeEvents; }
    ui::OpenModule& getOpenModule() noexcept { return *openModule; }
    ui::UiState& getUiState() noexcept { return *uiState; }
    mixer::Selection& getMixerSelection() noexcept { return *mixerSelection; }
    ui::SelectedPlayItems& getSelectedPlayItems() noexcept { return *selectedPlayItems; }
    arrange::ArrLanes& getArrangementLanes() noexcept { return *arrangementLanes; }
    arrange::ArrLanesSelection& getLaneSelection() noexcept { return *laneSelection; }
    module::Export& getFragmentExporter() noexcept { return *fragmentExporter; }
    ControllerMapper& getControllerMapper() noexcept { return *controllerMapper; }
    presetfinder::RecentPresets& getRecentPresets() noexcept { return *recentPresets; }
    presetfinder::PresetNavigator& getPresetNavigator() noexcept { return *presetNavigator; }

    /** Puts a tagged preset location first in the recent presets, merged with what other instances saved;
        true when the settings were written. */
    bool addToRecentPresets(const juce::String& location) override;

    /** A warning in the program's alert box, only while an editor is open. */
    void showAlert(const juce::String& text) override;
    /** Held computer-keyboard keys and key presses, from the editor to the key operators. */
    KeyStates& getKeyStates() noexcept { return *keyStates; }
    KeyPressEvents& getKeyPressEvents() noexcept { return *keyPressEvents; }
    pattern::RtPlaylist& getRtPlaylist() noexcept { return *rtPlaylist; }
    arrange::AutomationItc& getAutomationItc() noexcept { return *automationItc; }
    /** A name the editor may keep with the core; empty at construction. */
    juce::String& getNameHolder() noexcept { return nameHolder; }
    TavGraphPlayHead& getGraphPlayHead() noexcept { return *graphPlayHead; }
    transport::TransportInfoSource& getTransportInfoSource() noexcept;

    // metre::SignatureSource: any thread, a copy under the spin flag.
    metre::Signature getSignature() const override;
    void setSignature(const metre::Signature& signature) override;

    /** Audio thread: recomputes the signature at a position. */
    void updateSignature(double ppq, int sampleOffset);

protected:
    void numChannelsChanged(int inputs, int outputs) override;
    void handleNoteOn(int samplePos, int note, juce::uint8 velocity, int channel) override;
    void handleNoteOff(int samplePos, int note, int channel) override;
    void handleAllNotesOff(int samplePos, int channel) override;
    void handleController(int samplePos, const ControllerAddress& address, float value) override;
    void handlePolyPressure(int samplePos, const ControllerAddress& address, int note, float value) override;
    void handleParameterChange(int samplePos, int parameterIndex, float value) override;
    void processBlockSlice(juce::AudioBuffer<float>& slice, juce::MidiBuffer& sliceMidi) override;
    void renderHostedGraph(juce::AudioBuffer<float>& slice, juce::MidiBuffer& sliceMidi) override;
    void beginSlice(float sampleRate, int numSamples) override;
    void prepareForNewDocument() override;
    void prepareProcessing(double sampleRate, int blockSize) override;
    void releaseProcessing() override;
    void resetEngine() override;

private:
    /** Hands the audio thread's UI messages to their listeners. */
    class MessageQueueTimer : public juce::Timer
    {
    public:
        explicit MessageQueueTimer(ui::MessageQueue& queue) : queue(queue) {}
        void timerCallback() override { queue.dispatch(); }

    private:
        ui::MessageQueue& queue;
    };

    class PlayerSync;
    class PatchSourceNames;
    class EngineMappings;

    void timerCallback() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void updateSignature(double position) override { updateSignature(position, 0); }
    void broadcasterChanged(Broadcaster& source) override;
    void setupEngineModules();
    void setupPerformanceParameters();
    void setupMappingSourcesAndSinks();
    void registerSections();
    void applyTransportSyncSettings();
    void applyMetronomeSettings();
    void applyArrangerLoop();
    void readSettingsElement(const char* key, const std::function<void(const juce::XmlElement&)>& reader);
    void writeSettings();
    void copyIntoHostSource(const juce::MidiBuffer& sliceMidi);
    void maintainSignature(const juce::AudioPlayHead::PositionInfo& position);
    void renderGraph(juce::AudioBuffer<float>& slice, juce::MidiBuffer& midi);
    static void addAllNotesOff(juce::MidiBuffer& midi);
    static bool isAllNotesOff(const juce::uint8* data, int numBytes) noexcept;

    // Declared in the order of construction; destroyed in reverse.
    bool defaultNodesCreated = false;
    std::mt19937 random;
    std::unique_ptr<zu::AsyncButler> asyncButler;
    juce::String nameHolder;
    juce::TimeSliceThread jobsThread{"jobs"};
    ui::MessageQueue messageQueue{8192};
    MessageQueueTimer messageQueueTimer{messageQueue};
    types::BroadcastFlag transactionFlag;
    std::unique_ptr<arrange::AutomationCurves> automationCurves;
    std::unique_ptr<controller::MidiCcSourceProvider> midiCcSources;
    std::unique_ptr<controller::MidiNoteSourceProvider> midiNoteSources;
    std::unique_ptr<controller::PluginParameterSourceProvider> pluginParameterSources;
    std::unique_ptr<controller::KeySourceProvider> keySources;
    std::unique_ptr<arrange::Lanes> lanes;
    std::unique_ptr<controller::AutomationCurveSourceProvider> automationCurveSources;
    HostParameterChanges hostParameterChanges;
    std::unique_ptr<controller::ExternalParameterSinkProvider> externalParameterSinks;
    std::unique_ptr<controller::TransportSinkProvider> transportSinks;
    std::unique_ptr<controller::SourceProviders> sourceProviders;
    std::unique_ptr<controller::SinkProviders> sinkProviders;
    std::unique_ptr<controller::ProviderRegistryImpl> providerRegistry;
    mutable SpinFlag signatureLock;
    metre::Signature signature;
    std::atomic<std::int32_t> resetRequest{0};
    std::unique_ptr<TavGraphPlayHead> graphPlayHead;
    std::unique_ptr<rt::MemoryPool> realtimePool;
    std::unique_ptr<vm::Heap> valueHeap;
    std::unique_ptr<vm::ObjectFactory> objectFactory;
    PrintBuffer printBuffer{32768};
    std::unique_ptr<PatchSourceNames> consoleSourceNames;
    std::unique_ptr<console::Entries> consoleEntries;
    std::unique_ptr<scale::Scales> scales;
    std::unique_ptr<scale::ScalesConduit> scalesConduit;
    std::unique_ptr<MidiSourceRegistry> midiSources;
    std::unique_ptr<MidiSinkRegistry> midiSinks;
    std::shared_ptr<MidiSource> hostMidiSource;
    std::shared_ptr<GenericMidiOutput> hostMidiOutput;
    std::unique_ptr<audio::AudioPoolAppSettings> audioPoolSettings;
    std::unique_ptr<audio::AudioPool> audioPool;
    std::unique_ptr<midi::Pool> midiPool;
    juce::AudioPluginFormatManager formatManager;
    std::shared_ptr<juce::PropertiesFile> pluginCache;
    juce::KnownPluginList knownPlugins;
    std::unique_ptr<mixer::PluginScanner> pluginScanner;
    std::unique_ptr<FilterGraph> filterGraph;
    std::unique_ptr<mixer::Mixer> mixer;
    std::unique_ptr<mixer::MixerAppSettings> mixerAppSettings;
    SequencerModule* sequencerModule = nullptr;
    graph::Order resetOrder, tickOrder, processingOrder;
    RuntimeSnapshotQueue snapshotQueue;
    rt::CommandQueue commandQueue;
    std::unique_ptr<KeyPressEvents> keyPressEvents;
    std::unique_ptr<KeyStates> keyStates;
    std::unique_ptr<midi::PoolSnapshotQueue> poolSnapshots;
    std::unique_ptr<events::InnerEventQueue> innerEventQueue;
    std::unique_ptr<controller::InternalMappingSources> internalMappingSources;
    std::unique_ptr<Patch> patch;
    ConnectionSet connectionStore;
    std::unique_ptr<patch::CableChangeEvents> cableChangeEvents;
    std::unique_ptr<pattern::Playlist> playlist;
    std::unique_ptr<pattern::RtPlaylist> rtPlaylist;
    std::unique_ptr<controller::PlaySinkProvider> playSinks;
    std::unique_ptr<ControllerMappings> controllerMappings;
    std::unique_ptr<EngineMappings> engineMappings;
    std::unique_ptr<patch::Debugger> debugger;
    std::unique_ptr<arrange::AutomationItc> automationItc;
    std::unique_ptr<OperatorFactoryImpl> operatorFactory;
    std::unique_ptr<Metre> metre;
    std::unique_ptr<MetronomeSettings> metronomeSettings;
    std::unique_ptr<ArrangerSettings> arrangerSettings;
    std::unique_ptr<TransportSettings> transportSettings;
    std::unique_ptr<RackSettings> rackSettings;
    std::unique_ptr<Broadcaster> dashboardChange;
    std::unique_ptr<DashboardSettings> dashboardSettings;
    std::unique_ptr<MixerSettings> mixerSettings;
    std::unique_ptr<DocumentReferences> validatorReferences;
    std::unique_ptr<preset::TavPresetValidator> presetValidator;
    MidiOutputSinkModule* midiOutputModule = nullptr;
    bool externalSync = false;
    std::atomic<mixer::nodes::Metronome*> metronomeNode{nullptr};
    SnapshotQueue<metre::MetreSnapshot> metreSnapshots;
    const metre::MetreSnapshot* currentMetre = nullptr;
    bool newMetreInSlice = false;
    juce::MidiBuffer graphMidi, panicMidi;
    std::atomic<bool> panicRequest{false};
    bool slicePanic = false;
    std::unique_ptr<TransportInfoSourceImpl> transportInfo;
    std::unique_ptr<ControllerMapper> controllerMapper;
    std::atomic<bool> signatureResyncRequest{false};
    std::unique_ptr<module::Export> fragmentExporter;
    ConnectionChangeQueue connectionChanges;
    std::unique_ptr<RuntimeSnapshotBuilder> snapshotBuilder;
    std::unique_ptr<midi::SyncSources> syncSources;
    std::unique_ptr<PlayerSync> playerSync;
    std::unique_ptr<midi::SyncListener> syncListener;
    Dictionary layout;
    std::unique_ptr<OperatorSelection> operatorSelection;
    std::unique_ptr<InspectedModule> inspectedModule;
    std::unique_ptr<ui::OpenModule> openModule;
    std::unique_ptr<SelectedCables> selectedCables;
    std::unique_ptr<ui::UiState> uiState;
    std::unique_ptr<mixer::Selection> mixerSelection;
    std::unique_ptr<ui::SelectedPlayItems> selectedPlayItems;
    std::unique_ptr<arrange::ArrLanes> arrangementLanes;
    std::unique_ptr<arrange::ArrLanesSelection> laneSelection;
    double currentTempo = 120.0;
    std::unique_ptr<CableCleanupJob> cableCleanupJob;
    std::unique_ptr<mixer::DpiUnawarePlugins> dpiUnawarePlugins;
    // The preset library is built above the core, so its two objects live here.
    std::unique_ptr<presetfinder::RecentPresets> recentPresets;
    std::unique_ptr<presetfinder::PresetNavigator> presetNavigator;

    JUCE_DECLARE_NON_COPYABLE(PluginProcess)
};

/** Makes a new processor core; the caller owns it. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
