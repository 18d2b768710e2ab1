/*
 * Builds the document's objects, registers the saved ones as sections and turns their change
 * notices into snapshots for the audio side. The constructor makes what needs only the core, the
 * runtime and the mappings; registerSections adds the operator factory and the settings objects,
 * so it has to run before addPresetValidator and start, which dereference them. From then on
 * broadcasterChanged is the hub: it recognises the sender by address and refreshes the matching
 * snapshot. At the end disconnect takes the listeners off, and releaseFactoryAndRegistry clears
 * the borrowed pointers given to the curves and the patch.
 */
#include "core/root/DocumentParts.h"

#include "arrangement/AutomationCurveSourceProvider.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/AutomationItc.h"
#include "arrangement/Lanes.h"
#include "core/DocumentSections.h"
#include "core/DocumentState.h"
#include "core/PluginCore.h"
#include "core/RuntimeSnapshotBuilder.h"
#include "core/TavPresetValidator.h"
#include "core/root/DocumentReferences.h"
#include "core/root/MappingProviders.h"
#include "core/root/RealTimeRuntime.h"
#include "foundation/notification/AsyncButler.h"
#include "hosting/mixer/AudioEnabled.h"
#include "hosting/mixer/Mixer.h"
#include "library/Export.h"
#include "mappings/ControllerMappings.h"
#include "mappings/ProviderRegistryImpl.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "operators/BuiltInOperators.h"
#include "patch/ArrangerSettings.h"
#include "patch/CableCleanupJob.h"
#include "patch/DashboardSettings.h"
#include "patch/MetronomeSettings.h"
#include "patch/MixerSettings.h"
#include "patch/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "patch/RackSettings.h"
#include "patch/TransportSettings.h"
#include "patterns/Playlist.h"
#include "patterns/RtPlaylist.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/AudioPoolAppSettings.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/PoolSnapshotQueue.h"
#include "timing/scales/Scales.h"
#include "timing/scales/ScalesConduit.h"
#include "timing/time/Metre.h"

/** The controller mappings as the sequencer module drives them. Audio thread. */
class DocumentParts::EngineMappings : public SequencerModule::Mappings
{
public:
    explicit EngineMappings(ControllerMappings& mappings) : mappings(mappings) {}

    void handlePluginParameter(int index, double value) override
    {
        mappings.handlePluginParameter(index, value);
    }
    void handleNoteOn(int channel, int note) override { mappings.handleNoteOn(channel, note); }
    void handleNoteOff(int channel, int note) override { mappings.handleNoteOff(channel, note); }
    void handleMidiCc(int channel, int controller, int value) override
    {
        mappings.handleMidiCc(channel, controller, value);
    }
    void handleAutomationCurve(int curveId, double value) override
    {
        mappings.handleAutomationCurve(curveId, value);
    }

private:
    ControllerMappings& mappings;
};

