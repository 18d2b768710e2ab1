/*
 * Makes the document's members, joins them to each other and to the runtime, and turns their later
 * changes into snapshots for the audio thread. The calls build on each other: build() makes
 * members or reserves their slots, connect() and registerSections() use them, and
 * addPresetValidator() and start() need what registerSections() made. From then on
 * broadcasterChanged() picks the snapshot to rebuild by looking at who sent the change. At the end
 * disconnect() takes the listeners off, and releaseFactoryAndRegistry() clears the pointers lent
 * to the curves and the patch.
 */
#include "root/DocumentParts.h"

#include "arrangement/AutomationCurveSourceProvider.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/AutomationItc.h"
#include "arrangement/Lanes.h"
#include "core/PluginCore.h"
#include "core/document/DocumentSections.h"
#include "core/document/DocumentState.h"
#include "core/presets/TavPresetValidator.h"
#include "core/runtime/RuntimeSnapshotBuilder.h"
#include "foundation/notification/AsyncButler.h"
#include "hosting/mixer/AudioEnabled.h"
#include "hosting/mixer/Mixer.h"
#include "library/Export.h"
#include "lua/module/LuaOperators.h"
#include "mappings/ControllerMappings.h"
#include "mappings/ProviderRegistryImpl.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "operators/BuiltInOperators.h"
#include "patch/Patch.h"
#include "patch/cables/CableCleanupJob.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/DashboardChange.h"
#include "patch/settings/DashboardSettings.h"
#include "patch/settings/MetronomeSettings.h"
#include "patch/settings/MixerSettings.h"
#include "patch/settings/RackSettings.h"
#include "patch/settings/TransportSettings.h"
#include "patterns/Playlist.h"
#include "patterns/RtPlaylist.h"
#include "root/DocumentReferences.h"
#include "root/MappingProviders.h"
#include "root/RealTimeRuntime.h"
#include "root/TeardownStack.h"
#include "sequencers/SequencerOperators.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/AudioPoolAppSettings.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/PoolSnapshotQueue.h"
#include "timing/scales/Scales.h"
#include "timing/scales/ScalesConduit.h"
#include "timing/time/Metre.h"

#include <utility>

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
    // Hands the whole batch on in one call instead of looping over handleAutomationCurve().
    void handleAutomationCurves(const int* curveIds, const double* values, int count) override
    {
        mappings.handleAutomationCurves(curveIds, values, count);
    }

private:
    // Not owned: the mappings must be built before this adapter and outlive it.
    ControllerMappings& mappings;
};

// Only stores the references; the members come later, from build(), registerSections() and
// addPresetValidator().
DocumentParts::DocumentParts(PluginCore& coreToServe, RealTimeRuntime& runtimeToFeed,
                             MappingProviders& mappingsToUse)
    : core(coreToServe), runtime(runtimeToFeed), mappings(mappingsToUse)
{
}

DocumentParts::~DocumentParts() = default;

