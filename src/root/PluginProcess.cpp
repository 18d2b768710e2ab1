/*
 * Puts the processor core together from its five parts, drives it while it runs and takes it apart
 * again. Construction has two phases: buildMembers() makes the objects and pushes their releases
 * onto the teardown stack, then startUp() connects them, starts the jobs thread and reads the
 * user's settings. Taking apart follows a fixed order, which the failure path of the constructor
 * shares: silence(), unwire(), then unwinding the stack. Between the two, audio blocks and
 * parameter changes go to the runtime's block processor, while the message thread opens editors,
 * saves settings and resets the engine under the callback lock.
 */
#include "root/PluginProcess.h"

#include "core/WrapperType.h"
#include "core/parameters/HostParameter.h"
#include "core/transport/Player.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/PropertiesXml.h"
#include "foundation/settings/Settings.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/AudioEnabled.h"
#include "hosting/mixer/DpiUnawarePlugins.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/nodes/CvOutNode.h"
#include "library/RecentPresets.h"
#include "mappings/ControllerMappings.h"
#include "operators/panel/TableOperator.h"
#include "patch/cables/CableCleanupJob.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/operators/SubComponentFactory.h"
#include "root/EditorPages.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/pools/AudioPool.h"
#include "ugen/engine/UgEngine.h"
#include "ui/library/LibraryGuiImpl.h"
#include "ui/options/OptionsDialog.h"
#include "ui/sheets/transforms/TransformPanels.h"
#include "ui/window/UIEditor.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/ShowAlertMessage.h"

namespace
{
/** The models that show something declare what they ask of the GUI; this program's GUI answers.
    Process-wide, so every instance installs the same. */
void installModelGui()
{
    library::LibraryGuiImpl::install();
    transform::setSettingsDialogMaker(&transform::makePanelFactory);
    // The lambda asks for the theme each time it is called, so no colours are held from the time
    // of installation.
    TableOperator::setGridColourSource(
        []
        {
            constexpr int edgeSlot = 8, oddSlot = 9, evenSlot = 10;
            const auto* theme = Theme::getInstance();
            return TableOperator::GridColours{theme->getColour(edgeSlot), theme->getColour(oddSlot),
                                              theme->getColour(evenSlot)};
        });
}
} // namespace

// Static because its result is an argument of the base class constructor, which runs before any
// member of this class exists.
juce::AudioProcessor::BusesProperties PluginProcess::makeBusesProperties()
{
    BusesProperties buses;
    buses.addBus(false, "Main Stereo Output", juce::AudioChannelSet::stereo(), true);
    // Counting starts at 2 because the main output is the first bus. With numOutputBuses at 16
    // this adds "Stereo Output 2" to "Stereo Output 16", fifteen buses that start disabled.
    for (int i = 2; i <= numOutputBuses; ++i)
        buses.addBus(false, "Stereo Output " + juce::String(i), juce::AudioChannelSet::stereo(), false);
    return buses;
}

// The parts are initialised in the order of their declaration, and each takes references only to
// parts declared before it. They have no members to offer yet, so these references may be stored
// here but not used for more. The channel count is 2 * 16 = 32 outputs and no inputs.
PluginProcess::PluginProcess()
    : ProcessBase(0, 2 * numOutputBuses, false, makeBusesProperties()), runtime(*this), mappings(*this),
      document(*this, runtime, mappings), hosting(*this, 2 * numOutputBuses, runtime, mappings, document),
      editor(*this, runtime, document, hosting)
{
    RYNLookAndFeel::makeDefault();
    installModelGui();

    // The destructor does not run for an object whose constructor throws, so the handler has to
    // carry out the teardown steps itself before passing the exception on.
    try
    {
        buildMembers();
        startUp();
    }
    catch (...)
    {
        // The settings are left as they were.
        silence();
        unwire();
        teardown.unwind();
        throw;
    }
}