// Order matters: later objects take references to earlier ones, as the curves do to asyncButler
// and the play sinks to playlist and patch. This constructor attaches no listener; connect,
// registerSections, start and followDocumentState do that step by step.
DocumentParts::DocumentParts(PluginCore& coreToServe, RealTimeRuntime& runtimeToFeed,
                             MappingProviders& mappings)
    : core(coreToServe), runtime(runtimeToFeed)
{
    asyncButler = std::make_unique<zu::AsyncButler>(&core.getParameterBroadcaster());
    automationCurves = std::make_unique<arrange::AutomationCurves>(*asyncButler);
    lanes = std::make_unique<arrange::Lanes>();
    scales = std::make_unique<scale::Scales>();
    scalesConduit = std::make_unique<scale::ScalesConduit>(*scales);
    audioPoolSettings = std::make_unique<audio::AudioPoolAppSettings>(core.getSettings());
    // With audio off the pool stays null, and registerSections then leaves the "AudioPool" section
    // out.
    if (mixer::isAudioEnabled())
        audioPool = std::make_unique<audio::AudioPool>();
    midiPool = std::make_unique<midi::Pool>();
    poolSnapshots = std::make_unique<midi::PoolSnapshotQueue>(*midiPool);
    patch = std::make_unique<Patch>(&mappings.getProviderRegistry(), &runtime.getInnerEventQueue());
    playlist = std::make_unique<pattern::Playlist>();
    automationCurveSources = std::make_unique<controller::AutomationCurveSourceProvider>(*automationCurves);
    playSinks = std::make_unique<controller::PlaySinkProvider>(*playlist, *patch, runtime.getRtPlaylist(),
                                                               runtime.getInnerEventQueue());
    controllerMappings = std::make_unique<ControllerMappings>(
        mappings.getSourceProviders(), mappings.getSinkProviders(), runtime.getInnerEventQueue());
    engineMappings = std::make_unique<EngineMappings>(*controllerMappings);
    automationItc = std::make_unique<arrange::AutomationItc>(*automationCurves);
    snapshotBuilder =
        std::make_unique<RuntimeSnapshotBuilder>(*patch, connectionStore, runtime.getSnapshotQueue(),
                                                 runtime.getConnectionChanges(), runtime.getCommandQueue());
    snapshotBuilder->setOrders(&runtime.getResetOrder(), &runtime.getTickOrder(),
                               &runtime.getProcessingOrder());
    snapshotBuilder->setTransactionFlag(&transactionFlag);
    fragmentExporter = std::make_unique<module::Export>(*patch);
    cableCleanupJob = std::make_unique<CableCleanupJob>(connectionStore);
}

DocumentParts::~DocumentParts() = default;

SequencerModule::Mappings& DocumentParts::getEngineMappings() noexcept
{
    return *engineMappings;
}

// Lends raw pointers while ownership stays here, so the services must not be used after these
// parts are gone. Scales go out through their conduit and the curves through automationItc, not
// directly.
void DocumentParts::fill(OperatorServices& services)
{
    auto& mine = services.document;
    mine.patch = patch.get();
    mine.scales = scalesConduit.get();
    mine.midiPool = midiPool.get();
    mine.controllerMappings = controllerMappings.get();
    mine.playlist = playlist.get();
    mine.automation = automationItc.get();
}

void DocumentParts::connect(MappingProviders& mappings)
{
    // Has to be in place before the first transaction ends, because broadcasterChanged learns of
    // the end only through this notice.
    transactionFlag.addListener(this);
    automationCurves->setSinkProviders(&mappings.getSinkProviders());
}

void DocumentParts::registerSections(DocumentSections& sections, mixer::Mixer& mixer,
                                     const OperatorServices& services)
{
    // The built-in operators are registered before the patch receives the factory below, so the
    // patch is not given an empty one.
    operatorFactory = std::make_unique<OperatorFactoryImpl>(services);
    operators::registerBuiltInOperators(*operatorFactory);

    rackSettings = std::make_unique<RackSettings>();
    sections.add("Mixer", mixer);
    sections.add("MidiPool", *midiPool);
    // Notices may arrive from here on; poolSnapshots already exists from the constructor, so a
    // change before start can be published.
    midiPool->addListener(this);
    if (audioPool != nullptr)
        sections.add("AudioPool", *audioPool);
    scales->addBuiltInScales();
    sections.add("Scales", *scales);
    patch->setFactory(operatorFactory.get());
    patch->addListener(this);
    sections.add("Patch", *patch);
    sections.add("RackSettings", *rackSettings);
    sections.add("Playlist", *playlist);

    dashboardChange = std::make_unique<Broadcaster>();
    metre = std::make_unique<Metre>();
    metre->addListener(this);
    sections.add("Metre", *metre);
    metronomeSettings = std::make_unique<MetronomeSettings>();
    sections.add("MetronomeSettings", *metronomeSettings);
    arrangerSettings = std::make_unique<ArrangerSettings>();
    sections.add("ArrangerSettings", *arrangerSettings);
    transportSettings = std::make_unique<TransportSettings>();
    sections.add("TransportSettings", *transportSettings);
    dashboardSettings = std::make_unique<DashboardSettings>(*patch, *dashboardChange);
    sections.add("PanelSettings", *dashboardSettings);
    mixerSettings = std::make_unique<MixerSettings>();
    sections.add("MixerSettings", *mixerSettings);
    sections.add("AutomationCurves", *automationCurves);
    sections.add("Lanes", *lanes);
    sections.add("RemoteMappings", *controllerMappings);
}

