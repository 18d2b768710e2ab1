#pragma once

#include "core/document/DocumentSections.h"
#include "core/document/DocumentState.h"
#include "core/document/ModifiedFlag.h"
#include "core/document/UICommandHandler.h"
#include "core/parameters/AUExtensions.h"
#include "core/parameters/MidiControlMap.h"
#include "core/parameters/MidiModMatrixButler.h"
#include "core/parameters/ParameterManagerImpl.h"
#include "core/parameters/ParameterTextProviders.h"
#include "core/presets/PresetService.h"
#include "core/runtime/AudioState.h"
#include "core/runtime/EngineEventQueue.h"
#include "core/runtime/IGetModule.h"
#include "core/runtime/ProcessCoreCallback.h"
#include "foundation/logging/InstanceLog.h"
#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/parameters/ParameterChanger.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/DocumentUndo.h"
#include "foundation/undo/UndoHistory.h"
#include "timing/midi/MidiIndicators.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>

class UgEngine;
class UndoHandler;
class FactoryPresets;
class PartsetRegistry;
class PresetReader;
class PresetWriter;
namespace filesystem
{
class FileSystemImpl;
}

/**
    The abstract base of the processor core: the juce::AudioProcessor that a
    plug-in host or the standalone player drives, and the owner of the
    instance log, the settings file, the library locations, the document with
    its sections, presets and undo history, the unit-generator engine with its
    event queue and the key-binding table.

    Built and destroyed on the message thread. Construction logs its steps
    through the instance log; a missing settings file is tolerated everywhere
    (getSettings() then answers null).

    The concrete core processes each block (processBlock) with the objects it
    owns; this base prepares the engine for it and keeps the record of what
    processing left behind (getAudioState()).
*/
class PluginCore : public juce::AudioProcessor,
                   public AUExtensions,
                   public ParameterChanger,
                   public ActionHandler,
                   public ParameterReader,
                   public PresetService::Core,
                   public ParameterManagerImpl::Core,
                   public MidiIndicators,
                   public UICommandHandler,
                   public ProcessCoreCallback,
                   public IGetModule
{
public:
    /** What the core needs of its active editor to hand commands on and to
        close the views that cover the main content. Message thread.
    */
    class CommandEditor : public UICommandHandler
    {
    public:
        /** Puts the main content back in place of any page that covers it. */
        virtual void showMainContent() = 0;
        /** Closes every modal component the editor shows. */
        virtual void cancelAllModalComponents() = 0;
    };

    /** Published by prepareToPlay for other threads; read without a lock. */
    struct AudioConfig
    {
        std::atomic<bool> prepared{false};
        std::atomic<float> sampleRate{44100.0f};
        std::atomic<int> numInputs{0};
        std::atomic<int> numOutputs{0};
    };

    /** A play head that reports the position block processing last stored.
        Written by the audio thread per slice, read there and by the hosted graph.
    */
    class ProxyPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        void setPosition(const PositionInfo& newPosition) { position = newPosition; }

    private:
        PositionInfo position;
    };

    static constexpr int eventQueueCapacity = 4096;

    PluginCore(int numInputs, int numOutputs, bool addToOutputs, const BusesProperties& buses);
    ~PluginCore() override;

    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    void reset() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override;
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    /** Message thread: null when no settings file could be opened. */
    virtual juce::PropertiesFile* getSettings() const;

    logging::InstanceLog* getInstanceLog() const noexcept { return instanceLog.get(); }
    DocumentSections& getDocumentSections() noexcept { return sections; }
    DocumentState& getDocumentState() noexcept { return *document; }
    PresetService& getPresetService() noexcept { return *presetService; }
    PresetReader& getPresetReader() noexcept { return *presetReader; }
    PartsetRegistry& getPartsetRegistry() noexcept { return *partsetRegistry; }
    UndoHistory& getUndoHistory() noexcept { return undoHistory; }
    /** Performing, undoing and redoing over that history: the ActionHandler and UndoHandler forward here. */
    DocumentUndo& getDocumentUndo() noexcept { return documentUndo; }
    ModifiedFlag& getModifiedFlag() noexcept { return modifiedFlag; }
    AsyncBroadcaster& getParameterBroadcaster() noexcept { return parameterBroadcaster; }
    AsyncBroadcaster& getStatusBroadcaster() noexcept { return statusBroadcaster; }
    keyboard::Shortcuts& getShortcuts() noexcept { return shortcuts; }
    /** Undo and redo of the document as the editor's buttons and keys reach them; the concrete core's. */
    virtual UndoHandler& getUndoHandler() noexcept = 0;
    UgEngine& getEngine() noexcept { return *engine; }
    EngineEventQueue& getEventQueue() noexcept { return eventQueue; }
    ProxyPlayHead& getProxyPlayHead() noexcept { return proxyPlayHead; }
    const AudioConfig& getAudioConfig() const noexcept { return audioConfig; }
    filesystem::FileSystemImpl* getFileSystem() const noexcept { return fileSystem.get(); }
    FactoryPresets& getFactoryPresets() noexcept { return *factoryPresets; }
    std::recursive_mutex& getDocumentMutex() noexcept { return documentMutex; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    /** Whether the engine adds its output to what the buffer holds, rather than replacing it. */
    bool addsToOutputs() const noexcept { return addToOutputs; }

    /** Any thread: the number of blocks processed so far. */
    juce::int64 getNumProcessedBlocks() const noexcept
    {
        return audioState.processedBlocks.load(std::memory_order_relaxed);
    }

    /** Any thread: the audio thread's smoothed load, 0 to 100 percent. */
    float getCpuLoad() const noexcept { return audioState.cpuLoad.load(); }
    /** The record that block processing writes and the editor's meters read. */
    AudioState& getAudioState() noexcept { return audioState; }
    /** Any thread: the engine's voices in use after the last processed block. */
    int getNumActiveVoices() const override
    {
        return audioState.activeVoices.load(std::memory_order_relaxed);
    }

    /** Editor: whether MIDI came in (went out) since the last call. */
    bool consumeMidiInActivity() noexcept { return midiInFlag.exchange(false); }
    bool consumeMidiOutActivity() noexcept { return midiOutFlag.exchange(false); }

    /** Called once by the concrete core after every section is registered:
        puts the document into its default state.
    */
    void finishSetup();

    /** Any thread: posts an event to the engine; the audio thread's posts
        never allocate in ordinary use.
    */
    void postEngineEvent(const UgEvent& event);

    /** Audio thread: host parameters bound to a MIDI controller follow its
        value (0 to 1), and learning sees the controller.
    */
    void followController(int samplePos, int controller, float value) noexcept;

    ParameterManagerImpl& getParameterManager() noexcept { return *parameterManager; }
    /** The controllers bound to host parameters, kept in the settings, not the document. */
    MidiControlMap& getMidiControlMap() noexcept { return midiControlMap; }
    MidiControlConfig& getMidiControlConfig() noexcept { return midiControlButler; }

    // ParameterManagerImpl::Core; the concrete core turns an applied value into a UgEvent::hostParameter.
    /** The registered provider's text for the index, or empty text. */
    juce::String getParameterTextForValue(int index, float value) const override
    {
        return parameterTexts.getTextForValue(index, value);
    }
    juce::String getParameterTextForInteger(int index, int value) const override
    {
        return parameterTexts.getTextForInteger(index, value);
    }
    /** No parameter has an extra text: empty. */
    juce::String getParameterExtraText(int, int) const override { return {}; }

    // AUExtensions: the host-parameter manager's display range.
    float getParameterMinimum(int index) const override;
    float getParameterMaximum(int index) const override;
    float getParameterDefaultInRange(int index) const override;
    juce::String getParameterLabel(int index) const override;
    juce::String getParameterCurveName(int index) const override;
    float getParameterValueInRange(int index) const override;
    void setParameterValueInRange(int index, float value) override;

    // IGetModule: the engine's modules.
    Module* findModule(int chain, int moduleId) const override;
    const void* getModuleValue(int chain, int moduleId) const override;

    juce::String getEngineVersion() const override;

    // ParameterReader, over the parameter manager.
    int getNumParameters() const override;
    juce::String getParameterName(int index) const override;
    float getParameterValueForText(int index, const juce::String& text) const override;
    int findParameterForKey(const ParameterKey& key) const override;
    ParameterKey getParameterKey(int index) const override;
    float getParameterValue(int index) const override;
    float getParameterDefaultValue(int index) const override;
    juce::String getParameterText(int index) const override;
    int getParameterNumSteps(int index) const override;
    juce::String getParameterFullText(int index, int variant) const override;

    /** A subclass may show a parameter's text differently; unchanged by default. */
    virtual juce::String decorateParameterText(int, const juce::String& text) const { return text; }
    /** A subclass may read some texts itself: true with the value when it did. */
    virtual bool parseParameterText(int, const juce::String&, double&) const { return false; }
    /** The texts parameters may take from elsewhere than their display settings; none by default. */
    ParameterTextProviders& getParameterTextProviders() noexcept { return parameterTexts; }

    // ParameterChanger
    void setParameterNotifyingHost(int index, float value) override;
    void beginParameterChangeGesture(int index) override;
    void endParameterChangeGesture(int index) override;
    void changeParameter(int index, int samplePos, float value) override;

    // ActionHandler: the document undo performs under the document mutex and records what succeeded.
    bool performAction(std::shared_ptr<AbstractAction> action, bool allowMeld) override;
    void addToHistory(std::shared_ptr<AbstractAction> action, bool allowMeld) override;
    bool performWithoutHistory(const std::shared_ptr<AbstractAction>& action);

    // PresetService::Core
    void suspendProcessing(bool shouldSuspend) override;
    void prepareForNewDocument() override;
    void clearUndoHistory() override;
    void updateHostDisplay() override;
    void showAlert(const juce::String& text) override;
    void log(const juce::String& text) override;

    /** Learning on (1005) and off (1006) through the MIDI control
        configuration and closing temporary views (1019) are the core's; any
        other command goes to the active editor, and is false without one.
    */
    bool handleCommand(int commandId, int argument) override;

    // MidiIndicators: any thread.
    void signalMidiIn() override;
    void signalMidiOut() override;

protected:
    virtual void numChannelsChanged(int inputs, int outputs) = 0;
    /** Under the callback lock, after the engine took the rate and the channels. */
    virtual void prepareProcessing(double sampleRate, int blockSize) = 0;
    virtual void releaseProcessing() = 0;
    virtual void resetEngine() = 0;

private:
    juce::AudioProcessorParameter* getHostParameter(int index) const;
    juce::StringArray getParameterNames() const;

    std::unique_ptr<logging::InstanceLog> instanceLog;
    const int constructionInputs, constructionOutputs;
    const bool addToOutputs;
    AudioConfig audioConfig;
    ProxyPlayHead proxyPlayHead;
    std::recursive_mutex documentMutex;
    AsyncBroadcaster parameterBroadcaster{30};
    AsyncBroadcaster statusBroadcaster{30};
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<filesystem::FileSystemImpl> fileSystem;
    ModifiedFlag modifiedFlag{&statusBroadcaster};
    DocumentSections sections;
    ParameterTextProviders parameterTexts;
    std::unique_ptr<ParameterManagerImpl> parameterManager;
    MidiControlMap midiControlMap;
    MidiModMatrixButler midiControlButler{midiControlMap};
    std::unique_ptr<FactoryPresets> factoryPresets;
    std::unique_ptr<PartsetRegistry> partsetRegistry;
    UndoHistory undoHistory{modifiedFlag};
    DocumentUndo documentUndo{undoHistory, documentMutex, modifiedFlag};
    std::unique_ptr<PresetReader> presetReader;
    std::unique_ptr<PresetWriter> presetWriter;
    std::unique_ptr<DocumentState> document;
    std::unique_ptr<PresetService> presetService;
    std::atomic<bool> midiInFlag{false}, midiOutFlag{false};
    EngineEventQueue eventQueue{eventQueueCapacity};
    std::unique_ptr<UgEngine> engine;
    keyboard::Shortcuts shortcuts;

    int appliedInputs = 0, appliedOutputs = 0;
    int preparedBlockSize = 128;
    AudioState audioState;

    JUCE_DECLARE_NON_COPYABLE(PluginCore)
};