// The order of these calls decides both construction and release. Moving a member to another place
// therefore also changes when it is destroyed, and both ends must be checked against the members
// that refer to it.
void PluginProcess::buildMembers()
{
    using Doc = DocumentParts::Member;
    using Ed = EditorState::Member;
    using Host = HostingParts::Member;
    using Map = MappingProviders::Member;
    using Rt = RealTimeRuntime::Member;

    // The program's start-up order, which interleaves the parts; each member is
    // built after what it is made with and released before it.
    document.build({Doc::asyncButler}, teardown);
    editor.build({Ed::nameHolder}, teardown);
    // Made early because both hosting.build() calls below take the thread by reference. It is only
    // constructed here; startUp() starts it once the parts are connected.
    auto& jobs = teardown.make("jobs thread", jobsThread, "jobs");
    runtime.build({Rt::messageQueue, Rt::messageQueueTimer}, teardown);
    document.build({Doc::transactionFlag, Doc::automationCurves}, teardown);
    mappings.build({Map::midiCcSources, Map::midiNoteSources, Map::pluginParameterSources, Map::keySources},
                   teardown);
    document.build({Doc::lanes, Doc::automationCurveSources}, teardown);
    // The registry comes after the source and sink collections because MappingProviders::build()
    // dereferences both to make it.
    mappings.build({Map::externalParameterSinks, Map::transportSinks, Map::sourceProviders,
                    Map::sinkProviders, Map::providerRegistry},
                   teardown);
    runtime.build({Rt::graphPlayHead, Rt::realtimePool, Rt::valueHeap, Rt::objectFactory, Rt::printBuffer},
                  teardown);
    editor.build({Ed::console}, teardown);
    document.build({Doc::scales, Doc::scalesConduit}, teardown);
    runtime.build({Rt::midiSources, Rt::midiSinks, Rt::hostMidiSource, Rt::hostMidiOutput}, teardown);
    document.build({Doc::audioPoolSettings, Doc::audioPool, Doc::midiPool}, teardown);
    hosting.build({Host::formatManager, Host::pluginCache, Host::knownPlugins, Host::pluginScanner,
                   Host::filterGraph, Host::mixer, Host::mixerAppSettings},
                  teardown, jobs);
    runtime.build({Rt::graphOrders, Rt::snapshotQueue, Rt::commandQueue, Rt::keyPressEvents, Rt::keyStates},
                  teardown);
    document.build({Doc::poolSnapshots}, teardown);
    runtime.build({Rt::innerEventQueue}, teardown);
    mappings.build({Map::internalMappingSources}, teardown);
    document.build({Doc::patch, Doc::connectionStore}, teardown);
    editor.build({Ed::cableChangeEvents}, teardown);
    document.build({Doc::playlist}, teardown);
    runtime.build({Rt::rtPlaylist}, teardown);
    document.build({Doc::playSinks, Doc::controllerMappings, Doc::engineMappings}, teardown);
    editor.build({Ed::debugger}, teardown);
    document.build({Doc::automationItc, Doc::operatorFactory, Doc::metre, Doc::metronomeSettings,
                    Doc::arrangerSettings, Doc::transportSettings, Doc::rackSettings, Doc::dashboardChange,
                    Doc::dashboardSettings, Doc::mixerSettings, Doc::presetValidator},
                   teardown);
    runtime.build({Rt::metreSnapshots, Rt::sliceMidi, Rt::transportInfo}, teardown);
    editor.build({Ed::learnMode}, teardown);
    document.build({Doc::fragmentExporter}, teardown);
    runtime.build({Rt::connectionChanges}, teardown);
    document.build({Doc::snapshotBuilder}, teardown);
    runtime.build({Rt::clockSync}, teardown);
    editor.build({Ed::layout, Ed::operatorSelection, Ed::inspectedModule, Ed::openModule, Ed::selectedCables,
                  Ed::uiState, Ed::mixerSelection, Ed::selectedPlayItems, Ed::arrangementLanes,
                  Ed::laneSelection},
                 teardown);
    // Built after the jobs thread that will run it, so the job is released before the thread
    // object. By then silence() has already stopped the thread, and no slice of the job can be
    // running.
    document.build({Doc::cableCleanupJob}, teardown);
    hosting.build({Host::dpiUnawarePlugins}, teardown, jobs);
    editor.build({Ed::recentPresets, Ed::presetNavigator}, teardown);
}

