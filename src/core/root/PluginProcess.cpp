#include "core/root/PluginProcess.h"

#include "arrangement/AutomationCurves.h"
#include "arrangement/Lanes.h"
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
#include "foundation/AsyncButler.h"
#include "foundation/DefaultCommands.h"
#include "foundation/InnerEventQueue.h"
#include "hosting/PluginCache.h"
#include "hosting/mixer/DpiUnawarePlugins.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/MixerAppSettings.h"
#include "mappings/ControllerMappings.h"
#include "mappings/ProviderRegistryImpl.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "operators/BuiltInOperators.h"
#include "patch/ArrangerSettings.h"
#include "patch/DashboardSettings.h"
#include "patch/MetronomeSettings.h"
#include "patch/MixerSettings.h"
#include "patch/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "patch/RackSettings.h"
#include "patch/TransportSettings.h"
#include "patterns/Playlist.h"
#include "timing/AudioPool.h"
#include "timing/GenericMidiOutput.h"
#include "timing/Metre.h"
#include "timing/MidiPool.h"
#include "timing/MidiSinkRegistry.h"
#include "timing/MidiSourceRegistry.h"
#include "timing/Scales.h"
#include "timing/SyncListener.h"
#include "timing/SyncSources.h"
#include "ugen/UgEngine.h"
#include "ugen/UgEvent.h"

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
    Player& player;
};

juce::AudioProcessor::BusesProperties PluginProcess::makeBusesProperties()
{
    BusesProperties buses;
    buses.addBus(false, "Main Stereo Output", juce::AudioChannelSet::stereo(), true);
    for (int i = 2; i <= numOutputBuses; ++i)
        buses.addBus(false, "Stereo Output " + juce::String(i), juce::AudioChannelSet::stereo(), false);
    return buses;
}

PluginProcess::PluginProcess()
    : ProcessBase(0, 2 * numOutputBuses, false, makeBusesProperties()),
      random((std::mt19937::result_type)std::time(nullptr))
{
    graphPlayHead = std::make_unique<TavGraphPlayHead>(getProxyPlayHead());
    realtimePool = std::make_unique<rt::MemoryPool>(16 * 1024 * 1024);
    valueHeap = std::make_unique<vm::Heap>(*realtimePool);
    objectFactory = std::make_unique<vm::ObjectFactory>(*valueHeap);
    midiSources = std::make_unique<MidiSourceRegistry>(this);
    midiSinks = std::make_unique<MidiSinkRegistry>(this);
    hostMidiSource = makeRawMidiSource();
    hostMidiOutput = std::make_shared<GenericMidiOutput>("Host", this);
    transportInfo = std::make_unique<TransportInfoSourceImpl>();
    asyncButler = std::make_unique<zu::AsyncButler>(&getParameterBroadcaster());
    automationCurves = std::make_unique<arrange::AutomationCurves>(*asyncButler);
    lanes = std::make_unique<arrange::Lanes>();
    sourceProviders = std::make_unique<controller::SourceProviders>();
    sinkProviders = std::make_unique<controller::SinkProviders>();
    providerRegistry = std::make_unique<controller::ProviderRegistryImpl>(*sourceProviders, *sinkProviders);
    scales = std::make_unique<scale::Scales>();
    audioPool = std::make_unique<audio::AudioPool>();
    midiPool = std::make_unique<midi::Pool>();
    mixer = std::make_unique<mixer::Mixer>(getParameterBroadcaster(), *midiSources, *midiSinks, nullptr,
                                           *midiPool, jobsThread, *this);
    mixerAppSettings = std::make_unique<mixer::MixerAppSettings>(mixer.get(), getSettings());
    innerEventQueue = std::make_unique<events::InnerEventQueue>();
    patch = std::make_unique<Patch>(providerRegistry.get(), innerEventQueue.get());
    playlist = std::make_unique<pattern::Playlist>();
    controllerMappings =
        std::make_unique<ControllerMappings>(*sourceProviders, *sinkProviders, *innerEventQueue);
    automationCurves->setSinkProviders(sinkProviders.get());

    if (auto* player = Player::getStandalonePlayer())
    {
        syncSources = std::make_unique<midi::SyncSources>();
        if (auto* settings = getSettings())
            syncSources->load(*settings);
        playerSync = std::make_unique<PlayerSync>(*player);
        syncListener = std::make_unique<midi::SyncListener>(*syncSources, playerSync.get());
    }

    OperatorServices services;
    services.pool = realtimePool.get();
    services.values = objectFactory.get();
    services.console = &printBuffer;
    services.argumentsPending = &resetRequest;
    services.patch = patch.get();
    services.jobs = &jobsThread;
    services.refresh = &getParameterBroadcaster();
    services.midiSinks = midiSinks.get();
    services.midiSources = midiSources.get();
    services.signature = this;
    services.mixer = mixer.get();
    services.midiPool = midiPool.get();
    services.actions = this;
    services.controllerMappings = controllerMappings.get();
    services.parameters = &getParameterManager();
    services.playlist = playlist.get();
    services.messageQueue = &messageQueue;
    services.random = &random;
    operatorFactory = std::make_unique<OperatorFactoryImpl>(services);
    operators::registerBuiltInOperators(*operatorFactory);

    readSettingsElement("Layout", [this](const juce::XmlElement& e) { layout.readFromXml(e); });

    // The core is built stopped; the player starts on request.
    if (auto* player = Player::getStandalonePlayer())
        player->setPlayingNow(false);

    log("Setting up audio processor graph");
    setupEngineModules();

    log("Setting up performance parameters");
    setupPerformanceParameters();

    graphMidi.ensureSize(2048);
    panicMidi.ensureSize(16384);
    printBuffer.setEnabled(true);
    slicePanic = false;

    midiSources->add("Host", hostMidiSource);
    midiSinks->add("Host", hostMidiOutput);

    rackSettings = std::make_unique<RackSettings>();
    registerSections();

    log("Opening plug-in cache file");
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

    log("Starting job thread");
    jobsThread.startThread();

    finishSetup();
    rebuildMetreSnapshot();
    applyTransportSyncSettings();

    keyboard::addProcessCommands(getShortcuts());
    readSettingsElement("KeyBindings", [this](const juce::XmlElement& e) { getShortcuts().readFromXml(e); });

    messageQueueTimer.startTimer(40);

    if (isStandaloneWrapper())
        createDefaultMixerNodes();
    else
        startTimer(100);

    dpiUnawarePlugins = std::make_unique<mixer::DpiUnawarePlugins>();
    readSettingsElement("DpiUnawarePlugins",
                        [this](const juce::XmlElement& e) { dpiUnawarePlugins->load(e); });

    log("Finished initialisation");
}

