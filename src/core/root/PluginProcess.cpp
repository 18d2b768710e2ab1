/*
 * Assembles the plug-in or standalone program around one audio processor and takes it apart at the
 * end. The constructor creates the parts in dependency order, lends them to operators and engine
 * modules as plain pointers, registers the document sections, then starts the jobs thread and
 * timers. Later changes arrive in broadcasterChanged(), which turns edited document data into
 * snapshots for playback or settings for the player, play head and metronome. The default mixer
 * nodes are made once, by whichever of start-up, timer or editor comes first. The destructor cuts
 * the links to the engine before the parts go away.
 */
#include "core/root/PluginProcess.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "arrangement/AutomationCurveSourceProvider.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/AutomationItc.h"
#include "arrangement/Lanes.h"
#include "core/FactoryPresets.h"
#include "core/HostParameter.h"
#include "core/MidiOutputSinkModule.h"
#include "core/Player.h"
#include "core/RuntimeSnapshotBuilder.h"
#include "core/TavPresetValidator.h"
#include "core/WrapperType.h"
#include "core/root/DocumentReferences.h"
#include "core/root/TavGraphPlayHead.h"
#include "core/root/TransportInfoSourceImpl.h"
#include "core/root/UIEditor.h"
#include "editor/OpenModule.h"
#include "editor/ShowAlertMessage.h"
#include "editor/UiState.h"
#include "foundation/notification/AsyncButler.h"
#include "foundation/logging/ConsoleEntries.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/Settings.h"
#include "hosting/PluginCache.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/InternalPluginFormat.h"
#include "hosting/mixer/AudioEnabled.h"
#include "hosting/mixer/DpiUnawarePlugins.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/MixerAppSettings.h"
#include "hosting/mixer/NodeIds.h"
#include "hosting/mixer/PluginScanner.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/nodes/CvOutFormat.h"
#include "hosting/mixer/nodes/CvOutNode.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "hosting/mixer/nodes/MixerFormats.h"
#include "library/Export.h"
#include "library/PresetNavigator.h"
#include "library/RecentPresets.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/ProviderRegistryImpl.h"
#include "mappings/base/InternalMappingSources.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/sinks/ExternalParameterSinkProvider.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "mappings/sinks/TransportSinkProvider.h"
#include "mappings/sources/KeySourceProvider.h"
#include "mappings/sources/MidiCcSourceProvider.h"
#include "mappings/sources/MidiNoteSourceProvider.h"
#include "mappings/sources/PluginParameterSourceProvider.h"
#include "operators/BuiltInOperators.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyStates.h"
#include "patch/ArrangerSettings.h"
#include "patch/CableCleanupJob.h"
#include "patch/CableConfig.h"
#include "patch/DashboardSettings.h"
#include "patch/Debugger.h"
#include "patch/MetronomeSettings.h"
#include "patch/MixerSettings.h"
#include "patch/OperatorFactoryImpl.h"
#include "patch/OperatorSelection.h"
#include "patch/Patch.h"
#include "patch/RackSettings.h"
#include "patch/TransportSettings.h"
#include "patterns/Playlist.h"
#include "patterns/RtPlaylist.h"
#include "seq_editor/SelectedPlayItems.h"
#include "timing/pools/AudioFileWriter.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/AudioPoolAppSettings.h"
#include "timing/midi/GenericMidiOutput.h"
#include "timing/time/Metre.h"
#include "timing/pools/MidiPool.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/pools/PoolSnapshotQueue.h"
#include "timing/scales/Scales.h"
#include "timing/scales/ScalesConduit.h"
#include "timing/midi/SyncListener.h"
#include "timing/midi/SyncSources.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEvent.h"

#include <ctime>

/** Hands an external clock's transport commands to the standalone player's queue. */
class PluginProcess::PlayerSync : public midi::SyncPlayer
{
public:
    explicit PlayerSync(Player& player) : player(player) {}

    void setTempo(double bpm) override { player.setTempo(bpm); }
    void setPosition(double quarters) override { player.setPosition(quarters); }
    void setPlaying(bool playing) override { player.setPlaying(playing); }

private:
    // Not owned. The adapter exists only when the constructor found a standalone player.
    Player& player;
};

// Called while the base class is still being constructed, so it must not touch any member object.
// The main bus starts enabled and the further ones disabled, which leaves it to the host to switch
// them on.
juce::AudioProcessor::BusesProperties PluginProcess::makeBusesProperties()
{
    BusesProperties buses;
    buses.addBus(false, "Main Stereo Output", juce::AudioChannelSet::stereo(), true);
    // Counting starts at 2 because the main bus is number one: with three output buses the extra
    // names are "Stereo Output 2" and "Stereo Output 3".
    for (int i = 2; i <= numOutputBuses; ++i)
        buses.addBus(false, "Stereo Output " + juce::String(i), juce::AudioChannelSet::stereo(), false);
    return buses;
}

