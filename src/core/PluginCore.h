#pragma once

#include "core/runtime/AudioState.h"
#include "core/runtime/ProcessCoreCallback.h"
#include "core/document/DocumentSections.h"
#include "core/document/DocumentState.h"
#include "core/runtime/EngineEventQueue.h"
#include "core/parameters/MidiControlMap.h"
#include "core/parameters/MidiModMatrixButler.h"
#include "core/document/ModifiedFlag.h"
#include "core/parameters/ParameterManagerImpl.h"
#include "core/parameters/ParameterTextProviders.h"
#include "core/presets/PresetService.h"
#include "core/document/UndoHandler.h"
#include "foundation/logging/InstanceLog.h"
#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/parameters/ParameterChanger.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/UndoHistory.h"
#include "timing/midi/MidiIndicators.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class UgEngine;
class FactoryPresets;
class PartsetRegistry;
class PresetReader;
class PresetWriter;
namespace filesystem
{
class FileSystemImpl;
}

/**
    Numeric commands that the editor sends to the core from its main menu and
    from key presses, with argument 0. Message thread.
*/
class UICommandHandler
{
public:
    static constexpr int startLearning = 1005;
    static constexpr int stopLearning = 1006;
    static constexpr int closeTemporaryViews = 1019;

    virtual ~UICommandHandler() = default;

    /** True when the command was carried out. */
    virtual bool handleCommand(int commandId, int argument) = 0;
};

/**
    The abstract base of the processor core: the juce::AudioProcessor that a
    plug-in host or the standalone player drives, and the owner of the
    instance log, the settings file, the library locations, the document with
    its sections, presets and undo history, the unit-generator engine with its
    event queue and the key-binding table.

    Built and destroyed on the message thread. Construction logs its steps
    through the instance log; a missing settings file is tolerated everywhere
    (getSettings() then answers null).

    Block processing (processBlock) cuts each block into slices no longer than
    the prepared block size; per slice it hands the host's transport to the
    engine, runs processBlockSlice(), turns the slice's MIDI into calls of the
    handle hooks, runs the engine and runs renderHostedGraph(). The MIDI the slices
    produce goes back to the caller in the same buffer. Audio thread; it takes
    no lock and allocates nothing in ordinary use.
*/
class PluginCore : public juce::AudioProcessor,
                   public ParameterChanger,
                   public ActionHandler,
                   public ParameterReader,
                   public PresetService::Core,
                   public ParameterManagerImpl::Core,
                   public MidiIndicators,
                   public UICommandHandler,
                   public UndoHandler,
                   public ProcessCoreCallback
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

    /** A controller-like message: 0 to 127 MIDI controllers, or one of the pseudo-numbers. */
    struct ControllerAddress
    {
        static constexpr int pitchWheel = 1000;
        static constexpr int channelPressure = 1001;
        static constexpr int polyPressure = 1002;

        int number = 0;
        int channel = 1;
    };

    static constexpr int eventQueueCapacity = 4096;
    static constexpr int maxHeldNoteOffs = 128 * 16;

    PluginCore(int numInputs, int numOutputs, bool addToOutputs, const BusesProperties& buses);
    ~PluginCore() override;

    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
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
    ModifiedFlag& getModifiedFlag() noexcept { return modifiedFlag; }
    AsyncBroadcaster& getParameterBroadcaster() noexcept { return parameterBroadcaster; }
    AsyncBroadcaster& getStatusBroadcaster() noexcept { return statusBroadcaster; }
    keyboard::Shortcuts& getShortcuts() noexcept { return shortcuts; }
    UgEngine& getEngine() noexcept { return *engine; }
    EngineEventQueue& getEventQueue() noexcept { return eventQueue; }
    ProxyPlayHead& getProxyPlayHead() noexcept { return proxyPlayHead; }
    const AudioConfig& getAudioConfig() const noexcept { return audioConfig; }
    filesystem::FileSystemImpl* getFileSystem() const noexcept { return fileSystem.get(); }
    FactoryPresets& getFactoryPresets() noexcept { return *factoryPresets; }
    std::recursive_mutex& getDocumentMutex() noexcept { return documentMutex; }
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    /** Any thread: the number of blocks processed so far. */
    juce::int64 getNumProcessedBlocks() const noexcept
    {
        return processedBlocks.load(std::memory_order_relaxed);
    }

    /** Any thread: the audio thread's smoothed load, 0 to 100 percent. */
    float getCpuLoad() const noexcept { return audioState.cpuLoad.load(); }
    /** The record the editor's load meter reads. */
    AudioState& getAudioState() noexcept { return audioState; }
    /** Any thread: the engine's voices in use after the last processed block. */
    int getNumActiveVoices() const override { return activeVoices.load(std::memory_order_relaxed); }

    // UndoHandler: steps of the undo history, each under the document lock. Message thread.
    bool canUndo() const override { return undoHistory.canUndo(); }
    bool canRedo() const override { return undoHistory.canRedo(); }
    void undo() override;
    void redo() override;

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

    ParameterManagerImpl& getParameterManager() noexcept { return *parameterManager; }
    /** The controllers bound to host parameters, kept in the settings, not the document. */
    MidiControlMap& getMidiControlMap() noexcept { return midiControlMap; }
    MidiControlConfig& getMidiControlConfig() noexcept { return midiControlButler; }

    // ParameterManagerImpl::Core: an applied value becomes a UgEvent::hostParameter.
    void parameterChanged(int index, int samplePos, float value) override;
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

    // ActionHandler: performs under the document mutex and records what succeeded.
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
    virtual void beginSlice(float /*sampleRate*/, int /*numSamples*/) {}
    virtual void handleNoteOn(int samplePos, int note, juce::uint8 velocity, int channel) = 0;
    virtual void handleNoteOff(int samplePos, int note, int channel) = 0;
    virtual void handleAllNotesOff(int samplePos, int channel) = 0;
    virtual void handleController(int samplePos, const ControllerAddress& address, float value) = 0;
    virtual void handlePolyPressure(int samplePos, const ControllerAddress& address, int note,
                                    float value) = 0;
    virtual void handleParameterChange(int samplePos, int parameterIndex, float value) = 0;
    /** The pre-slice work, after the slice's transport was taken. */
    virtual void processBlockSlice(juce::AudioBuffer<float>& /*slice*/, juce::MidiBuffer& /*sliceMidi*/) {}
    /** The post-slice work, after the engine ran; its MIDI is the slice's output. */
    virtual void renderHostedGraph(juce::AudioBuffer<float>& /*slice*/, juce::MidiBuffer& /*sliceMidi*/) {}
    virtual void prepareProcessing(double sampleRate, int blockSize) = 0;
    virtual void releaseProcessing() = 0;
    virtual void resetEngine() = 0;

    float getEngineSampleRate() const noexcept { return sampleRate; }

