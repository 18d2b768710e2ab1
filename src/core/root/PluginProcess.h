#pragma once

#include "core/ProcessBase.h"
#include "foundation/Dictionary.h"
#include "foundation/MessageQueue.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <random>

class Metre;
class MetronomeSettings;
class ArrangerSettings;
class TransportSettings;
class RackSettings;
class MixerSettings;
namespace midi
{
class Pool;
}
namespace audio
{
class AudioPool;
}
namespace scale
{
class Scales;
}

/**
    The concrete processor core, made once by the standalone window and once
    per plug-in instance by the host's wrapper (createPluginFilter). Its
    constructor builds the document sections, the host parameters and buses,
    the command table with the user's "KeyBindings", the "jobs" thread and the
    timers, logging each step; its destructor writes "Layout", "KeyBindings"
    and "DpiUnawarePlugins" back to the settings file.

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
    bool isBusesLayoutSupported(const BusesLayout& layout) const override;

    juce::TimeSliceThread& getJobsThread() noexcept { return jobsThread; }
    ui::MessageQueue& getMessageQueue() noexcept { return messageQueue; }
    Dictionary& getLayout() noexcept { return layout; }

    /** Creates the mixer's default nodes once; later calls do nothing. */
    void createDefaultMixerNodes();
    bool haveDefaultMixerNodes() const noexcept { return defaultNodesCreated; }

    /** The bus layout of the core: 16 stereo outputs, only the first enabled. */
    static BusesProperties makeBusesProperties();

protected:
    void numChannelsChanged(int inputs, int outputs) override;
    void prepareProcessing(double sampleRate, int blockSize) override;
    void releaseProcessing() override;
    void resetEngine() override;

private:
    /** Hands the audio thread's UI messages to their listeners. */
    class MessageQueueTimer : public juce::Timer
    {
    public:
        explicit MessageQueueTimer(ui::MessageQueue& queue) : queue(queue) {}
        void timerCallback() override { queue.dispatch(); }

    private:
        ui::MessageQueue& queue;
    };

    void timerCallback() override;
    void setupEngineModules();
    void setupPerformanceParameters();
    void registerSections();
    void applyTransportSyncSettings();
    void readSettingsElement(const char* key, const std::function<void(const juce::XmlElement&)>& reader);
    void writeSettings();

    bool defaultNodesCreated = false;
    std::mt19937 random;
    juce::String nameHolder;
    juce::TimeSliceThread jobsThread{"jobs"};
    ui::MessageQueue messageQueue{8192};
    MessageQueueTimer messageQueueTimer{messageQueue};
    std::unique_ptr<scale::Scales> scales;
    std::unique_ptr<audio::AudioPool> audioPool;
    std::unique_ptr<midi::Pool> midiPool;
    std::unique_ptr<Metre> metre;
    std::unique_ptr<MetronomeSettings> metronomeSettings;
    std::unique_ptr<ArrangerSettings> arrangerSettings;
    std::unique_ptr<TransportSettings> transportSettings;
    std::unique_ptr<RackSettings> rackSettings;
    std::unique_ptr<MixerSettings> mixerSettings;
    bool externalSync = false;
    Dictionary layout;
    std::unique_ptr<juce::XmlElement> dpiUnawarePlugins;
    std::mutex defaultNodesMutex;

    JUCE_DECLARE_NON_COPYABLE(PluginProcess)
};

/** Makes a new processor core; the caller owns it. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