/** Names the operator behind a console line's source serial. */
class PluginProcess::PatchSourceNames : public console::Entries::SourceNames
{
public:
    explicit PatchSourceNames(Patch& patch) : patch(patch) {}

    // Looks the operator up at the time of the call, so a renamed operator appears under its
    // current name. An unknown serial gives nullopt rather than an empty name.
    std::optional<std::string> findNameOfSerial(int serial) override
    {
        if (auto* op = patch.findOperatorBySerial(serial))
            return op->getName().toStdString();
        return std::nullopt;
    }

private:
    Patch& patch;
};

/** The controller mappings as the sequencer module drives them. Audio thread. */
class PluginProcess::EngineMappings : public SequencerModule::Mappings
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
    // Not owned. The sequencer module gets a pointer to this adapter through its services, and the
    // destructor of PluginProcess resets those services.
    ControllerMappings& mappings;
};

// The order of the steps matters, because most objects take references to ones created earlier.
// Links that would be circular are closed afterwards: the operator factory needs the patch, so the
// patch gets its factory only in registerSections(). Derived data is then produced once by hand,
// and the timers start near the end.
PluginProcess::PluginProcess()
    : ProcessBase(0, 2 * numOutputBuses, false, makeBusesProperties()),
      random((std::mt19937::result_type)std::time(nullptr))
{
    asyncButler = std::make_unique<zu::AsyncButler>(&getParameterBroadcaster());
    automationCurves = std::make_unique<arrange::AutomationCurves>(*asyncButler);
    midiCcSources = std::make_unique<controller::MidiCcSourceProvider>();
    midiNoteSources = std::make_unique<controller::MidiNoteSourceProvider>();
    pluginParameterSources = std::make_unique<controller::PluginParameterSourceProvider>();
    keySources = std::make_unique<controller::KeySourceProvider>();
    lanes = std::make_unique<arrange::Lanes>();
    automationCurveSources = std::make_unique<controller::AutomationCurveSourceProvider>(*automationCurves);
    externalParameterSinks = std::make_unique<controller::ExternalParameterSinkProvider>(*this, *this);
    transportSinks = std::make_unique<controller::TransportSinkProvider>();
    sourceProviders = std::make_unique<controller::SourceProviders>();
    sinkProviders = std::make_unique<controller::SinkProviders>();
    providerRegistry = std::make_unique<controller::ProviderRegistryImpl>(*sourceProviders, *sinkProviders);
    graphPlayHead = std::make_unique<TavGraphPlayHead>(getProxyPlayHead());
    // The pool holds 16 * 1024 * 1024 = 16,777,216 bytes. The heap is built on the pool and the
    // object factory on the heap, so these three lines cannot be reordered.
    realtimePool = std::make_unique<rt::MemoryPool>(16 * 1024 * 1024);
    valueHeap = std::make_unique<vm::Heap>(*realtimePool);
    objectFactory = std::make_unique<vm::ObjectFactory>(*valueHeap);
    scales = std::make_unique<scale::Scales>();
    scalesConduit = std::make_unique<scale::ScalesConduit>(*scales);
    midiSources = std::make_unique<MidiSourceRegistry>(this);
    midiSinks = std::make_unique<MidiSinkRegistry>(this);
    hostMidiSource = makeRawMidiSource();
    hostMidiOutput = std::make_shared<GenericMidiOutput>("Host", this);
    audioPoolSettings = std::make_unique<audio::AudioPoolAppSettings>(getSettings());
    // The pool stays null when audio is disabled, which is why registerSections() tests it before
    // adding its section.
    if (mixer::isAudioEnabled())
        audioPool = std::make_unique<audio::AudioPool>();
    midiPool = std::make_unique<midi::Pool>();
    // The format manager owns the formats passed to it and deletes them itself.
    formatManager.addFormat(new InternalPluginFormat());
    formatManager.addFormat(new mixer::nodes::MixerFormats());
    formatManager.addFormat(new mixer::nodes::CvOutFormat());
    formatManager.addDefaultFormats();
    pluginScanner = std::make_unique<mixer::PluginScanner>(knownPlugins);
    filterGraph =
        std::make_unique<FilterGraph>(0, 2 * numOutputBuses, knownPlugins, formatManager, getInstanceLog());

    // The audio pool may be dereferenced only under this condition, since it was created under the
    // same one. Without audio the mixer receives a null recorder.
    std::unique_ptr<audio::AudioFileWriter> recorder;
    if (mixer::isAudioEnabled())
        recorder = std::make_unique<audio::AudioFileWriter>(*audioPool, *audioPoolSettings,
                                                            getDocumentMutex(), getInstanceLog());
    // The sink providers are still an empty list here; setupMappingSourcesAndSinks() fills the
    // same object later.
    mixer = std::make_unique<mixer::Mixer>(getParameterBroadcaster(), *midiSources, *midiSinks,
                                           std::move(recorder), *filterGraph, *sinkProviders, *midiPool,
                                           jobsThread, *this);
    mixerAppSettings = std::make_unique<mixer::MixerAppSettings>(mixer.get(), getSettings());
    keyPressEvents = std::make_unique<KeyPressEvents>();
    keyStates = std::make_unique<KeyStates>();
    poolSnapshots = std::make_unique<midi::PoolSnapshotQueue>(*midiPool);
    innerEventQueue = std::make_unique<events::InnerEventQueue>();
    internalMappingSources = std::make_unique<controller::InternalMappingSources>();
    patch = std::make_unique<Patch>(providerRegistry.get(), innerEventQueue.get());
    cableChangeEvents = std::make_unique<patch::CableChangeEvents>();
    playlist = std::make_unique<pattern::Playlist>();
    rtPlaylist = std::make_unique<pattern::RtPlaylist>(*innerEventQueue);
    playSinks =
        std::make_unique<controller::PlaySinkProvider>(*playlist, *patch, *rtPlaylist, *innerEventQueue);
    controllerMappings =
        std::make_unique<ControllerMappings>(*sourceProviders, *sinkProviders, *innerEventQueue);
    engineMappings = std::make_unique<EngineMappings>(*controllerMappings);
    debugger = std::make_unique<patch::Debugger>();
    automationItc = std::make_unique<arrange::AutomationItc>(*automationCurves);

    // Bundles plain pointers to objects owned by this class. Each entry has to be set before the
    // factory is constructed from the bundle below, as the bundle itself is a local that ends with
    // the constructor.
    OperatorServices services;
    services.pool = realtimePool.get();
    services.values = objectFactory.get();
    services.console = &printBuffer;
    // The same flag goes to the sequencer module as its resetRequest, so operators and the module
    // share one signal.
    services.argumentsPending = &resetRequest;
    services.patch = patch.get();
    services.jobs = &jobsThread;
    services.refresh = &getParameterBroadcaster();
    services.scales = scalesConduit.get();
    services.midiSinks = midiSinks.get();
    services.midiSources = midiSources.get();
    services.signature = this;
    services.mixer = mixer.get();
    services.midiPool = midiPool.get();
    services.actions = this;
    services.controllerMappings = controllerMappings.get();
    services.internalMappingSources = internalMappingSources.get();
    services.parameters = &getParameterManager();
    services.debugger = debugger.get();
    services.playlist = playlist.get();
    services.documentMutex = &getDocumentMutex();
    services.messageQueue = &messageQueue;
    services.random = &random;
    services.automation = automationItc.get();
    services.keyPressEvents = keyPressEvents.get();
    services.keyStates = keyStates.get();
    operatorFactory = std::make_unique<OperatorFactoryImpl>(services);
    operators::registerBuiltInOperators(*operatorFactory);

    transportInfo = std::make_unique<TransportInfoSourceImpl>();
    fragmentExporter = std::make_unique<module::Export>(*patch);

    // Inside a host there is no standalone player and these three members stay null, so later code
    // tests them before use. The listener comes last because it takes the other two.
    if (auto* player = Player::getStandalonePlayer())
    {
        syncSources = std::make_unique<midi::SyncSources>();
        playerSync = std::make_unique<PlayerSync>(*player);
        syncListener = std::make_unique<midi::SyncListener>(*syncSources, playerSync.get());
    }

    // The stored layout is read before uiState is built on it, so uiState starts from the saved
    // values and not from the defaults.
    readSettingsElement("Layout", [this](const juce::XmlElement& e) { layout.readFromXml(e); });
    // The selection objects form a chain: the inspected module needs the operator selection, the
    // open module needs the inspected module, and the play item and lane selections need both the
    // operator selection and the open module.
    operatorSelection = std::make_unique<OperatorSelection>(*patch);
    inspectedModule = std::make_unique<InspectedModule>(*patch, *operatorSelection);
    openModule = std::make_unique<ui::OpenModule>(*patch, *inspectedModule);
    selectedCables = std::make_unique<SelectedCables>(patch->getCableDisposer());
    uiState = std::make_unique<ui::UiState>(layout, *openModule);
    mixerSelection = std::make_unique<mixer::Selection>(*mixer);
    selectedPlayItems = std::make_unique<ui::SelectedPlayItems>(*playlist, *operatorSelection, *openModule);
    arrangementLanes = std::make_unique<arrange::ArrLanes>(*lanes);
    laneSelection =
        std::make_unique<arrange::ArrLanesSelection>(*arrangementLanes, *operatorSelection, *openModule);
    cableCleanupJob = std::make_unique<CableCleanupJob>(connectionStore);
    dpiUnawarePlugins = std::make_unique<mixer::DpiUnawarePlugins>();
    recentPresets = std::make_unique<presetfinder::RecentPresets>(maxRecentPresets);
    presetNavigator = std::make_unique<presetfinder::PresetNavigator>(*getFileSystem(), getFactoryPresets());

    if (syncSources != nullptr)
        if (auto* settings = getSettings())
            syncSources->load(*settings);

    transactionFlag.addListener(this);
    // Set once here and reset to null in the destructor.
    automationCurves->setSinkProviders(sinkProviders.get());

    // The core is built stopped; the player starts on request.
    if (auto* player = Player::getStandalonePlayer())
        player->setPlayingNow(false);

    filterGraph->setPlayHead(graphPlayHead.get());

    log("Setting up audio processor graph");
    // Has to come before registerSections(). That call starts listening to the patch, and a patch
    // change uses the snapshot builder which is created in here.
    setupEngineModules();

    log("Setting up performance parameters");
    setupPerformanceParameters();

    // Reserves room up front, so that adding events within these sizes needs no further
    // allocation.
    graphMidi.ensureSize(2048);
    panicMidi.ensureSize(16384);
    printBuffer.setEnabled(true);
    slicePanic = false;

    // The destructor removes these two again by pointer, so the members must keep referring to the
    // same objects for as long as they are registered.
    midiSources->add("Host", hostMidiSource);
    midiSinks->add("Host", hostMidiOutput);

    // Created ahead of registerSections(), which adds it as a section, and of the preset
    // validator, which keeps to the same object.
    rackSettings = std::make_unique<RackSettings>();
    registerSections();
    controllerMapper =
        std::make_unique<ControllerMapper>(*controllerMappings, jobsThread, *this, getShortcuts());

    log("Opening plug-in cache file");
    // The cache has to be open before the list is loaded from it. The listener added afterwards
    // writes later changes of the list back to the same cache.
    pluginCache = openPluginCacheFile();
    log("Populating known plug-ins list");
    loadKnownPluginList(pluginCache.get(), knownPlugins);
    knownPlugins.addChangeListener(this);
    log("Creating preset validator");
    validatorReferences = std::make_unique<DocumentReferences>(*lanes, *automationCurves, *playlist);
    presetValidator =
        std::make_unique<preset::TavPresetValidator>(*patch, *rackSettings, validatorReferences.get());
    getDocumentState().addValidator(presetValidator.get());
    log("Creating mapping sources and sinks");
    // Only now do the source and sink lists get their entries; every object that was handed the
    // lists above sees them through the same two instances.
    setupMappingSourcesAndSinks();

    log("Starting job thread");
    jobsThread.startThread();

    finishSetup();
    if (auto* file = getSettings())
        recentPresets->restore(settings::getRecentPresets(file));
    // The settings, metre and pool were created without anyone acting on their initial values, so
    // each derived state is produced once by hand. This needs the objects made in
    // registerSections(). The playlist gets its listener only after its first snapshot has been
    // posted.
    applyTransportSyncSettings();
    rebuildRtPlaylist();
    rebuildMetreSnapshot();
    poolSnapshots->publish();
    playlist->addListener(this);

    // The default commands go in first and the user's stored key bindings are read on top of them.
    // In the other order the bindings would be read before the commands they refer to exist.
    keyboard::addProcessCommands(getShortcuts());
    readSettingsElement("KeyBindings", [this](const juce::XmlElement& e) { getShortcuts().readFromXml(e); });

    jobsThread.addTimeSliceClient(cableCleanupJob.get(), CableCleanupJob::firstCallDelayMs);
    getDocumentState().addListener(this);
    // Fires every 40 ms, which is 25 times a second.
    messageQueueTimer.startTimer(40);

    // The standalone program makes its nodes at once. In a host the work is put off by a timer of
    // 100 ms, which timerCallback() stops at its first tick; an editor opened earlier makes the
    // nodes sooner.
    if (isStandaloneWrapper())
        createDefaultMixerNodes();
    else
        startTimer(100);

    readSettingsElement("DpiUnawarePlugins",
                        [this](const juce::XmlElement& e) { dpiUnawarePlugins->load(e); });

    log("Finished initialisation");
}