// Works through the list in the order given, so a member must stand after those it dereferences:
// asyncButler before automationCurves, scales before scalesConduit, midiPool before poolSnapshots,
// patch and playlist before playSinks. make() constructs the member on the spot, while hold()
// enters a slot that is still empty and is filled afterwards.
void DocumentParts::build(std::initializer_list<Member> members, TeardownStack& teardown)
{
    for (auto member : members)
        switch (member)
        {
        case Member::asyncButler:
            teardown.make("async butler", asyncButler, &core.getParameterBroadcaster());
            break;
        case Member::transactionFlag:
            teardown.make("broadcast flag", transactionFlag);
            break;
        case Member::automationCurves:
            teardown.make("automation curves", automationCurves, *asyncButler);
            break;
        case Member::lanes:
            teardown.make("lanes", lanes);
            break;
        case Member::automationCurveSources:
            teardown.make("automation curve source provider", automationCurveSources, *automationCurves);
            break;
        case Member::scales:
            teardown.make("scales", scales);
            break;
        case Member::scalesConduit:
            teardown.make("scales conduit", scalesConduit, *scales);
            break;
        case Member::audioPoolSettings:
            teardown.make("audio pool settings", audioPoolSettings, core.getSettings());
            break;
        case Member::audioPool:
            // The slot is entered even when audio is disabled. The pool then stays null, and
            // registerSections() leaves its section out.
            teardown.hold("audio pool", audioPool);
            if (mixer::isAudioEnabled())
                audioPool = std::make_unique<audio::AudioPool>();
            break;
        case Member::midiPool:
            teardown.make("MIDI pool", midiPool);
            break;
        case Member::poolSnapshots:
            teardown.make("pool snapshots", poolSnapshots, *midiPool);
            break;
        case Member::patch:
            teardown.make("patch", patch, &mappings.getProviderRegistry(), &runtime.getInnerEventQueue());
            break;
        case Member::connectionStore:
            teardown.make("connection store", connectionStore);
            break;
        case Member::playlist:
            teardown.make("playlist", playlist);
            break;
        case Member::playSinks:
            teardown.make("play sink provider", playSinks, *playlist, *patch, runtime.getRtPlaylist(),
                          runtime.getInnerEventQueue());
            break;
        case Member::controllerMappings:
            teardown.make("controller mappings", controllerMappings, mappings.getSourceProviders(),
                          mappings.getSinkProviders(), runtime.getInnerEventQueue());
            controllerMappings->setLog(core.getInstanceLog());
            break;
        case Member::engineMappings:
            teardown.make("engine mappings", engineMappings, *controllerMappings);
            break;
        case Member::automationItc:
            teardown.make("automation interconnect", automationItc, *automationCurves);
            break;
        case Member::operatorFactory:
            // Only the place in the teardown stack is taken here. The factory itself needs the
            // operator services, which registerSections() receives; the settings and the metre
            // below are filled there too.
            teardown.hold("operator factory", operatorFactory);
            break;
        case Member::metre:
            teardown.hold("metre", metre);
            break;
        case Member::metronomeSettings:
            teardown.hold("metronome settings", metronomeSettings);
            break;
        case Member::arrangerSettings:
            teardown.hold("arranger settings", arrangerSettings);
            break;
        case Member::transportSettings:
            teardown.hold("transport settings", transportSettings);
            break;
        case Member::rackSettings:
            teardown.hold("rack settings", rackSettings);
            break;
        case Member::dashboardChange:
            teardown.hold("panel change", dashboardChange);
            break;
        case Member::dashboardSettings:
            teardown.hold("panel settings", dashboardSettings);
            break;
        case Member::mixerSettings:
            teardown.hold("mixer view settings", mixerSettings);
            break;
        case Member::presetValidator:
            // One list entry covers two slots, because the validator is given a raw pointer to the
            // references. addPresetValidator() fills both in the same order.
            teardown.hold("validator references", validatorReferences);
            teardown.hold("preset validator", presetValidator);
            break;
        case Member::fragmentExporter:
            teardown.make("fragment exporter", fragmentExporter, *patch);
            break;
        case Member::snapshotBuilder:
            teardown
                .make("snapshot builder", snapshotBuilder, *patch, *connectionStore,
                      runtime.getSnapshotQueue(), runtime.getConnectionChanges(), runtime.getCommandQueue())
                .setOrders(&runtime.getResetOrder(), &runtime.getTickOrder(), &runtime.getProcessingOrder());
            // Dereferences an optional, so transactionFlag must come earlier in the list than
            // snapshotBuilder; on an empty optional this would be undefined behaviour.
            snapshotBuilder->setTransactionFlag(&*transactionFlag);
            break;
        case Member::cableCleanupJob:
            teardown.make("cable clean-up job", cableCleanupJob, *connectionStore);
            break;
        }
}

// Dereferences without a check: Member::engineMappings must have been built before the first call.
SequencerModule::Mappings& DocumentParts::getEngineMappings() noexcept
{
    return *engineMappings;
}

