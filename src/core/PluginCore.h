#pragma once

#include "core/DocumentSections.h"
#include "foundation/InstanceLog.h"
#include "foundation/Shortcuts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>

class UgEngine;
namespace filesystem
{
class FileSystemImpl;
}

/**
    The abstract base of the processor core: the juce::AudioProcessor that a
    plug-in host or the standalone player drives, and the owner of the
    instance log, the settings file, the library locations, the document's
    section registry, the unit-generator engine and the key-binding table.

    Built and destroyed on the message thread. Construction logs its steps
    through the instance log; a missing settings file is tolerated everywhere
    (getSettings() then answers null).
*/
class PluginCore : public juce::AudioProcessor
{
public:
    /** Published by prepareToPlay for other threads; read without a lock. */
    struct AudioConfig
    {
        std::atomic<bool> prepared{false};
        std::atomic<float> sampleRate{44100.0f};
        std::atomic<int> numInputs{0};
        std::atomic<int> numOutputs{0};
    };

    /** A play head that reports the position block processing last stored. */
    class ProxyPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        void setPosition(const PositionInfo& newPosition) { position = newPosition; }

    private:
        PositionInfo position;
    };

    PluginCore(int numInputs, int numOutputs, bool addToOutputs, const BusesProperties& buses);
    ~PluginCore() override;

    // juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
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
    keyboard::Shortcuts& getShortcuts() noexcept { return shortcuts; }
    UgEngine& getEngine() noexcept { return *engine; }
    ProxyPlayHead& getProxyPlayHead() noexcept { return proxyPlayHead; }
    const AudioConfig& getAudioConfig() const noexcept { return audioConfig; }
    filesystem::FileSystemImpl* getFileSystem() const noexcept { return fileSystem.get(); }
    std::recursive_mutex& getDocumentMutex() noexcept { return documentMutex; }

    /** Any thread: the number of blocks processed so far. */
    juce::int64 getNumProcessedBlocks() const noexcept
    {
        return processedBlocks.load(std::memory_order_relaxed);
    }

    /** Called once by the concrete core after every section is registered:
        puts the document into its default state.
    */
    void finishSetup();

    /** Writes a line to the instance log when there is one. */
    void log(const juce::String& text) const;

protected:
    virtual void numChannelsChanged(int inputs, int outputs) = 0;
    virtual void prepareProcessing(double sampleRate, int blockSize) = 0;
    virtual void releaseProcessing() = 0;
    virtual void resetEngine() = 0;

private:
    std::unique_ptr<logging::InstanceLog> instanceLog;
    const int constructionInputs, constructionOutputs;
    const bool addToOutputs;
    AudioConfig audioConfig;
    ProxyPlayHead proxyPlayHead;
    std::recursive_mutex documentMutex;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<filesystem::FileSystemImpl> fileSystem;
    DocumentSections sections;
    const juce::String* factoryPresets = nullptr;
    std::unique_ptr<UgEngine> engine;
    keyboard::Shortcuts shortcuts;

    int appliedInputs = 0, appliedOutputs = 0;
    int preparedBlockSize = 128;
    std::atomic<juce::int64> processedBlocks{0};

    JUCE_DECLARE_NON_COPYABLE(PluginCore)
};