// Works from the outside in: first the timers, listeners and threads that could still call into
// this object, then saving the settings, and last the pointers that longer-lived objects hold to
// its parts. Saving has to happen while the UI state, layout and recent presets still exist.
PluginProcess::~PluginProcess()
{
    stopTimer();
    messageQueueTimer.stopTimer();
    getDocumentState().removeListener(this);
    playlist->removeListener(this);
    knownPlugins.removeChangeListener(this);
    // A negative timeout waits without limit, so no job is running once the call returns and the
    // objects the jobs use can be destroyed.
    jobsThread.stopThread(-1);
    printBuffer.setEnabled(false);

    // These objects exist because registerSections() created them, so they are used without a test
    // for null. Each removal matches an addListener() call made during construction.
    arrangerSettings->removeListener(this);
    transportSettings->removeListener(this);
    metronomeSettings->removeListener(this);
    patch->removeListener(this);
    metre->removeListener(this);
    midiSinks->remove(hostMidiOutput.get());
    midiSources->remove(hostMidiSource.get());
    midiPool->removeListener(this);
    transactionFlag.removeListener(this);

    // No clock message may reach the player once teardown has begun.
    syncListener.reset();
    // The sources exist only with a standalone player, so a plug-in instance leaves their stored
    // settings untouched.
    if (syncSources != nullptr)
        if (auto* settings = getSettings())
            syncSources->save(*settings);
    writeSettings();

    // The curves outlive the registry their sink providers are kept in.
    automationCurves->setSinkProviders(nullptr);
    // Undoes the link made in registerSections(), so the patch no longer points to the operator
    // factory.
    patch->setFactory(nullptr);

    // The engine, and the modules in it, outlive this part of the core.
    innerEventQueue->removeHandler(sequencerModule);
    // An empty Services replaces the pointers to the heap, queues, playlist and other parts owned
    // here, which would otherwise dangle in the module.
    if (sequencerModule != nullptr)
        sequencerModule->setServices({});
    if (midiOutputModule != nullptr)
        midiOutputModule->setSinkRegistry(nullptr);
}

