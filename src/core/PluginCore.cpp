/*
 * Builds and connects the parts of the plug-in core, then mostly passes calls from the host and
 * the editor on to the part that owns the matter. Parameter values live in the parameter manager,
 * which host parameters, MIDI controllers and display-range calls all write to. The preset service
 * and the document undo share one document mutex. Preparing, releasing and resetting take the
 * callback lock, while audioConfig and the MIDI flags are atomics that other threads read without
 * it. After construction, finishSetup must run to load the controller assignments and set the
 * default document.
 */
#include "core/PluginCore.h"

#include "core/WrapperType.h"
#include "core/presets/FactoryPresets.h"
#include "core/presets/PartsetRegistry.h"
#include "core/presets/PresetReader.h"
#include "core/presets/PresetWriter.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/resources/StringResourceHolder.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/ProductInfo.h"
#include "foundation/settings/Settings.h"
#include "ugen/engine/UgEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

PluginCore::PluginCore(int numInputs, int numOutputs, bool addToOutputsFlag, const BusesProperties& buses)
    : juce::AudioProcessor(buses), instanceLog(std::make_unique<logging::InstanceLog>()),
      constructionInputs(numInputs), constructionOutputs(numOutputs), addToOutputs(addToOutputsFlag)
{
    const auto programWrapperType = toProgramWrapperType((int)wrapperType);
    setProgramWrapperType(programWrapperType);
    // This JUCE variable is static and so shared by the whole process; the base class has already
    // set wrapperType by the time this body runs.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapperType;

    log(juce::String("Running as ") + getWrapperTypeName(programWrapperType));

    log("Opening preferences file");
    // The settings come first because the crash handler choice, the library root, the partset
    // registry and the document all take them. The pointer may be null, and construction then
    // carries on.
    settings = settings::openSettingsFile();
    log(settings != nullptr ? "Preferences opened OK" : "Preferences not found");

    if (settings::isGlobalCrashHandlerEnabled(settings.get()))
    {
        log("Installing global crash handler");
        logging::installCrashHandler();
    }

    log("Creating filesystem");
    fileSystem = filesystem::createFileSystem(settings::getLibraryRoot(settings.get()));
    partsetRegistry = std::make_unique<PartsetRegistry>(settings.get());
    parameterManager = std::make_unique<ParameterManagerImpl>(parameterBroadcaster, *this, modifiedFlag);

    log("Opening factory presets");
    const auto* bankText = StringResourceHolder::getInstance()->getResource("plugin/default.xml");
    // A missing resource becomes empty text, so the factory presets object exists either way and
    // the reader below can refer to it.
    factoryPresets = std::make_unique<FactoryPresets>(bankText != nullptr ? *bankText : juce::String());
    presetReader = std::make_unique<PresetReader>(*fileSystem, *factoryPresets);
    presetWriter = std::make_unique<PresetWriter>();

    log("Creating document for current state");
    document = std::make_unique<DocumentState>(settings.get(), modifiedFlag, *parameterManager, *this,
                                               &undoHistory, sections, 1);
    // Created after the document, reader, writer and file system, since it is handed references to
    // all of them.
    presetService = std::make_unique<PresetService>(*this, *document, *presetReader, *presetWriter,
                                                    *fileSystem, documentMutex);

    log("Creating audio renderer");
    engine = UgEngine::create();

    // Closes the controller path: followController dispatches to the map, and the map calls back
    // here for the bound index. The map is a member, so the captured this stays valid as long as
    // the map does.
    midiControlMap.setApply([this](int index, int samplePos, float value)
                            { changeParameter(index, samplePos, value); });

    audioConfig.prepared.store(false);
    audioConfig.sampleRate.store(44100.0f);

    keyboard::addCoreCommands(shortcuts);
}

PluginCore::~PluginCore()
{
    // Must come first, while the parameter manager still exists to supply the names under which
    // the assignments are saved.
    midiControlMap.saveAssignments(getParameterNames(), settings.get());

    // The service holds a pending host state that refers to the document, and
    // the host's parameter objects refer to the manager.
    presetService = nullptr;
    document = nullptr;
}

void PluginCore::log(const juce::String& text)
{
    if (instanceLog != nullptr)
        instanceLog->log(text);
}

juce::PropertiesFile* PluginCore::getSettings() const
{
    return settings.get();
}

juce::StringArray PluginCore::getParameterNames() const
{
    juce::StringArray names;
    // The position in the list is the parameter index. Saving and loading controller assignments
    // both use this list, so its order has to follow the manager's.
    for (int i = 0; i < parameterManager->getCount(); ++i)
        names.add(parameterManager->getName(i));
    return names;
}

void PluginCore::finishSetup()
{
    // Needs the settings and the parameter names, both ready once the constructor has finished.
    midiControlMap.replaceAll(MidiControlMap::loadAssignments(settings.get(), getParameterNames()));
    presetService->setToDefault();
}

const juce::String PluginCore::getName() const
{
    return product::name;
}

