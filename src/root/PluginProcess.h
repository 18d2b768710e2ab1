#pragma once

#include "core/runtime/ProcessBase.h"
#include "root/DocumentParts.h"
#include "root/EditorState.h"
#include "root/HostingParts.h"
#include "root/MappingProviders.h"
#include "root/RealTimeRuntime.h"
#include "root/TeardownStack.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

class EditorBaseImpl;
namespace juce
{
class AudioDeviceManager;
}
class TransportControl;

/**
    The concrete processor core, made once by the standalone window and once
    per plug-in instance by the host's wrapper (createPluginFilter). Its
    constructor builds the document sections, the host parameters and buses,
    the command table with the user's "KeyBindings", the "jobs" thread and the
    timers, logging each step; its destructor writes "Layout", "KeyBindings"
    and "DpiUnawarePlugins" back to the settings file.

    It owns its objects in five parts: the real-time runtime, the mapping
    providers, the document, hosting and the editor state. The constructor's
    script builds the members across the parts in the program's start-up
    order, pushing each member's release onto a teardown stack, then wires the
    parts together step by step. The destructor silences the parts, writes the
    settings, unwires the parts and unwinds the stack: the members go in
    exactly the reverse order of their construction, whichever part holds
    them. A constructor step that throws unwinds what was built so far the
    same way, leaving the settings alone.

    Message thread, except the juce::AudioProcessor processing calls.
*/
class PluginProcess : public ProcessBase, private juce::Timer
{
public:
    static constexpr int numHostParameters = 256;
    static constexpr int numOutputBuses = 16;

    PluginProcess();
    ~PluginProcess() override;

    juce::AudioProcessorEditor* createEditor() override;
    /** The player whose transport the editors made from now on drive; null (the default): the standalone
        program's own. Tests hand in one of their own. */
    void setEditorPlayer(TransportControl* player) noexcept { editorPlayer = player; }
    /** The "Options" window over the editor on the tab asked for; the standalone window hands in its device
        manager (null: no "Devices" page). */
    void openOptions(EditorBaseImpl& editor, int tab, juce::AudioDeviceManager* devices);
    /** Audio thread: the runtime's block processor processes the block. */
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** A host parameter's applied value goes to the engine through the block processor. */
    void parameterChanged(int index, int samplePos, float value) override;

    /** When the audio pool keeps recordings with the preset, its folder becomes
        the one beside the file named after it ("Song.xml": "Song"). True: saving goes on.
    */
    bool presetSaved(const juce::File& file) override;
    /** Puts a tagged preset location first in the recent presets, merged with what other instances saved;
        true when the settings were written. */
    bool addToRecentPresets(const juce::String& location) override;
    /** A warning in the program's alert box, only while an editor is open. */
    void showAlert(const juce::String& text) override;
    /** Message thread: into the runtime's console buffer as the engine's, while the editor is open. */
    void printToConsole(const juce::String& text) override;

    bool isBusesLayoutSupported(const BusesLayout& layout) const override;
    /** Output buses only: up to 16, at least one. */
    bool canAddBus(bool isInput) const override;
    bool canRemoveBus(bool isInput) const override;
    /** The bus layout of the core: 16 stereo outputs, only the first enabled. */
    static BusesProperties makeBusesProperties();

    /** Creates the mixer's default nodes once; later calls do nothing. */
    void createDefaultMixerNodes();
    bool haveDefaultMixerNodes() const noexcept { return defaultNodesCreated; }

    // The core's parts; each lives as long as the core.
    RealTimeRuntime& getRuntime() noexcept { return runtime; }
    MappingProviders& getMappingProviders() noexcept { return mappings; }
    DocumentParts& getDocumentParts() noexcept { return document; }
    UndoHandler& getUndoHandler() noexcept override;
    HostingParts& getHosting() noexcept { return hosting; }
    EditorState& getEditorState() noexcept { return editor; }
    juce::TimeSliceThread& getJobsThread() noexcept { return *jobsThread; }
    /** The release steps of the members, in the order the constructor built them. */
    const TeardownStack& getTeardown() const noexcept { return teardown; }

protected:
    void numChannelsChanged(int inputs, int outputs) override;
    void prepareForNewDocument() override;
    void prepareProcessing(double sampleRate, int blockSize) override;
    void releaseProcessing() override;
    void resetEngine() override;

private:
    void timerCallback() override;
    void buildMembers();
    void startUp();
    /** Teardown: nothing calls into the core any more (timers, listeners, the jobs thread). */
    void silence();
    /** Teardown: the parts and the engine drop their pointers into other parts' members. */
    void unwire();
    void setupPerformanceParameters();
    void readSettingsElement(const char* key, const std::function<void(const juce::XmlElement&)>& reader);
    void writeSettings();

    bool defaultNodesCreated = false;
    TransportControl* editorPlayer = nullptr;
    // The parts and the jobs thread are empty until buildMembers() fills them; the
    // teardown releases what they hold before they go.
    RealTimeRuntime runtime;
    MappingProviders mappings;
    DocumentParts document;
    HostingParts hosting;
    EditorState editor;
    std::optional<juce::TimeSliceThread> jobsThread;
    TeardownStack teardown;

    JUCE_DECLARE_NON_COPYABLE(PluginProcess)
};

/** Makes a new processor core; the caller owns it. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