// The alert needs an open editor; without one the text is dropped and the caller is not told.
void PluginProcess::showAlert(const juce::String& text)
{
    if (getActiveEditor() != nullptr)
        showAlertMessage((int)juce::MessageBoxIconType::WarningIcon, text, nullptr, nullptr);
}

// Returns false when there is no settings file, although the entry has then still been added to
// the list in memory. With a file, the result is that of saving it.
bool PluginProcess::addToRecentPresets(const juce::String& location)
{
    auto* file = getSettings();
    if (file != nullptr)
    {
        // Another running instance may have added entries since this one last looked.
        file->reload();
        recentPresets->restore(settings::getRecentPresets(file));
    }

    recentPresets->add(location);

    if (file == nullptr)
        return false;

    settings::setRecentPresets(file, recentPresets->toString());
    return file->saveIfNeeded();
}

// Calls the reader only if there are settings and the key holds readable XML. Otherwise the target
// keeps whatever state it has, which lets a first start run on the defaults.
void PluginProcess::readSettingsElement(const char* key,
                                        const std::function<void(const juce::XmlElement&)>& reader)
{
    if (auto* settings = getSettings())
        if (auto element = settings->getXmlValue(key))
            reader(*element);
}

// Puts the values into the settings object without saving the file itself. Without settings it
// does nothing.
void PluginProcess::writeSettings()
{
    auto* settings = getSettings();
    if (settings == nullptr)
        return;

    settings::setRecentPresets(getSettings(), recentPresets->toString());

    juce::XmlElement layoutElement("LAYOUT");
    // uiState was built on the same layout object, so it saves first; writing the layout before
    // that would miss whatever this call changes in it.
    uiState->save();
    layout.writeToXml(layoutElement);
    // The element is tagged LAYOUT but stored under the key "Layout". Reading goes by the key, so
    // that is the name which has to match the constructor.
    settings->setValue("Layout", &layoutElement);

    juce::XmlElement bindings("KeyBindings");
    getShortcuts().writeToXml(bindings);
    settings->setValue("KeyBindings", &bindings);

    juce::XmlElement dpi("DpiUnawarePlugins");
    if (dpiUnawarePlugins != nullptr)
        dpiUnawarePlugins->save(dpi);
    settings->setValue("DpiUnawarePlugins", &dpi);
}