// Expects all members to exist. It may throw at any step; the constructor then tears down whatever
// has been connected so far.
void PluginProcess::startUp()
{
    // A bundle of pointers that the core starts and each of the five parts adds to. It has to be
    // complete before document.registerSections() receives it further down.
    OperatorServices services;
    services.core.jobs = &*jobsThread;
    services.core.refresh = &getParameterBroadcaster();
    services.core.actions = this;
    services.core.parameters = &getParameterManager();
    services.core.documentMutex = &getDocumentMutex();
    services.core.prepared = &getAudioConfig().prepared;
    runtime.fill(services);
    mappings.fill(services);
    document.fill(services);
    hosting.fill(services);
    editor.fill(services);

    // The counterpart is saveClockSources() in the destructor, which uses the same settings file.
    runtime.loadClockSources(getSettings());
    document.connect();

    // The core is built stopped; the player starts on request.
    if (auto* player = Player::getStandalonePlayer())
        player->setPlayingNow(false);

    hosting.connect(runtime);

    log("Setting up audio processor graph");
    runtime.connectEngine(getEngine(), document);

    log("Setting up performance parameters");
    setupPerformanceParameters();

    runtime.start();
    document.registerSections(getDocumentSections(), hosting.getMixer(), services);
    editor.createConsole();
    hosting.followMetronome(document.getMetronomeSettings());
    editor.createLearnMode(document.getControllerMappings(), *jobsThread, *this);
    runtime.connect(document, hosting, editor.getControllerMapper());

    log("Opening plug-in cache file");
    // The cache is opened before the list of known plug-ins is loaded; keep the two steps in this
    // order.
    hosting.openPluginCache();
    log("Populating known plug-ins list");
    hosting.loadKnownPlugins();
    log("Creating preset validator");
    document.addPresetValidator(getDocumentState());
    log("Creating mapping sources and sinks");
    // Needs the providers from buildMembers() as well as the document's automation curves and play
    // cells, all of which are passed on as references.
    mappings.registerProviders(document.getAutomationCurveSources(), document.getPlaySinks());

    log("Starting job thread");
    // Started only after the wiring above, so no background job can meet half-connected parts. The
    // cable cleanup job joins the thread later in this method.
    jobsThread->startThread();

    finishSetup();
    // Without a settings file the list of recent presets stays as it was built.
    if (auto* file = getSettings())
        editor.getRecentPresets().restore(settings::getRecentPresets(file));
    runtime.applyTransportSyncSettings();
    document.start();

    // The commands are added first and the user's saved "KeyBindings" are read on top of them.
    // writeSettings() stores the same element when the core goes.
    keyboard::addProcessCommands(getShortcuts());
    readSettingsElement("KeyBindings", [this](const juce::XmlElement& e) { getShortcuts().readFromXml(e); });

    // The delay is in milliseconds: the thread waits that long before it gives the job its first
    // slice.
    jobsThread->addTimeSliceClient(&document.getCableCleanupJob(), CableCleanupJob::firstCallDelayMs);
    document.followDocumentState(getDocumentState());
    runtime.startMessageTimer();

    // The standalone program makes the nodes at once. In a plug-in the timer makes them at its
    // first tick, 100 ms later at the earliest, unless createEditor() is called sooner and makes
    // them itself.
    if (isStandaloneWrapper())
        createDefaultMixerNodes();
    else
        startTimer(100);

    readSettingsElement("DpiUnawarePlugins",
                        [this](const juce::XmlElement& e) { hosting.getDpiUnawarePlugins().load(e); });

    log("Finished initialisation");
}

// The order matters: callbacks stop first so that nothing changes while the settings are
// collected, and the settings are written while the editor state and hosting members they come
// from still exist.
PluginProcess::~PluginProcess()
{
    silence();
    try
    {
        runtime.saveClockSources(getSettings());
        writeSettings();
    }
    catch (...)
    {
        // Settings that could not be written must not keep the members from going.
        jassertfalse;
    }
    unwire();
    teardown.unwind();
}

// Also called after a failed construction, when some steps of startUp() or even of buildMembers()
// never ran.
void PluginProcess::silence()
{
    // The timer for the default nodes may still be pending if the core is destroyed soon after it
    // was made.
    stopTimer();
    runtime.stopMessageTimer();
    document.disconnect(getDocumentState());
    hosting.disconnect();
    // Empty when construction failed before the thread was made. A limit of -1 waits as long as it
    // takes for the running job to return, so its objects are not released underneath it. A thread
    // that was never started returns at once.
    if (jobsThread.has_value())
        jobsThread->stopThread(-1);
    runtime.disconnect();
}

// Has to run between silence() and the unwinding: callbacks have stopped, and the objects being
// let go of are still alive.
void PluginProcess::unwire()
{
    document.releaseFactoryAndRegistry();
    runtime.disconnectEngine();
}

void PluginProcess::showAlert(const juce::String& text)
{
    // Without an open editor the text is dropped, not kept for later.
    if (getActiveEditor() != nullptr)
        showAlertMessage((int)juce::MessageBoxIconType::WarningIcon, text, nullptr, nullptr);
}