private:
    struct HeldNoteOff
    {
        juce::uint8 note;
        juce::uint8 channel;
    };

    juce::AudioProcessorParameter* getHostParameter(int index) const;
    void takeSliceTransport(int offset, int sliceLength);
    void translateMidi(const juce::MidiBuffer& sliceMidi);
    void releaseHeldNotes(int samplePos);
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
    std::unique_ptr<PresetReader> presetReader;
    std::unique_ptr<PresetWriter> presetWriter;
    std::unique_ptr<DocumentState> document;
    std::unique_ptr<PresetService> presetService;
    std::atomic<bool> midiInFlag{false}, midiOutFlag{false};
    std::vector<UgEvent> pendingEvents;
    EngineEventQueue eventQueue{eventQueueCapacity};
    std::unique_ptr<UgEngine> engine;
    keyboard::Shortcuts shortcuts;
    juce::MidiBuffer sliceMidi, outputMidi;
    std::atomic<void*> audioThread{nullptr};

    int appliedInputs = 0, appliedOutputs = 0;
    float sampleRate = 1000.0f;
    int preparedBlockSize = 128;
    int staleSamples = 0;
    double lastPpq = 0.0;
    bool sustainHeld = false;
    std::vector<HeldNoteOff> heldNoteOffs;
    float cpuLoad = 0.0f;
    AudioState audioState;
    // Counted by the audio thread, which owns the voices; the header reads only this.
    std::atomic<int> activeVoices{0};
    std::atomic<juce::int64> processedBlocks{0};

    JUCE_DECLARE_NON_COPYABLE(PluginCore)
};
