#include "core/PluginCore.h"

#include "core/presets/FactoryPresets.h"
#include "core/presets/PartsetRegistry.h"
#include "core/presets/PresetReader.h"
#include "core/presets/PresetWriter.h"
#include "core/WrapperType.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/settings/ProductInfo.h"
#include "foundation/settings/Settings.h"
#include "foundation/resources/StringResourceHolder.h"
#include "timing/midi/MidiAppender.h"
#include "ugen/engine/UgEngine.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"

#include <algorithm>

namespace
{
/** Pushes forward in time and wraps once at a host's loop end. */
void advancePosition(juce::AudioPlayHead::PositionInfo& position, double bpm, int samples, double sampleRate,
                     double reportedPpq)
{
    const double seconds = (double)samples / sampleRate;
    position.setTimeInSamples(position.getTimeInSamples().orFallback(0) + samples);
    position.setTimeInSeconds(position.getTimeInSeconds().orFallback(0.0) + seconds);
    auto ppq = position.getPpqPosition().orFallback(0.0) + seconds * bpm / 60.0;

    if (position.getIsLooping())
        if (auto loop = position.getLoopPoints())
            if (loop->ppqEnd > reportedPpq && ppq >= loop->ppqEnd)
                ppq -= loop->ppqEnd - loop->ppqStart;

    position.setPpqPosition(ppq);
}
} // namespace

PluginCore::PluginCore(int numInputs, int numOutputs, bool addToOutputsFlag, const BusesProperties& buses)
    : juce::AudioProcessor(buses), instanceLog(std::make_unique<logging::InstanceLog>()),
      constructionInputs(numInputs), constructionOutputs(numOutputs), addToOutputs(addToOutputsFlag)
{
    const auto programWrapperType = toProgramWrapperType((int)wrapperType);
    setProgramWrapperType(programWrapperType);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapperType;

    log(juce::String("Running as ") + getWrapperTypeName(programWrapperType));

    log("Opening preferences file");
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
    factoryPresets = std::make_unique<FactoryPresets>(bankText != nullptr ? *bankText : juce::String());
    presetReader = std::make_unique<PresetReader>(*fileSystem, *factoryPresets);
    presetWriter = std::make_unique<PresetWriter>();

    log("Creating document for current state");
    document = std::make_unique<DocumentState>(settings.get(), modifiedFlag, *parameterManager, *this,
                                               &undoHistory, sections, 1);
    presetService = std::make_unique<PresetService>(*this, *document, *presetReader, *presetWriter,
                                                    *fileSystem, documentMutex);

    log("Creating audio renderer");
    engine = UgEngine::create();

    midiControlMap.setApply([this](int index, int samplePos, float value)
                            { changeParameter(index, samplePos, value); });

    pendingEvents.reserve((size_t)eventQueueCapacity + eventQueue.getOverflowCapacity());
    audioConfig.prepared.store(false);
    audioConfig.sampleRate.store(44100.0f);

    RYNLookAndFeel::makeDefault();

    outputMidi.ensureSize(8192);
    sliceMidi.ensureSize(4096);
    heldNoteOffs.reserve((size_t)maxHeldNoteOffs);

    keyboard::addCoreCommands(shortcuts);
}

PluginCore::~PluginCore()
{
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
    for (int i = 0; i < parameterManager->getCount(); ++i)
        names.add(parameterManager->getName(i));
    return names;
}

void PluginCore::finishSetup()
{
    midiControlMap.replaceAll(MidiControlMap::loadAssignments(settings.get(), getParameterNames()));
    presetService->setToDefault();
}

const juce::String PluginCore::getName() const
{
    return product::name;
}

const juce::String PluginCore::getProgramName(int)
{
    return document->getPresetAttributes().getName().substring(0, 23);
}

void PluginCore::prepareToPlay(double newSampleRate, int blockSize)
{
    const auto inputs = getTotalNumInputChannels();
    const auto outputs = getTotalNumOutputChannels();
    preparedBlockSize = std::max(1, blockSize);
    sampleRate = (float)newSampleRate;

    const juce::ScopedLock lock(getCallbackLock());
    engine->setSampleRate((float)newSampleRate);

    if (inputs != appliedInputs || outputs != appliedOutputs)
    {
        appliedInputs = inputs;
        appliedOutputs = outputs;
        numChannelsChanged(inputs, outputs);
    }

    for (int i = 0; i < engine->getNumInputs(); ++i)
        engine->setInputEnabled(i, i < inputs);
    for (int i = 0; i < engine->getNumOutputs(); ++i)
        engine->setOutputEnabled(i, i < outputs);

    prepareProcessing(newSampleRate, blockSize);

    audioConfig.prepared.store(true);
    audioConfig.sampleRate.store((float)newSampleRate);
    audioConfig.numInputs.store(inputs);
    audioConfig.numOutputs.store(outputs);
}

void PluginCore::releaseResources()
{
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
    if (audioThread.load(std::memory_order_relaxed) == juce::Thread::getCurrentThreadId())
        eventQueue.pushFromAudioThread(event);
    else
        eventQueue.push(event);
}

