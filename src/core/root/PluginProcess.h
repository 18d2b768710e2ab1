#pragma once

#include "core/HostParameterChanges.h"
#include "core/ProcessBase.h"
#include "core/RuntimeSnapshot.h"
#include "core/SequencerModule.h"
#include "core/SnapshotQueue.h"
#include "foundation/Broadcaster.h"
#include "foundation/CommandQueue.h"
#include "foundation/Dictionary.h"
#include "foundation/MemoryPool.h"
#include "foundation/MessageQueue.h"
#include "foundation/PrintBuffer.h"
#include "patch/ConnectionSet.h"
#include "timing/MetreSnapshot.h"
#include "timing/Signature.h"
#include "timing/SpinFlag.h"
#include "values/Heap.h"
#include "values/ObjectFactory.h"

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
class Lanes;
} // namespace arrange
namespace controller
{
class SourceProviders;
class SinkProviders;
class ProviderRegistryImpl;
} // namespace controller
class ControllerMappings;
namespace mixer
{
class DpiUnawarePlugins;
class Mixer;
class MixerAppSettings;
} // namespace mixer
namespace pattern
{
class Playlist;
}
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
class SyncSources;
class SyncListener;
} // namespace midi
namespace audio
{
class AudioPool;
}
namespace scale
{
class Scales;
}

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

    void timerCallback() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void updateSignature(double position) override { updateSignature(position, 0); }
    void broadcasterChanged(Broadcaster& source) override;
    void setupEngineModules();
    void setupPerformanceParameters();
    void registerSections();
    void applyTransportSyncSettings();
    void readSettingsElement(const char* key, const std::function<void(const juce::XmlElement&)>& reader);
    void writeSettings();
    void copyIntoHostSource(const juce::MidiBuffer& sliceMidi);
    void maintainSignature(const juce::AudioPlayHead::PositionInfo& position);
    void renderGraph(juce::AudioBuffer<float>& slice, juce::MidiBuffer& midi);
    static void addAllNotesOff(juce::MidiBuffer& midi);
    static bool isAllNotesOff(const juce::uint8* data, int numBytes) noexcept;

    bool defaultNodesCreated = false;
    std::mt19937 random;
    juce::String nameHolder;
    juce::TimeSliceThread jobsThread{"jobs"};
    ui::MessageQueue messageQueue{8192};
    MessageQueueTimer messageQueueTimer{messageQueue};
    mutable SpinFlag signatureLock;
    metre::Signature signature;
    std::atomic<std::int32_t> resetRequest{0};
    std::unique_ptr<TavGraphPlayHead> graphPlayHead;
    std::unique_ptr<rt::MemoryPool> realtimePool;
    std::unique_ptr<vm::Heap> valueHeap;
    std::unique_ptr<vm::ObjectFactory> objectFactory;
    PrintBuffer printBuffer{32768};
    std::unique_ptr<MidiSourceRegistry> midiSources;
    std::unique_ptr<MidiSinkRegistry> midiSinks;
    std::shared_ptr<MidiSource> hostMidiSource;
    std::shared_ptr<GenericMidiOutput> hostMidiOutput;
    std::unique_ptr<zu::AsyncButler> asyncButler;
    std::unique_ptr<arrange::AutomationCurves> automationCurves;
    std::unique_ptr<arrange::Lanes> lanes;
    std::unique_ptr<controller::SourceProviders> sourceProviders;
    std::unique_ptr<controller::SinkProviders> sinkProviders;
    std::unique_ptr<controller::ProviderRegistryImpl> providerRegistry;
    std::unique_ptr<scale::Scales> scales;
    std::unique_ptr<audio::AudioPool> audioPool;
    std::unique_ptr<midi::Pool> midiPool;
    std::unique_ptr<mixer::Mixer> mixer;
    std::unique_ptr<mixer::MixerAppSettings> mixerAppSettings;
    SequencerModule* sequencerModule = nullptr;
    HostParameterChanges hostParameterChanges;
    RuntimeSnapshotQueue snapshotQueue;
    rt::CommandQueue commandQueue;
    std::unique_ptr<events::InnerEventQueue> innerEventQueue;
    std::unique_ptr<Patch> patch;
    std::unique_ptr<pattern::Playlist> playlist;
    std::unique_ptr<ControllerMappings> controllerMappings;
    std::unique_ptr<OperatorFactoryImpl> operatorFactory;
    ConnectionSet connectionStore;
    ConnectionChangeQueue connectionChanges;
    std::unique_ptr<RuntimeSnapshotBuilder> snapshotBuilder;
    MidiOutputSinkModule* midiOutputModule = nullptr;
    std::unique_ptr<Broadcaster> dashboardChange;
    std::unique_ptr<Metre> metre;
    SnapshotQueue<metre::MetreSnapshot> metreSnapshots;
    const metre::MetreSnapshot* currentMetre = nullptr;
    bool newMetreInSlice = false;
    std::unique_ptr<MetronomeSettings> metronomeSettings;
    std::unique_ptr<ArrangerSettings> arrangerSettings;
    std::unique_ptr<TransportSettings> transportSettings;
    std::unique_ptr<RackSettings> rackSettings;
    std::unique_ptr<DashboardSettings> dashboardSettings;
    std::unique_ptr<MixerSettings> mixerSettings;
    std::shared_ptr<juce::PropertiesFile> pluginCache;
    juce::KnownPluginList knownPlugins;
    std::unique_ptr<DocumentReferences> validatorReferences;
    std::unique_ptr<preset::TavPresetValidator> presetValidator;
    bool externalSync = false;
    juce::MidiBuffer graphMidi, panicMidi;
    std::atomic<bool> panicRequest{false};
    bool slicePanic = false;
    std::unique_ptr<TransportInfoSourceImpl> transportInfo;
    std::atomic<bool> signatureResyncRequest{false};
    std::unique_ptr<midi::SyncSources> syncSources;
    std::unique_ptr<PlayerSync> playerSync;
    std::unique_ptr<midi::SyncListener> syncListener;
    double currentTempo = 120.0;
    Dictionary layout;
    std::unique_ptr<mixer::DpiUnawarePlugins> dpiUnawarePlugins;
    std::mutex defaultNodesMutex;

    JUCE_DECLARE_NON_COPYABLE(PluginProcess)
};

/** Makes a new processor core; the caller owns it. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