void PluginProcess::printToConsole(const juce::String& text)
{
    if (getActiveEditor() == nullptr)
        return;

    constexpr int engineSource = 0;
    // The string is converted to UTF-8 and its length is counted in bytes, not characters: "é"
    // counts as 2.
    const auto bytes = text.toStdString();
    runtime.getPrintBuffer().print(bytes.data(), static_cast<int>(bytes.size()), engineSource);
}

// The steps are reload, restore, add, save. Saving without the reload would overwrite the entries
// that another instance has written with this instance's older list.
bool PluginProcess::addToRecentPresets(const juce::String& location)
{
    auto& recentPresets = editor.getRecentPresets();
    auto* file = getSettings();
    if (file != nullptr)
    {
        // Another running instance may have added entries since this one last looked.
        settings::reloadSettings(*file);
        recentPresets.restore(settings::getRecentPresets(file));
    }

    // Added even when there is no settings file, so this session still shows the entry although
    // the method returns false.
    recentPresets.add(location);

    if (file == nullptr)
        return false;

    settings::setRecentPresets(file, recentPresets.toString());
    return settings::saveSettings(*file);
}

// The reader runs only if there is a settings file and it holds the key; otherwise the state it
// would have filled stays unchanged.
void PluginProcess::readSettingsElement(const char* key,
                                        const std::function<void(const juce::XmlElement&)>& reader)
{
    if (auto* settings = getSettings())
        if (auto element = settings::getXmlValue(*settings, key))
            reader(*element);
}

// Does nothing without a settings file. The element names must match those that startUp() reads,
// or the stored values would not be found at the next start.
void PluginProcess::writeSettings()
{
    auto* settings = getSettings();
    if (settings == nullptr)
        return;

    editor.save(*settings);

    juce::XmlElement bindings("KeyBindings");
    getShortcuts().writeToXml(bindings);
    settings->setValue("KeyBindings", &bindings);

    juce::XmlElement dpi("DpiUnawarePlugins");
    hosting.getDpiUnawarePlugins().save(dpi);
    settings->setValue("DpiUnawarePlugins", &dpi);
}

void PluginProcess::setupPerformanceParameters()
{
    auto& manager = getParameterManager();
    // The count is set before the loop because the calls in it address the parameters by index.
    manager.setCount(numHostParameters);
    for (int i = 0; i < numHostParameters; ++i)
    {
        // Padding to three digits keeps the names equally long: index 7 becomes "Param007" and the
        // last one is "Param255".
        manager.setName(i, "Param" + juce::String(i).paddedLeft('0', 3), -1);
        manager.setTargetRange(i, ParameterManager::linearCurve, 0.0f, 1.0f);
        // The target value runs from 0 to 1 while the display runs linearly from 0 to 100, so a
        // value of 0.25 reads as 25 %.
        manager.setDisplay(i, ParameterManager::linearCurve, 0.0f, 100.0f, 2, "%");
    }
    // Comes last, once the manager holds the name, range and display of each parameter.
    HostParameter::addAll(*this, manager);
}

// Reached from startUp(), the timer and createEditor(), whichever comes first; the flag makes the
// later calls return early.
void PluginProcess::createDefaultMixerNodes()
{
    // A host may save the document on its own thread, and saving the mixer makes the same nodes.
    const std::lock_guard<std::recursive_mutex> lock(getDocumentMutex());
    if (defaultNodesCreated)
        return;
    // Set before the nodes are made. The mutex is recursive, so a nested call on the same thread
    // would get through the lock, and only the flag stops it from making the nodes twice.
    defaultNodesCreated = true;

    log("Creating default mixer nodes");
    hosting.createDefaultNodes();
    log("Done creating default mixer nodes");

    // The CV output node is fetched only after the default nodes have been created. A runtime
    // without a sequencer module skips the step.
    if (auto* sequencer = runtime.getSequencerModule())
        sequencer->setCvOutput(hosting.getMixer().getCvOutNode());
}

void PluginProcess::timerCallback()
{
    // One tick is enough, so the repeating timer is stopped before the work starts.
    stopTimer();
    createDefaultMixerNodes();
}

UndoHandler& PluginProcess::getUndoHandler() noexcept
{
    // The document part is itself the undo handler, so the reference converts implicitly.
    return document;
}