// Each module type is registered with the engine before an instance of it is created, and the
// instances are then looked up again. A lookup may give null, so both pointers are tested here and
// wherever they are used later.
void PluginProcess::setupEngineModules()
{
    auto& engine = getEngine();
    SequencerModule::registerWith(engine);
    MidiOutputSinkModule::registerWith(engine);
    engine.createModule(SequencerModule::typeId, SequencerModule::chain, SequencerModule::moduleId);
    engine.createModule(MidiOutputSinkModule::typeId, MidiOutputSinkModule::chain,
                        MidiOutputSinkModule::moduleId);

    midiOutputModule = MidiOutputSinkModule::find(engine);
    if (midiOutputModule != nullptr)
        midiOutputModule->setSinkRegistry(midiSinks.get());

    sequencerModule = SequencerModule::find(engine);
    // Hands over everything the module works with as plain pointers owned by this class. The
    // snapshot, command and connection change objects are the same ones the snapshot builder gets
    // below, which makes them the channel between patch edits and the engine.
    if (sequencerModule != nullptr)
    {
        SequencerModule::Services services;
        services.connectionChanges = &connectionChanges;
        services.signatures = this;
        services.heap = valueHeap.get();
        services.snapshots = &snapshotQueue;
        services.commands = &commandQueue;
        services.resetRequest = &resetRequest;
        services.core = this;
        services.console = &printBuffer;
        services.innerEvents = innerEventQueue.get();
        services.hostParameters = &hostParameterChanges;
        services.poolSnapshots = poolSnapshots.get();
        services.scales = scalesConduit.get();
        services.playlist = rtPlaylist.get();
        services.keyPresses = keyPressEvents.get();
        services.mappings = engineMappings.get();
        services.automation = automationItc.get();
        sequencerModule->setServices(services);
        // Routes inner events of the module's kind to it; the destructor takes the handler out
        // again before the queue is destroyed.
        innerEventQueue->setHandler(SequencerModule::innerEventKind, sequencerModule);
    }

    snapshotBuilder = std::make_unique<RuntimeSnapshotBuilder>(*patch, connectionStore, snapshotQueue,
                                                               connectionChanges, commandQueue);
    snapshotBuilder->setOrders(&resetOrder, &tickOrder, &processingOrder);
    snapshotBuilder->setTransactionFlag(&transactionFlag);
    // Builds the first snapshot before the engine is enabled below, so the engine does not start
    // with nothing prepared for it.
    rebuildRuntimeSnapshot();

    engine.setNumOutputs(0);
    engine.enable();
}

