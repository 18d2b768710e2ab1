#pragma once

#include "timing/midi/MidiDeviceAccess.h"

#include <atomic>
#include <mutex>
#include <vector>

/**
    MIDI ports that live in the process: what is sent to an output is recorded
    with the clock's time, and messages injected into an input reach its
    callback. The clock is set by hand. For tests and for running without
    hardware; any thread (the recordings are guarded by a mutex).
*/
class InProcessMidiDevices : public MidiDeviceAccess
{
public:
    struct Sent
    {
        juce::String port;
        double time;
        juce::MidiMessage message;
    };

    void addOutputPort(const juce::String& name);
    void addInputPort(const juce::String& name);

    std::vector<Sent> getSent() const;
    int getNumSent() const;

    /** Delivers the message to the started input of that name; false when there is none. */
    bool inject(const juce::String& inputName, const juce::MidiMessage& message);

    void setTime(double milliseconds) noexcept { now.store(milliseconds); }
    void advance(double milliseconds) noexcept { now.store(now.load() + milliseconds); }

    juce::StringArray getOutputNames() override;
    std::unique_ptr<MidiOutputDevice> openOutput(const juce::String& name) override;
    juce::StringArray getInputNames() override;
    std::unique_ptr<MidiInputDevice> openInput(const juce::String& name,
                                               juce::MidiInputCallback& callback) override;
    double getMillisecondCounterHiRes() override { return now.load(); }

private:
    class Output;
    class Input;

    mutable std::mutex lock;
    juce::StringArray outputs, inputs;
    std::vector<Sent> sent;
    std::vector<Input*> openInputs;
    std::atomic<double> now{0.0};
};