void PluginCore::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto startTicks = juce::Time::getHighResolutionTicks();
    audioThread.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    processedBlocks.fetch_add(1, std::memory_order_relaxed);

    if (!midi.isEmpty())
        signalMidiIn();

    if (isSuspended())
    {
        // They reach the engine with the first slice after processing resumes.
        eventQueue.drainInto(pendingEvents);
        cpuLoad = 0.0f;
        audioState.cpuLoad.store(0.0f);
        return;
    }

    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min(buffer.getNumChannels(), 32);
    const bool cut = numSamples > preparedBlockSize;
    // A cut block's events are read once from front to back and its output is appended slice
    // after slice: the slices follow each other in time, so neither side searches. Only a cut
    // block fills outputMidi.
    outputMidi.clear();
    MidiAppender output(outputMidi);
    auto hostEvent = midi.cbegin();

    for (int offset = 0; offset < numSamples;)
    {
        const int sliceLength = std::min(preparedBlockSize, numSamples - offset);
        buffer.setNotClear();

        float* channels[32] = {};
        for (int c = 0; c < numChannels; ++c)
            channels[c] = buffer.getWritePointer(c, offset);
        juce::AudioBuffer<float> slice(channels, numChannels, sliceLength);

        auto& thisSliceMidi = cut ? sliceMidi : midi;
        if (cut)
        {
            sliceMidi.clear();
            MidiAppender slicePart(sliceMidi);
            for (; hostEvent != midi.cend(); ++hostEvent)
            {
                const auto event = *hostEvent;
                if (event.samplePosition >= offset + sliceLength)
                    break;
                if (event.samplePosition >= offset)
                    slicePart.add(event.data, event.numBytes, event.samplePosition - offset);
            }
        }

        takeSliceTransport(offset, sliceLength);

        processBlockSlice(slice, thisSliceMidi);
        beginSlice(sampleRate, sliceLength);
        translateMidi(thisSliceMidi);

        eventQueue.drainInto(pendingEvents);
        engine->process(channels, channels, sliceLength, pendingEvents, addToOutputs);
        pendingEvents.clear();

        renderHostedGraph(slice, thisSliceMidi);

        if (cut)
            output.addEvents(sliceMidi, 0, -1, offset);

        offset += sliceLength;
    }

    const auto elapsed =
        (float)juce::Time::highResolutionTicksToSeconds(juce::Time::getHighResolutionTicks() - startTicks);
    const float budget = (float)numSamples / std::max(1.0f, sampleRate);
    const float percent = budget > 0.0f ? elapsed * 100.0f / budget : 0.0f;
    cpuLoad = juce::jlimit(0.0f, 100.0f, cpuLoad + (percent - cpuLoad) * 0.01f);
    audioState.cpuLoad.store(cpuLoad);
    activeVoices.store(engine->getNumActiveVoices(), std::memory_order_relaxed);

    if (cut)
    {
        // Copied rather than swapped, so the buffer reserved here stays here.
        midi.clear();
        MidiAppender(midi).addEvents(outputMidi, 0, -1, 0);
    }

    if (!midi.isEmpty())
        signalMidiOut();
}

void PluginCore::takeSliceTransport(int offset, int sliceLength)
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;

    juce::AudioPlayHead::PositionInfo position;
    const auto answer = head->getPosition();
    const bool ok = answer.hasValue();
    if (ok)
        position = *answer;

    double bpm = position.getBpm().orFallback(0.0);
    if (bpm <= 0.0)
        bpm = 120.0;
    auto signature = position.getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{0, 0});
    if (signature.numerator == 0)
        signature.numerator = 4;
    if (signature.denominator == 0)
        signature.denominator = 4;

    const double reportedPpq = position.getPpqPosition().orFallback(0.0);
    const bool playing = position.getIsPlaying();
    if (ok && playing)
        advancePosition(position, bpm, offset, sampleRate, reportedPpq);

    const double ppq = position.getPpqPosition().orFallback(0.0);
    const auto previous = proxyPlayHead.getPosition();
    const bool previousPlaying = previous.hasValue() && previous->getIsPlaying();
    const bool stale = ok && playing && previousPlaying && ppq == lastPpq;
    lastPpq = ppq;

    const auto loop = position.getLoopPoints().orFallback(juce::AudioPlayHead::LoopPoints{});
    engine->setTempo((float)bpm);
    engine->setTransportState(playing, position.getIsRecording());
    engine->setTimeSignature(signature.numerator, signature.denominator);
    if (playing && position.getIsLooping())
        engine->setLoop(true, loop.ppqStart, loop.ppqEnd);
    else
        engine->setLoop(false, 0.0, 0.0);

    // A host that repeats one position for consecutive slices: move on as if it had.
    if (stale)
    {
        advancePosition(position, bpm, staleSamples, sampleRate, reportedPpq);
        staleSamples += sliceLength;
    }
    else
    {
        staleSamples = sliceLength;
    }

    engine->setPpqPosition(position.getPpqPosition().orFallback(0.0));

    if (ok)
    {
        position.setBpm(bpm);
        position.setTimeSignature(signature);
        proxyPlayHead.setPosition(position);
    }
}