PluginProcess::~PluginProcess()
{
    printBuffer.setEnabled(false);
    stopTimer();
    // No clock message may reach the player once teardown has begun.
    syncListener.reset();
    knownPlugins.removeChangeListener(this);
    messageQueueTimer.stopTimer();
    jobsThread.stopThread(-1);
    writeSettings();

    // The curves outlive the registry their sink providers are kept in.
    automationCurves->setSinkProviders(nullptr);
    patch->removeListener(this);
    metre->removeListener(this);
    patch->setFactory(nullptr);

    // The engine, and the modules in it, outlive this part of the core.
    innerEventQueue->removeHandler(sequencerModule);
    if (sequencerModule != nullptr)
        sequencerModule->setServices({});
    if (midiOutputModule != nullptr)
        midiOutputModule->setSinkRegistry(nullptr);
}

void PluginProcess::readSettingsElement(const char* key,
                                        const std::function<void(const juce::XmlElement&)>& reader)
{
    if (auto* settings = getSettings())
        if (auto element = settings->getXmlValue(key))
            reader(*element);
}

void PluginProcess::writeSettings()
{
    auto* settings = getSettings();
    if (settings == nullptr)
        return;

    juce::XmlElement layoutElement("LAYOUT");
    layout.writeToXml(layoutElement);
    settings->setValue("Layout", &layoutElement);

    juce::XmlElement bindings("KeyBindings");
    getShortcuts().writeToXml(bindings);
    settings->setValue("KeyBindings", &bindings);

    juce::XmlElement dpi("DpiUnawarePlugins");
    if (dpiUnawarePlugins != nullptr)
        dpiUnawarePlugins->save(dpi);
    settings->setValue("DpiUnawarePlugins", &dpi);
}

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
        sequencerModule->setServices(services);
        innerEventQueue->setHandler(SequencerModule::innerEventKind, sequencerModule);
    }

    snapshotBuilder = std::make_unique<RuntimeSnapshotBuilder>(*patch, connectionStore, snapshotQueue,
                                                               connectionChanges, commandQueue);
    rebuildRuntimeSnapshot();

    engine.setNumOutputs(0);
    engine.enable();
}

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

void PluginProcess::broadcasterChanged(Broadcaster& source)
{
    if (&source == patch.get())
        rebuildRuntimeSnapshot();
    else if (&source == metre.get())
        rebuildMetreSnapshot();
}

void PluginProcess::rebuildMetreSnapshot()
{
    metreSnapshots.post(std::make_unique<metre::MetreSnapshot>(
        metre::makeMetreSnapshot(metre->getTimeSignatures(), metre->getTempos())));
}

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

void PluginProcess::registerSections()
{
    auto& sections = getDocumentSections();
    sections.add("Mixer", *mixer);
    sections.add("MidiPool", *midiPool);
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

void PluginProcess::applyTransportSyncSettings()
{
    if (isStandaloneWrapper())
    {
        externalSync = transportSettings->isExternalSync();
        if (syncListener != nullptr)
            syncListener->setEnabled(externalSync);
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

void PluginProcess::createDefaultMixerNodes()
{
    if (defaultNodesCreated)
        return;
    defaultNodesCreated = true;

    log("Creating default mixer nodes");
    mixer->createDefaultNodes();
    log("Done creating default mixer nodes");
}

void PluginProcess::timerCallback()
{
    stopTimer();
    const std::lock_guard<std::mutex> lock(defaultNodesMutex);
    createDefaultMixerNodes();
}

void PluginProcess::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == &knownPlugins)
        saveKnownPluginList(knownPlugins, pluginCache.get());
}

juce::AudioProcessorEditor* PluginProcess::createEditor()
{
    createDefaultMixerNodes();
    return new UIEditor(*this);
}

bool PluginProcess::presetSaved(const juce::File& file)
{
    if (audioPool->getAutoPath())
        audioPool->setFolder(file.getSiblingFile(file.getFileNameWithoutExtension()).getFullPathName());
    return true;
}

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
        if (standalone ? channels % 2 != 0 : (channels != 0 && channels != 2))
            return false;
        total += channels;
    }
    return total >= 1 && total <= 2 * numOutputBuses;
}

bool PluginProcess::canAddBus(bool isInput) const
{
    return !isInput && getBusCount(false) < numOutputBuses;
}

bool PluginProcess::canRemoveBus(bool isInput) const
{
    return !isInput && getBusCount(false) > 1;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcess();
}