// Only running out of memory is caught here; any other exception passes on to the caller. Needs
// the builder made in setupEngineModules().
void PluginProcess::rebuildRuntimeSnapshot()
{
    try
    {
        snapshotBuilder->rebuild();
    }
    catch (const std::bad_alloc&)
    {
        // The audio thread keeps running the snapshot it has.
        log("Out of memory while compiling the patch");
    }
}

// Finds out which object changed by comparing addresses, and refreshes only what is derived from
// it. An object this class listens to needs a branch here, or its changes have no effect.
void PluginProcess::broadcasterChanged(Broadcaster& source)
{
    if (&source == patch.get())
        rebuildRuntimeSnapshot();
    else if (&source == &transactionFlag)
    {
        // Opening a transaction changes nothing yet. Closing it triggers one rebuild that takes in
        // the edits made while it was open.
        if (!transactionFlag.get())
            rebuildRuntimeSnapshot();
    }
    else if (&source == &getDocumentState())
    {
        // A new document ends whatever transaction the graph editor had open.
        if (transactionFlag.get())
        {
            transactionFlag.set(false);
            rebuildRuntimeSnapshot();
        }
    }
    else if (&source == metre.get())
        rebuildMetreSnapshot();
    else if (&source == metronomeSettings.get())
        applyMetronomeSettings();
    else if (&source == transportSettings.get())
        applyTransportSyncSettings();
    else if (&source == arrangerSettings.get())
        applyArrangerLoop();
    else if (&source == playlist.get())
        rebuildRtPlaylist();
    else if (&source == midiPool.get())
        poolSnapshots->publish();
}

// Does nothing until createDefaultMixerNodes() has stored the node, so changes made earlier are
// picked up there. The volume is clamped before use: 1.4 is passed on as 1.0.
void PluginProcess::applyMetronomeSettings()
{
    if (auto* metronome = metronomeNode.load())
    {
        metronome->setEnabled(metronomeSettings->isEnabled());
        metronome->setVolume((float)juce::jlimit(0.0, 1.0, metronomeSettings->getVolume()));
    }
}