void PluginProcess::openOptions(EditorBaseImpl& window, int tab, juce::AudioDeviceManager* devices)
{
    // Filled by position, so the values must follow the order of the fields in the struct. The
    // sync sources are null in a plug-in.
    ui::OptionsServices services{hosting.getFormatManager(),
                                 hosting.getKnownPluginList(),
                                 hosting.getPluginScanner(),
                                 hosting.getMixerAppSettings(),
                                 document.getAudioPoolAppSettings(),
                                 isStandaloneWrapper() ? runtime.getSyncSources() : nullptr,
                                 devices,
                                 getTotalNumInputChannels(),
                                 getTotalNumOutputChannels()};
    openOptionsDialog(window, services, tab);
}

juce::AudioProcessorEditor* PluginProcess::createEditor()
{
    // A host may open the editor before the 100 ms timer has fired, and the editor is given the
    // mixer below.
    createDefaultMixerNodes();

    auto* fileSystem = getFileSystem();
    // Filled by position, like the options services. The audio pool is null when audio is
    // disabled, and the sync sources are null in a plug-in. The callbacks capture this core and
    // the rest refers to its members, so the editor must be destroyed before the core.
    UIEditor::Services services{
        *this,
        getInstanceLog(),
        editor.getPresetNavigator(),
        editor.getRecentPresets(),
        fileSystem != nullptr ? fileSystem->getFolder("Fragments") : juce::String(),
        editor.getLayout(),
        editor.getUiState(),
        editor.getOpenModule(),
        editor.getOperatorSelection(),
        editor.getInspectedModule(),
        editor.getSelectedCables(),
        document.getPatch(),
        document.getPlaylist(),
        document.getMetre(),
        document.getMidiPool(),
        mixer::isAudioEnabled() ? &document.getAudioPool() : nullptr,
        document.getAutomationCurves(),
        document.getLanes(),
        document.getScales(),
        document.getRackSettings(),
        document.getMetronomeSettings(),
        document.getArrangerSettings(),
        document.getTransportSettings(),
        document.getDashboardChange(),
        document.getTransactionFlag(),
        document.getAsyncButler(),
        document.getMixerSettings(),
        hosting.getMixer(),
        hosting.getMixerAppSettings(),
        hosting.getDpiUnawarePlugins(),
        hosting.getFilterGraph(),
        hosting.getKnownPluginList(),
        hosting.getFormatManager(),
        document.getAudioPoolAppSettings(),
        &hosting.getPluginScanner(),
        isStandaloneWrapper() ? runtime.getSyncSources() : nullptr,
        document.getControllerMappings(),
        editor.getControllerMapper(),
        mappings.getInternalMappingSources(),
        editor.getDebugger(),
        editor.getConsoleEntries(),
        runtime.getTransportInfoSource(),
        runtime,
        runtime.getKeyPressEvents(),
        runtime.getKeyStates(),
        [this] { runtime.requestPanic(); },
        [this](UIEditor& window)
        { return editorpages::makePanelControls(window, document.getDashboardSettings()); },
        [this](UIEditor& window, int tab) { openOptions(window, tab, nullptr); },
        [this](UIEditor& window)
        {
            // These getters run when the window asks for its pages, not when the editor is
            // created.
            return editorpages::makePages(window, editor.getCableChangeEvents(), runtime,
                                          document.getDashboardSettings(), editor.getArrangementLanes(),
                                          editor.getLaneSelection());
        },
        &editor.getClipboard()};
    services.makeUtilities = [](UIEditor& window) { return editorpages::makeUtilities(window); };
    // A page without a maker is an empty placeholder until its subsystem hands one in.
    return new UIEditor(std::move(services), {}, editorPlayer);
}

bool PluginProcess::presetSaved(const juce::File& file)
{
    auto& audioPool = document.getAudioPool();
    // Only the last extension is removed, so "Song.v2.xml" gives a folder "Song.v2" in the same
    // directory. With the automatic path off, the folder stays as the user has it.
    if (audioPool.getAutoPath())
        audioPool.setFolder(file.getSiblingFile(file.getFileNameWithoutExtension()).getFullPathName());
    return true;
}