const juce::String PluginCore::getProgramName(int)
{
    // Hands the host at most 23 characters of the preset name, since the end index of substring is
    // exclusive.
    return document->getPresetAttributes().getName().substring(0, 23);
}

void PluginCore::prepareToPlay(double newSampleRate, int blockSize)
{
    const auto inputs = getTotalNumInputChannels();
    const auto outputs = getTotalNumOutputChannels();
    // Kept at 1 or more, so a host that announces a block size of 0 does not leave a zero for
    // users of getPreparedBlockSize.
    preparedBlockSize = std::max(1, blockSize);

    const juce::ScopedLock lock(getCallbackLock());
    engine->setSampleRate((float)newSampleRate);

    // The applied counts start at 0, so the first prepare with any channel reports them. Later
    // prepares with the same layout, such as a mere rate change, skip the call.
    if (inputs != appliedInputs || outputs != appliedOutputs)
    {
        appliedInputs = inputs;
        appliedOutputs = outputs;
        numChannelsChanged(inputs, outputs);
    }

    // Switches off what the host does not connect: with 2 host inputs and an engine that has 8,
    // inputs 0 and 1 are enabled and 2 to 7 disabled.
    for (int i = 0; i < engine->getNumInputs(); ++i)
        engine->setInputEnabled(i, i < inputs);
    for (int i = 0; i < engine->getNumOutputs(); ++i)
        engine->setOutputEnabled(i, i < outputs);

    prepareProcessing(newSampleRate, blockSize);

    audioConfig.prepared.store(true);
    audioConfig.sampleRate.store((float)newSampleRate);
    audioConfig.numInputs.store(inputs);
    audioConfig.numOutputs.store(outputs);
    // Set last, so a thread that sees running turn true also finds the rate and channel counts
    // stored above.
    audioState.running.store(true);
}

void PluginCore::releaseResources()
{
    // Both flags drop before the wait for the callback lock, so other threads see the stop even
    // while a block is still finishing.
    audioState.running.store(false);
    audioConfig.prepared.store(false);
    const juce::ScopedLock lock(getCallbackLock());
    releaseProcessing();
}

void PluginCore::reset()
{
    const juce::ScopedLock lock(getCallbackLock());
    resetEngine();
}

void PluginCore::postEngineEvent(const UgEvent& event)
{
    // The queue has a separate entry for the audio thread, chosen by comparing the caller with the
    // thread id held in audioState. From any other thread the general push is used.
    if (audioState.audioThread.load(std::memory_order_relaxed) == juce::Thread::getCurrentThreadId())
        eventQueue.pushFromAudioThread(event);
    else
        eventQueue.push(event);
}

void PluginCore::followController(int samplePos, int controller, float value) noexcept
{
    const auto id = MidiControlId::controller(controller);
    // Learning sees the controller before its value is dispatched. The butler only notes the
    // number here and binds it later in its async callback, so this value still follows the
    // existing assignments.
    midiControlButler.onController(id);
    midiControlMap.dispatch(samplePos, id, value);
}

void PluginCore::getStateInformation(juce::MemoryBlock& destination)
{
    presetService->getState(destination);
}

void PluginCore::setStateInformation(const void* data, int sizeInBytes)
{
    presetService->setState(data, sizeInBytes);
}

juce::AudioProcessorParameter* PluginCore::getHostParameter(int index) const
{
    const auto& parameters = getParameters();
    // Callers may pass any index: -1 or one past the end gives null, and the notifying and gesture
    // calls then do nothing.
    return juce::isPositiveAndBelow(index, parameters.size()) ? parameters[index] : nullptr;
}

void PluginCore::setParameterNotifyingHost(int index, float value)
{
    if (auto* parameter = getHostParameter(index))
        parameter->setValueNotifyingHost(value);
}

void PluginCore::beginParameterChangeGesture(int index)
{
    if (auto* parameter = getHostParameter(index))
        parameter->beginChangeGesture();
}

void PluginCore::endParameterChangeGesture(int index)
{
    if (auto* parameter = getHostParameter(index))
        parameter->endChangeGesture();
}

void PluginCore::changeParameter(int index, int samplePos, float value)
{
    parameterManager->setValue(samplePos, index, value);
}

bool PluginCore::performAction(std::shared_ptr<AbstractAction> action, bool allowMeld)
{
    return documentUndo.performAction(std::move(action), allowMeld);
}

bool PluginCore::performWithoutHistory(const std::shared_ptr<AbstractAction>& action)
{
    return documentUndo.performWithoutHistory(action);
}

void PluginCore::addToHistory(std::shared_ptr<AbstractAction> action, bool allowMeld)
{
    documentUndo.addToHistory(std::move(action), allowMeld);
}

void PluginCore::suspendProcessing(bool shouldSuspend)
{
    // The class name is needed: this override hides the JUCE function of the same name, and an
    // unqualified call would recurse without end.
    juce::AudioProcessor::suspendProcessing(shouldSuspend);
}