// The loop belongs to the standalone player; in a host the settings are kept but not applied. The
// switch and the range are both passed on at every change, whichever of them was edited.
void PluginProcess::applyArrangerLoop()
{
    auto* player = Player::getStandalonePlayer();
    if (player == nullptr || !isStandaloneWrapper())
        return;

    player->setLooping(arrangerSettings->isLoopEnabled());
    const auto range = arrangerSettings->getLoopRange();
    player->setLoopRange(range.first, range.second);
}

// The snapshot is built completely on the calling thread and then posted to the playlist object
// that the sequencer module was given, so the module does not read the editable playlist through
// it.
void PluginProcess::rebuildRtPlaylist()
{
    rtPlaylist->postSnapshot(pattern::RtPlaylist::buildSnapshot(*playlist, *patch));
}

// Copies time signatures and tempos into a snapshot of its own and gives up ownership with the
// post, so later edits of the metre cannot alter it.
void PluginProcess::rebuildMetreSnapshot()
{
    metreSnapshots.post(std::make_unique<metre::MetreSnapshot>(
        metre::makeMetreSnapshot(metre->getTimeSignatures(), metre->getTempos())));
}

// The count is set first, since the loop addresses parameters by index, and the host parameters
// are added last, when all of them are described. Index 7 is named "Param007". The target range is
// 0 to 1 and the display range 0 to 100, both linear, so 0.5 is shown as 50 %.
void PluginProcess::setupPerformanceParameters()
{
    auto& manager = getParameterManager();
    manager.setCount(numHostParameters);
    for (int i = 0; i < numHostParameters; ++i)
    {
        manager.setName(i, "Param" + juce::String(i).paddedLeft('0', 3), -1);
        manager.setTargetRange(i, ParameterManager::linearCurve, 0.0f, 1.0f);
        manager.setDisplay(i, ParameterManager::linearCurve, 0.0f, 100.0f, 2, "%");
    }
    HostParameter::addAll(*this, manager);
}

// Fills the two lists that the provider registry and the controller mappings were built on. It
// runs once, from the constructor, after all the providers have been created.
void PluginProcess::setupMappingSourcesAndSinks()
{
    sourceProviders->add(*midiCcSources);
    sourceProviders->add(*midiNoteSources);
    sourceProviders->add(*keySources);
    sourceProviders->add(*automationCurveSources);
    sourceProviders->add(*pluginParameterSources);

    sinkProviders->add(*externalParameterSinks);
    sinkProviders->add(*playSinks);
    sinkProviders->add(*transportSinks);
}

// Creates the remaining settings objects and registers the parts of the document under fixed
// names. The name need not match the member: the dashboard settings are registered as
// "PanelSettings". Objects are made here before anything takes a reference to them, as with
// dashboardChange and dashboardSettings.
void PluginProcess::registerSections()
{
    auto& sections = getDocumentSections();
    sections.add("Mixer", *mixer);
    sections.add("MidiPool", *midiPool);
    midiPool->addListener(this);
    // Without audio the document has no such section at all, rather than an empty one.
    if (audioPool != nullptr)
        sections.add("AudioPool", *audioPool);
    scales->addBuiltInScales();
    sections.add("Scales", *scales);
    // The factory is attached before the patch becomes a section, so operators can be created by
    // the time document data is read into it.
    patch->setFactory(operatorFactory.get());
    patch->addListener(this);
    sections.add("Patch", *patch);
    sections.add("RackSettings", *rackSettings);
    sections.add("Playlist", *playlist);

    // The entries object takes a reference to the name lookup, so the lookup is created first.
    consoleSourceNames = std::make_unique<PatchSourceNames>(*patch);
    consoleEntries = std::make_unique<console::Entries>(*consoleSourceNames, printBuffer);
    dashboardChange = std::make_unique<Broadcaster>();
    metre = std::make_unique<Metre>();
    metre->addListener(this);
    sections.add("Metre", *metre);
    metronomeSettings = std::make_unique<MetronomeSettings>();
    metronomeSettings->addListener(this);
    sections.add("MetronomeSettings", *metronomeSettings);
    arrangerSettings = std::make_unique<ArrangerSettings>();
    arrangerSettings->addListener(this);
    sections.add("ArrangerSettings", *arrangerSettings);
    transportSettings = std::make_unique<TransportSettings>();
    transportSettings->addListener(this);
    sections.add("TransportSettings", *transportSettings);
    dashboardSettings = std::make_unique<DashboardSettings>(*patch, *dashboardChange);
    sections.add("PanelSettings", *dashboardSettings);
    mixerSettings = std::make_unique<MixerSettings>();
    sections.add("MixerSettings", *mixerSettings);
    sections.add("AutomationCurves", *automationCurves);
    sections.add("Lanes", *lanes);
    sections.add("RemoteMappings", *controllerMappings);
}