// Copies plain pointers, not ownership. A member that is not built yet goes in as null and is not
// filled in later by this method, so the members named here have to be built first.
void DocumentParts::fill(OperatorServices& services)
{
    auto& mine = services.document;
    mine.patch = patch.get();
    mine.scales = scalesConduit.get();
    mine.midiPool = midiPool.get();
    mine.poolSnapshots = poolSnapshots.get();
    mine.controllerMappings = controllerMappings.get();
    // The controller mappings are given out twice: as a document service above and here under the
    // mapping services.
    services.mappings.internalSourceEvents = controllerMappings.get();
    mine.playlist = playlist.get();
    mine.automation = automationItc.get();
}

// Needs transactionFlag and automationCurves from build(). The listener lets broadcasterChanged()
// hear a graph transaction end; the sink providers lent to the curves are taken back in
// releaseFactoryAndRegistry().
void DocumentParts::connect()
{
    transactionFlag->addListener(this);
    automationCurves->setSinkProviders(&mappings.getSinkProviders());
}

// Fills the slots that build() only held, apart from the validator's, and adds each section under
// its name. The members dereferenced here, such as midiPool, scales, patch, playlist, lanes and
// controllerMappings, must exist already.
void DocumentParts::registerSections(DocumentSections& sections, mixer::Mixer& mixer,
                                     const OperatorServices& services)
{
    // The built-in, Lua and sequencer operators are all registered before the patch is given the
    // factory further down.
    operatorFactory = std::make_unique<OperatorFactoryImpl>(services);
    operators::registerBuiltInOperators(*operatorFactory);
    lua::registerLuaOperators(*operatorFactory);
    sequencers::registerSequencerOperators(*operatorFactory);

    rackSettings = std::make_unique<RackSettings>();
    sections.add("Mixer", mixer);
    sections.add("MidiPool", *midiPool);
    midiPool->addListener(this);
    if (audioPool != nullptr)
        sections.add("AudioPool", *audioPool);
    scales->addBuiltInScales();
    sections.add("Scales", *scales);
    patch->setFactory(operatorFactory.get());
    patch->addListener(this);
    patch->addOpCollectionListener(this);
    sections.add("Patch", *patch);
    sections.add("RackSettings", *rackSettings);
    sections.add("Playlist", *playlist);

    // Comes before dashboardSettings, which takes it by reference below.
    dashboardChange = std::make_unique<DashboardChange>(*patch);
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

// Must follow registerSections(), which makes the rackSettings dereferenced here. The state
// receives a plain pointer, so the validator and its references have to live as long as the state
// may use them.
void DocumentParts::addPresetValidator(DocumentState& state)
{
    validatorReferences = std::make_unique<DocumentReferences>(*lanes, *automationCurves, *playlist, *patch);
    presetValidator =
        std::make_unique<preset::TavPresetValidator>(*patch, *rackSettings, validatorReferences.get());
    state.addValidator(presetValidator.get());
}

// Posts the first playlist, metre and pool snapshots directly, without waiting for a change to be
// announced. The metre exists only after registerSections().
void DocumentParts::start()
{
    rebuildRtPlaylist();
    rebuildMetreSnapshot();
    poolSnapshots->publish();
    // Listening starts after the first snapshot, which already holds whatever was put into the
    // playlist before this point.
    playlist->addListener(this);
}

// The pointer is kept so that broadcasterChanged() can recognise this state as the sender.
void DocumentParts::followDocumentState(DocumentState& state)
{
    followedState = &state;
    state.addListener(this);
}

// Takes back the listener registrations made in connect(), registerSections(), start() and
// followDocumentState().
void DocumentParts::disconnect(DocumentState& state)
{
    // A constructor that threw may have built only some members.
    state.removeListener(this);
    if (playlist != nullptr)
        playlist->removeListener(this);
    if (patch != nullptr)
    {
        patch->removeListener(this);
        patch->removeOpCollectionListener(this);
    }
    if (metre != nullptr)
        metre->removeListener(this);
    if (midiPool != nullptr)
        midiPool->removeListener(this);
    // The flag sits in an optional rather than behind a pointer, so has_value() tells whether
    // build() got as far as making it.
    if (transactionFlag.has_value())
        transactionFlag->removeListener(this);
    // A sender's address is never null, so from here on no change can match the document state's
    // branch in broadcasterChanged().
    followedState = nullptr;
}

// Reverses setSinkProviders() from connect() and setFactory() from registerSections(), so that the
// curves and the patch keep no pointer to the registry or the factory once those are destroyed.
// The null checks allow for a build that stopped early.
void DocumentParts::releaseFactoryAndRegistry()
{
    // The curves' sink providers leave the registry unannounced: the mappings go first.
    if (automationCurves != nullptr)
        automationCurves->setSinkProviders(nullptr);
    if (patch != nullptr)
        patch->setFactory(nullptr);
}

// This and the three methods below pass straight on to the core's document undo; no history is
// kept here.
bool DocumentParts::canUndo() const
{
    return core.getDocumentUndo().canUndo();
}

bool DocumentParts::canRedo() const
{
    return core.getDocumentUndo().canRedo();
}

void DocumentParts::undo()
{
    core.getDocumentUndo().undo();
}

void DocumentParts::redo()
{
    core.getDocumentUndo().redo();
}

// Delivers a waiting automation update now instead of when the message loop gets to it; as with
// JUCE's AsyncUpdater, nothing happens when none is pending.
void DocumentParts::flushAutomation()
{
    automationItc->handleUpdateNowIfNeeded();
}

// Compiles the patch into a new runtime snapshot through the builder. Running out of memory is
// logged and ends the attempt; any other exception goes on to the caller.
void DocumentParts::rebuildRuntimeSnapshot()
{
    // std::exchange() reads the flag and clears it in one step, so several removals cost one
    // playlist rebuild: after three sequencers are removed the flag is simply true, this call
    // rebuilds the playlist once, and the next call finds false and skips it.
    try
    {
        // The rebuild hands the removed operators over for destruction; the playlist snapshot without them
        // goes first, and the audio thread takes it before it lets them go.
        if (std::exchange(sequencerRemoved, false))
            rebuildRtPlaylist();

        snapshotBuilder->rebuild();
    }
    catch (const std::bad_alloc&)
    {
        // The audio thread keeps running the snapshot it has.
        core.log("Out of memory while compiling the patch");
    }
}

// Only notes the removal and leaves the work to the next rebuildRuntimeSnapshot(). The cast picks
// out the operators the playlist can play; for others, and for null, it gives null and the flag
// keeps its value. The operator must still be a whole object during this call, or the cast would
// not be valid.
void DocumentParts::operatorRemoved(Operator* op)
{
    if (dynamic_cast<pattern::RtPlaylist::Sequencer*>(op) != nullptr)
        sequencerRemoved = true;
}

// The snapshot is built in full on the calling thread and posted when finished. It draws on the
// patch as well as the playlist, which is why removing a sequencer calls for a new one even though
// the playlist itself announced nothing.
void DocumentParts::rebuildRtPlaylist()
{
    runtime.getRtPlaylist().postSnapshot(pattern::RtPlaylist::buildSnapshot(*playlist, *patch));
}

// Makes a complete snapshot from the current time signatures and tempos, whichever of them
// changed, and gives up its ownership to the runtime's queue.
void DocumentParts::rebuildMetreSnapshot()
{
    runtime.getMetreSnapshots().post(std::make_unique<metre::MetreSnapshot>(
        metre::makeMetreSnapshot(metre->getTimeSignatures(), metre->getTempos())));
}

// Compares the sender's address with each member, so one listener serves them all and an unknown
// sender is ignored. The patch, the transaction flag and the document state lead to the runtime
// snapshot; the metre, the playlist and the MIDI pool each refresh only their own.
void DocumentParts::broadcasterChanged(Broadcaster& source)
{
    if (&source == patch.get())
        rebuildRuntimeSnapshot();
    else if (&source == &*transactionFlag)
    {
        // Opening a transaction sets the flag to true and does nothing here; closing it sets false
        // and brings the rebuild.
        if (!transactionFlag->get())
            rebuildRuntimeSnapshot();
    }
    else if (&source == followedState)
    {
        // A new document ends whatever transaction the graph editor had open.
        if (transactionFlag->get())
        {
            // The flag is cleared before the rebuild, because the builder was given a pointer to
            // it. Calling the rebuild directly means the new document does not depend on when the
            // flag's own change is heard.
            transactionFlag->set(false);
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