void PluginCore::prepareForNewDocument()
{
    postEngineEvent(UgEvent::makeMarkAll());
}

void PluginCore::clearUndoHistory()
{
    documentUndo.clearHistory();
}

void PluginCore::updateHostDisplay()
{
    // Qualified for the same reason as in suspendProcessing.
    juce::AudioProcessor::updateHostDisplay();
}

void PluginCore::showAlert(const juce::String& text)
{
    // Without an open editor the text is dropped, so a caller that needs a lasting record has to
    // log it as well. The box is asynchronous and does not block the caller.
    if (getActiveEditor() != nullptr)
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, product::name, text,
                                               "OK");
}

void PluginCore::signalMidiIn()
{
    // The flag is set before the trigger so that a listener calling consumeMidiInActivity finds
    // it. Several signals before that call merge into one.
    midiInFlag.store(true);
    statusBroadcaster.triggerAsync();
}

void PluginCore::signalMidiOut()
{
    midiOutFlag.store(true);
    statusBroadcaster.triggerAsync();
}

bool PluginCore::handleCommand(int commandId, int argument)
{
    // Null both when no editor is open and when the open one does not implement CommandEditor.
    auto* editor = dynamic_cast<CommandEditor*>(getActiveEditor());

    switch (commandId)
    {
    case UICommandHandler::startLearning:
    case UICommandHandler::stopLearning:
    case UICommandHandler::closeTemporaryViews:
        if (editor != nullptr)
        {
            editor->showMainContent();
            editor->cancelAllModalComponents();
        }
        // Runs with or without an editor, so learning can be switched while none is open. With
        // one, covering pages and modal components are closed first.
        if (commandId != UICommandHandler::closeTemporaryViews)
            midiControlButler.setLearning(commandId == UICommandHandler::startLearning);
        return true;

    default:
        return editor != nullptr && editor->handleCommand(commandId, argument);
    }
}

int PluginCore::getNumParameters() const
{
    return parameterManager->getCount();
}

juce::String PluginCore::getParameterName(int index) const
{
    return parameterManager->getName(index);
}

float PluginCore::getParameterValueForText(int index, const juce::String& text) const
{
    double value = 0.0;
    // A subclass gets the first try, on trimmed text. When it declines, the manager reads the text
    // as it was given.
    if (parseParameterText(index, text.trim(), value))
        return (float)value;
    return parameterManager->textToValue(index, text);
}

int PluginCore::findParameterForKey(const ParameterKey& key) const
{
    return parameterManager->findByKey(key);
}

ParameterKey PluginCore::getParameterKey(int index) const
{
    return parameterManager->getKey(index);
}

float PluginCore::getParameterValue(int index) const
{
    return parameterManager->getValue(index);
}

float PluginCore::getParameterDefaultValue(int index) const
{
    return parameterManager->getDefaultValue(index);
}

juce::String PluginCore::getParameterText(int index) const
{
    // Passes through the subclass hook, so the text shown here can differ from what the host gets,
    // which HostParameter takes straight from the manager.
    return decorateParameterText(index, parameterManager->getText(index));
}

int PluginCore::getParameterNumSteps(int index) const
{
    return parameterManager->getNumSteps(index);
}

juce::String PluginCore::getParameterFullText(int index, int variant) const
{
    // Decorates the extra text, not the normal one. In this class that text is empty, so a
    // subclass must supply it or handle empty text in its hook.
    return decorateParameterText(index, getParameterExtraText(index, variant));
}

//==============================================================================
float PluginCore::getParameterMinimum(int index) const
{
    // This and the other range calls use the manager's display units, whereas getParameterValue
    // and changeParameter use the normalised 0 to 1 value of the host parameters. The two must not
    // be mixed.
    return parameterManager->getDisplayMin(index);
}

float PluginCore::getParameterMaximum(int index) const
{
    return parameterManager->getDisplayMax(index);
}

float PluginCore::getParameterDefaultInRange(int index) const
{
    return parameterManager->getDefaultDisplayValue(index);
}

juce::String PluginCore::getParameterLabel(int index) const
{
    return parameterManager->getUnits(index);
}

juce::String PluginCore::getParameterCurveName(int index) const
{
    return parameterManager->getCurveName(index);
}

float PluginCore::getParameterValueInRange(int index) const
{
    return parameterManager->getDisplayValue(index);
}

void PluginCore::setParameterValueInRange(int index, float value)
{
    // A host may hand anything here: NaN would pass every range check unclamped.
    if (std::isnan(value))
        return;

    // The call carries no sample position, so the change is passed on with position 0.
    parameterManager->setDisplayValue(0, index, value);
}

//==============================================================================
Module* PluginCore::findModule(int chain, int moduleId) const
{
    return engine->findModule(chain, moduleId);
}

const void* PluginCore::getModuleValue(int chain, int moduleId) const
{
    return engine->getModuleValue(chain, moduleId);
}

juce::String PluginCore::getEngineVersion() const
{
    return UgEngine::getVersionString();
}