bool PluginProcess::isBusesLayoutSupported(const BusesLayout& layout) const
{
    // An input bus is tolerated only while it is disabled, which means that it has no channels.
    for (auto& bus : layout.inputBuses)
        if (bus.size() != 0)
            return false;

    // The main output must be present and enabled; the other outputs may be disabled.
    if (layout.outputBuses.isEmpty() || layout.outputBuses.getReference(0).size() == 0)
        return false;

    // A host gets stereo pairs; the standalone program may pair its device's channels as it likes.
    const bool standalone = isStandaloneWrapper();
    int total = 0;
    for (auto& bus : layout.outputBuses)
    {
        // A single bus of 8 channels passes in the standalone program but not in a plug-in, where
        // a bus has either 0 or 2. An odd number fails in both.
        const int channels = bus.size();
        if (standalone ? channels % 2 != 0 : (channels != 0 && channels != 2))
            return false;
        total += channels;
    }
    // The upper limit is 32 channels over all buses, so 16 stereo buses just fit. It matters most
    // for the standalone program, whose single buses have no limit of their own.
    return total >= 1 && total <= 2 * numOutputBuses;
}

bool PluginProcess::canAddBus(bool isInput) const
{
    // With 15 output buses one more is allowed, with 16 none. Inputs are refused whatever the
    // count.
    return !isInput && getBusCount(false) < numOutputBuses;
}

bool PluginProcess::canRemoveBus(bool isInput) const
{
    return !isInput && getBusCount(false) > 1;
}

void PluginProcess::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // What JUCE's VST 2 wrapper does on the audio thread around this call, which no code of ours
    // can avoid:
    // - it wraps the host's channels in a new juce::AudioBuffer every block, and an AudioBuffer
    //   keeps only 31 channel pointers inside itself: for our 32 outputs (16 stereo buses, the
    //   layout hosts' sessions rely on) it allocates the pointer list, once a block;
    // - it holds the processor's callback lock around this call; only the message thread takes
    //   it otherwise (preparing, releasing, replacing the document), so it waits only then;
    // - the MIDI buffer it hands in and the event list it hands back to the host grow to the
    //   largest block seen and then stay, so only the first blocks with many events allocate.
    // Nothing of ours allocates or locks here (the block processor processes a block of the
    // prepared size in the host's own buffer); the counting test through the real entry point
    // holds both to that.
    runtime.getBlockProcessor().process(buffer, midi);
}

void PluginProcess::parameterChanged(int index, int samplePos, float value)
{
    // The block processor takes the sample position before the index, the reverse of this method's
    // own order. Both are integers, so the compiler would not notice a swap.
    runtime.getBlockProcessor().handleParameterChange(samplePos, index, value);
}

void PluginProcess::prepareForNewDocument()
{
    document.flushAutomation();
    {
        // JUCE's wrappers hold this lock around processBlock(), so the engine is reset between two
        // blocks and never during one. The inner scope releases it before the slower steps below,
        // keeping the audio thread's wait short.
        const juce::ScopedLock lock(getCallbackLock());
        getEngine().resetAll();
    }
    runtime.getInnerEventQueue().clear();

    if (isStandaloneWrapper())
        if (auto* player = Player::getStandalonePlayer())
        {
            player->setPlaying(false);
            player->setPosition(0.0);
        }

    // The base class comes last, after the engine, the event queue and the standalone player have
    // let go of the old document's state.
    PluginCore::prepareForNewDocument();
}

void PluginProcess::numChannelsChanged(int, int)
{
    // resetEngine() takes no lock of its own, so it is taken here to keep the audio thread out.
    const juce::ScopedLock lock(getCallbackLock());
    resetEngine();
}

// The block processor is prepared before events and controller mappings are switched on, so they
// become active with the new rate and block size in place.
void PluginProcess::prepareProcessing(double sampleRate, int blockSize)
{
    runtime.getBlockProcessor().prepare(sampleRate, blockSize);
    runtime.getInnerEventQueue().setEnabled(true);
    document.getControllerMappings().setActive(true);
    hosting.getFilterGraph().prepareToPlay(sampleRate, blockSize);
    runtime.getMidiSourceRegistry().setSampleRate(sampleRate);
}

// Switches off the event queue and the mappings before the filter graph gives up its resources.
// The block processor and the MIDI source registry are not touched and keep their settings until
// the next prepareProcessing().
void PluginProcess::releaseProcessing()
{
    runtime.getInnerEventQueue().setEnabled(false);
    document.getControllerMappings().setActive(false);
    hosting.getFilterGraph().releaseResources();
}

void PluginProcess::resetEngine()
{
    getEngine().resetAll();
}

// JUCE's plug-in wrappers look for a function of exactly this name and signature to create the
// processor. An exception from the constructor passes through to the caller.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcess();
}