void PluginCore::translateMidi(const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        // Raw bytes: building a juce::MidiMessage of a long message would allocate.
        const auto* data = metadata.data;
        if (metadata.numBytes < 1 || data[0] < 0x80 || data[0] >= 0xF0)
            continue;

        const int pos = metadata.samplePosition;
        const int kind = data[0] & 0xF0;
        const int channel = (data[0] & 0x0F) + 1;
        const int first = metadata.numBytes > 1 ? data[1] & 0x7F : 0;
        const int second = metadata.numBytes > 2 ? data[2] & 0x7F : 0;

        if (kind == 0xB0 && first == 123)
        {
            handleAllNotesOff(pos, channel);
        }
        else if (kind == 0x90 && second > 0)
        {
            handleNoteOn(pos, first, (juce::uint8)second, channel);
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            if (!sustainHeld)
            {
                handleNoteOff(pos, first, channel);
            }
            else
            {
                // A note already waiting for the pedal needs no second note-off,
                // and so the list never grows past its reserved room.
                const HeldNoteOff held{(juce::uint8)first, (juce::uint8)channel};
                const bool known = std::any_of(heldNoteOffs.begin(), heldNoteOffs.end(),
                                               [&](const HeldNoteOff& h)
                                               { return h.note == held.note && h.channel == held.channel; });
                if (!known)
                    heldNoteOffs.push_back(held);
            }
        }
        else if (kind == 0xE0)
        {
            const int value = first | (second << 7);
            handleController(pos, {ControllerAddress::pitchWheel, channel}, (float)(value - 8192) / 8192.0f);
        }
        else if (kind == 0xA0)
        {
            handlePolyPressure(pos, {ControllerAddress::polyPressure, channel}, first,
                               (float)second / 127.0f);
        }
        else if (kind == 0xB0)
        {
            const float value01 = (float)second / 127.0f;
            if (first == 64)
            {
                const bool wasHeld = sustainHeld;
                sustainHeld = value01 >= 0.5f;
                if (wasHeld && !sustainHeld)
                    releaseHeldNotes(pos);
            }
            // Host parameters bound to this controller follow it, and learning sees it.
            const auto id = MidiControlId::controller(first);
            midiControlButler.onController(id);
            midiControlMap.dispatch(pos, id, value01);
            handleController(pos, {first, channel}, value01);
        }
        else if (kind == 0xD0)
        {
            handleController(pos, {ControllerAddress::channelPressure, channel}, (float)first / 127.0f);
        }
    }
}

void PluginCore::releaseHeldNotes(int samplePos)
{
    for (const auto& held : heldNoteOffs)
        handleNoteOff(samplePos, held.note, held.channel);
    heldNoteOffs.clear();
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
    return juce::isPositiveAndBelow(index, parameters.size()) ? parameters[index] : nullptr;
}

void PluginCore::parameterChanged(int index, int samplePos, float value)
{
    handleParameterChange(samplePos, index, value);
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
    {
        const std::lock_guard<std::recursive_mutex> lock(documentMutex);
        if (!action->perform())
            return false;
    }
    addToHistory(action, allowMeld);
    return true;
}

void PluginCore::undo()
{
    const std::lock_guard<std::recursive_mutex> lock(documentMutex);
    undoHistory.undo();
}

void PluginCore::redo()
{
    const std::lock_guard<std::recursive_mutex> lock(documentMutex);
    undoHistory.redo();
}

bool PluginCore::performWithoutHistory(const std::shared_ptr<AbstractAction>& action)
{
    {
        const std::lock_guard<std::recursive_mutex> lock(documentMutex);
        if (!action->perform())
            return false;
    }
    modifiedFlag.set(true);
    return true;
}

void PluginCore::addToHistory(std::shared_ptr<AbstractAction> action, bool allowMeld)
{
    modifiedFlag.set(true);
    undoHistory.add(action, allowMeld);
}

void PluginCore::suspendProcessing(bool shouldSuspend)
{
    juce::AudioProcessor::suspendProcessing(shouldSuspend);
}

void PluginCore::prepareForNewDocument()
{
    postEngineEvent(UgEvent::makeMarkAll());
}

void PluginCore::clearUndoHistory()
{
    undoHistory.clear();
}

void PluginCore::updateHostDisplay()
{
    juce::AudioProcessor::updateHostDisplay();
}

void PluginCore::showAlert(const juce::String& text)
{
    if (getActiveEditor() != nullptr)
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, product::name, text,
                                               "OK");
}

void PluginCore::signalMidiIn()
{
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
    return decorateParameterText(index, parameterManager->getText(index));
}

int PluginCore::getParameterNumSteps(int index) const
{
    return parameterManager->getNumSteps(index);
}

juce::String PluginCore::getParameterFullText(int index, int variant) const
{
    return decorateParameterText(index, getParameterExtraText(index, variant));
}
