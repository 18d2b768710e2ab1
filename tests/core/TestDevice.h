/*
 * Answers a device's queries from the two constructor values and from constants. Its open, close,
 * start and stop change nothing, so a callback handed to start is neither stored nor called.
 */
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** An audio device that never opens anything: it only reports a rate and a
    block size, so that a callback can be prepared as a running device would.
*/
class TestDevice : public juce::AudioIODevice
{
public:
    explicit TestDevice(double rate = 44100.0, int blockSize = 512)
        : juce::AudioIODevice("test", "test"), rate(rate), blockSize(blockSize)
    {
    }

    juce::StringArray getOutputChannelNames() override { return {"1", "2"}; }
    juce::StringArray getInputChannelNames() override { return {}; }
    /* This list and the next hold one entry each, so a caller choosing from them ends up with the
       constructor's values. */
    juce::Array<double> getAvailableSampleRates() override { return {rate}; }
    juce::Array<int> getAvailableBufferSizes() override { return {blockSize}; }
    int getDefaultBufferSize() override { return blockSize; }
    /* An empty string is JUCE's sign that opening succeeded. */
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    /* The number is a bit mask: 3 sets bits 0 and 1, so both named outputs are active, while the 0
       below leaves no input active. */
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    double rate;
    int blockSize;
};