void DocumentParts::addPresetValidator(DocumentState& state)
{
    // The validator gets a raw pointer to these references, so they are made first and have to
    // live as long as it does.
    validatorReferences = std::make_unique<DocumentReferences>(*lanes, *automationCurves, *playlist);
    presetValidator =
        std::make_unique<preset::TavPresetValidator>(*patch, *rackSettings, validatorReferences.get());
    state.addValidator(presetValidator.get());
}

// Gives the audio side a first playlist, metre and MIDI pool snapshot without waiting for a
// change. The playlist is listened to only from here, after its first snapshot is posted. The
// patch snapshot is not built here; it follows from change notices.
void DocumentParts::start()
{
    rebuildRtPlaylist();
    rebuildMetreSnapshot();
    poolSnapshots->publish();
    playlist->addListener(this);
}

void DocumentParts::followDocumentState(DocumentState& state)
{
    // Lets broadcasterChanged tell a document notice from the others; until it is set, that branch
    // cannot match.
    followedState = &state;
    state.addListener(this);
}

// Mirrors connect, registerSections, start and followDocumentState. The metre is tested because it
// exists only after registerSections; the other objects date from the constructor.
void DocumentParts::disconnect(DocumentState& state)
{
    state.removeListener(this);
    playlist->removeListener(this);
    patch->removeListener(this);
    if (metre != nullptr)
        metre->removeListener(this);
    midiPool->removeListener(this);
    transactionFlag.removeListener(this);
    followedState = nullptr;
}

void DocumentParts::releaseFactoryAndRegistry()
{
    // The curves' sink providers leave the registry unannounced: the mappings go first.
    automationCurves->setSinkProviders(nullptr);
    patch->setFactory(nullptr);
}

void DocumentParts::flushAutomation()
{
    automationItc->handleUpdateNowIfNeeded();
}

// Only running out of memory is absorbed here; any other exception from rebuild goes on to the
// caller.
void DocumentParts::rebuildRuntimeSnapshot()
{
    try
    {
        snapshotBuilder->rebuild();
    }
    catch (const std::bad_alloc&)
    {
        // The audio thread keeps running the snapshot it has.
        core.log("Out of memory while compiling the patch");
    }
}

void DocumentParts::rebuildRtPlaylist()
{
    runtime.getRtPlaylist().postSnapshot(pattern::RtPlaylist::buildSnapshot(*playlist, *patch));
}

// Computes the snapshot from the current signatures and tempos into a fresh heap object, whose
// ownership is handed over with the call.
void DocumentParts::rebuildMetreSnapshot()
{
    runtime.getMetreSnapshots().post(std::make_unique<metre::MetreSnapshot>(
        metre::makeMetreSnapshot(metre->getTimeSignatures(), metre->getTempos())));
}

// The sender's address picks at most one branch, and an unknown sender changes nothing. A metre or
// followedState that is still null equals no sender's address, so its branch is simply not taken.
void DocumentParts::broadcasterChanged(Broadcaster& source)
{
    if (&source == patch.get())
        rebuildRuntimeSnapshot();
    else if (&source == &transactionFlag)
    {
        // Opening a transaction triggers no rebuild here; closing it does, to bring the snapshot
        // up to the finished edit.
        if (!transactionFlag.get())
            rebuildRuntimeSnapshot();
    }
    else if (&source == followedState)
    {
        // A new document ends whatever transaction the graph editor had open.
        if (transactionFlag.get())
        {
            // The explicit rebuild brings in the new document whether or not clearing the flag has
            // already sent its own notice.
            transactionFlag.set(false);
            rebuildRuntimeSnapshot();
        }
    }
    else if (&source == metre.get())
        rebuildMetreSnapshot();
    else if (&source == playlist.get())
        rebuildRtPlaylist();
    else if (&source == midiPool.get())
        poolSnapshots->publish();
}