// Chooses where tempo-related information comes from. In the standalone program the external clock
// listener follows the setting, and the host's signature is switched off for good. In a host,
// internal sync gives false and any other setting gives true for using the host's signature.
void PluginProcess::applyTransportSyncSettings()
{
    if (isStandaloneWrapper())
    {
        externalSync = transportSettings->isExternalSync();
        if (syncListener != nullptr)
            syncListener->setEnabled(externalSync);
        // The request is raised before the play head is switched over, and the fence keeps it
        // ahead of the memory operations that follow.
        signatureResyncRequest.store(true);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        graphPlayHead->setUseHostSignature(false);
    }
    else
    {
        // With internal sync, hosted plug-ins see the program's own time signature instead of the host's.
        graphPlayHead->setUseHostSignature(!transportSettings->isInternalSync());
    }
}

// Can be called from the constructor, the timer and createEditor(), in any order and repeatedly;
// only the first call does the work.
void PluginProcess::createDefaultMixerNodes()
{
    // A host may save the document on its own thread, and saving the mixer makes the same nodes.
    const std::lock_guard<std::recursive_mutex> lock(getDocumentMutex());
    if (defaultNodesCreated)
        return;
    // Set before the nodes are made. The mutex is recursive, so a nested call on the same thread
    // would get past the lock, and this flag is what turns it back.
    defaultNodesCreated = true;

    log("Creating default mixer nodes");
    mixer->createDefaultNodes();
    log("Done creating default mixer nodes");

    // The cast gives null if there is no such node or it has another type. The settings are
    // applied straight away because earlier changes found no node to act on.
    metronomeNode.store(
        dynamic_cast<mixer::nodes::Metronome*>(filterGraph->getPluginInstance(mixer::nodeids::metronome)));
    applyMetronomeSettings();
    if (sequencerModule != nullptr)
        sequencerModule->setCvOutput(mixer->getCvOutNode());
}

// Stopping the timer first makes it a single delayed call. If an editor has already made the
// nodes, the call below returns at once.
void PluginProcess::timerCallback()
{
    stopTimer();
    createDefaultMixerNodes();
}

void PluginProcess::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &knownPlugins)
        saveKnownPluginList(knownPlugins, pluginCache.get());
}

// Makes sure the mixer nodes exist before the editor is built, even if the start-up timer has not
// fired yet. The caller takes ownership of the returned editor.
juce::AudioProcessorEditor* PluginProcess::createEditor()
{
    createDefaultMixerNodes();
    return new UIEditor(*this);
}

// With the automatic path on, the pool's folder is named after the preset and placed beside it:
// saving "Songs/Take.xyz" gives "Songs/Take".
bool PluginProcess::presetSaved(const juce::File& file)
{
    if (audioPool->getAutoPath())
        audioPool->setFolder(file.getSiblingFile(file.getFileNameWithoutExtension()).getFullPathName());
    return true;
}

// Accepts layouts without inputs, with a main output that is in use and no more channels in total
// than all the stereo buses have. Input buses may be listed as long as they have no channels.
bool PluginProcess::isBusesLayoutSupported(const BusesLayout& layout) const
{
    for (auto& bus : layout.inputBuses)
        if (bus.size() != 0)
            return false;

    if (layout.outputBuses.isEmpty() || layout.outputBuses.getReference(0).size() == 0)
        return false;

    // A host gets stereo pairs; the standalone program may pair its device's channels as it likes.
    const bool standalone = isStandaloneWrapper();
    int total = 0;
    for (auto& bus : layout.outputBuses)
    {
        const int channels = bus.size();
        // In a host each bus has to be off or stereo, so 2, 0, 2 passes and a mono bus fails.
        // Standalone, any even count passes, such as a single bus with four channels.
        if (standalone ? channels % 2 != 0 : (channels != 0 && channels != 2))
            return false;
        total += channels;
    }
    // The sum is tested as well because one standalone bus may be wide: with two output buses the
    // limit is 4, so a bus of six channels is refused although six is even.
    return total >= 1 && total <= 2 * numOutputBuses;
}

// Inputs can never be added, and outputs only up to the number the constructor declared.
bool PluginProcess::canAddBus(bool isInput) const
{
    return !isInput && getBusCount(false) < numOutputBuses;
}

// The last output bus has to stay, in line with isBusesLayoutSupported(), which refuses a layout
// without a main output.
bool PluginProcess::canRemoveBus(bool isInput) const
{
    return !isInput && getBusCount(false) > 1;
}

// The entry point through which JUCE's plug-in and standalone wrappers create the processor; the
// wrapper owns the returned object and deletes it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcess();
}
