/*
 * Simulates MIDI ports by name inside the process. Opened outputs append what they are sent to one
 * shared record, stamped with the hand-set clock, while inject passes a message to an opened and
 * started input's callback. One mutex guards the port names, the record and the list of open
 * inputs. Ports refer back to this object, so it must outlive them.
 */
#include "timing/midi/InProcessMidiDevices.h"

#include <algorithm>

class InProcessMidiDevices::Output : public MidiOutputDevice
{
public:
    Output(InProcessMidiDevices& d, const juce::String& n) : devices(d), name(n) {}

    void sendMessageNow(const juce::MidiMessage& message) override
    {
        const std::lock_guard<std::mutex> guard(devices.lock);
        // The time is read under the lock, at the moment of recording, not taken from the
        // message's own timestamp.
        devices.sent.push_back({name, devices.now.load(), message});
    }

private:
    InProcessMidiDevices& devices;
    juce::String name;
};

class InProcessMidiDevices::Input : public MidiInputDevice
{
public:
    Input(InProcessMidiDevices& d, const juce::String& n, juce::MidiInputCallback& c)
        : devices(d), name(n), callback(c)
    {
    }

    ~Input() override
    {
        // Waits for an inject in progress, so the input cannot vanish while its callback runs.
        const std::lock_guard<std::mutex> guard(devices.lock);
        auto& open = devices.openInputs;
        open.erase(std::remove(open.begin(), open.end(), this), open.end());
    }

    void start() override { started = true; }
    void stop() override { started = false; }

    InProcessMidiDevices& devices;
    juce::String name;
    juce::MidiInputCallback& callback;
    // Atomic because start and stop write it without the lock while inject reads it.
    std::atomic<bool> started{false};
};

void InProcessMidiDevices::addOutputPort(const juce::String& name)
{
    const std::lock_guard<std::mutex> guard(lock);
    outputs.add(name);
}

void InProcessMidiDevices::addInputPort(const juce::String& name)
{
    const std::lock_guard<std::mutex> guard(lock);
    inputs.add(name);
}

std::vector<InProcessMidiDevices::Sent> InProcessMidiDevices::getSent() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return sent;
}

int InProcessMidiDevices::getNumSent() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(sent.size());
}

bool InProcessMidiDevices::inject(const juce::String& inputName, const juce::MidiMessage& message)
{
    const std::lock_guard<std::mutex> guard(lock);

    for (auto* input : openInputs)
    {
        // Only the first started input of that name, in opening order, gets the message; stopped
        // ones are passed over.
        if (input->name == inputName && input->started)
        {
            // The lock is still held here and is not recursive, so the callback must not call
            // anything that takes it, such as getNumSent or sendMessageNow on one of these
            // outputs.
            input->callback.handleIncomingMidiMessage(nullptr, message);
            return true;
        }
    }

    return false;
}

juce::StringArray InProcessMidiDevices::getOutputNames()
{
    const std::lock_guard<std::mutex> guard(lock);
    return outputs;
}

std::unique_ptr<MidiOutputDevice> InProcessMidiDevices::openOutput(const juce::String& name)
{
    const std::lock_guard<std::mutex> guard(lock);

    if (!outputs.contains(name))
        return {};

    return std::make_unique<Output>(*this, name);
}

juce::StringArray InProcessMidiDevices::getInputNames()
{
    const std::lock_guard<std::mutex> guard(lock);
    return inputs;
}

std::unique_ptr<MidiInputDevice> InProcessMidiDevices::openInput(const juce::String& name,
                                                                 juce::MidiInputCallback& callback)
{
    const std::lock_guard<std::mutex> guard(lock);

    if (!inputs.contains(name))
        return {};

    auto input = std::make_unique<Input>(*this, name, callback);
    // The list does not own the input: the caller does, and the destructor takes the pointer out
    // again.
    openInputs.push_back(input.get());
    return input;
}
