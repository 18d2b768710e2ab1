/*
 * Connects the device interfaces to JUCE's MIDI ports. Callers name ports, but JUCE opens them by
 * identifier, so each open searches a freshly fetched device list for the name and wraps the
 * resulting device in an adapter that owns it. A null result means that the name was not found or
 * that JUCE could not open the port.
 */
#include "timing/midi/JuceMidiDeviceAccess.h"

namespace
{
class JuceOutput : public MidiOutputDevice
{
public:
    explicit JuceOutput(std::unique_ptr<juce::MidiOutput> d) : device(std::move(d)) {}
    void sendMessageNow(const juce::MidiMessage& message) override { device->sendMessageNow(message); }

private:
    std::unique_ptr<juce::MidiOutput> device;
};

// Opening an input does not start it: messages reach the callback only after start().
class JuceInput : public MidiInputDevice
{
public:
    explicit JuceInput(std::unique_ptr<juce::MidiInput> d) : device(std::move(d)) {}
    void start() override { device->start(); }
    void stop() override { device->stop(); }

private:
    std::unique_ptr<juce::MidiInput> device;
};

// A template because it serves both the output and the input device lists; the order and any
// repeated names are kept.
template <typename Devices>
juce::StringArray namesOf(const Devices& devices)
{
    juce::StringArray names;

    for (auto& info : devices)
        names.add(info.name);

    return names;
}

template <typename Devices>
juce::String identifierOf(const Devices& devices, const juce::String& name)
{
    // Exact and case-sensitive: the first port of that name.
    for (auto& info : devices)
        if (info.name == name)
            return info.identifier;

    // An empty identifier tells the open methods that no port has this name.
    return {};
}
} // namespace

MidiDeviceAccess& MidiDeviceAccess::getSystem()
{
    // Built on the first call and shared by all callers from then on.
    static JuceMidiDeviceAccess system;
    return system;
}

juce::StringArray JuceMidiDeviceAccess::getOutputNames()
{
    return namesOf(juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<MidiOutputDevice> JuceMidiDeviceAccess::openOutput(const juce::String& name)
{
    const auto identifier = identifierOf(juce::MidiOutput::getAvailableDevices(), name);

    if (identifier.isEmpty())
        return {};

    auto device = juce::MidiOutput::openDevice(identifier);
    // Checked before wrapping, since the adapters use their device without a null test.
    return device != nullptr ? std::make_unique<JuceOutput>(std::move(device)) : nullptr;
}

juce::StringArray JuceMidiDeviceAccess::getInputNames()
{
    return namesOf(juce::MidiInput::getAvailableDevices());
}

std::unique_ptr<MidiInputDevice> JuceMidiDeviceAccess::openInput(const juce::String& name,
                                                                 juce::MidiInputCallback& callback)
{
    const auto identifier = identifierOf(juce::MidiInput::getAvailableDevices(), name);

    if (identifier.isEmpty())
        return {};

    // JUCE keeps the callback by pointer, so it must outlive the opened input.
    auto device = juce::MidiInput::openDevice(identifier, &callback);
    return device != nullptr ? std::make_unique<JuceInput>(std::move(device)) : nullptr;
}

double JuceMidiDeviceAccess::getMillisecondCounterHiRes()
{
    return juce::Time::getMillisecondCounterHiRes();
}
