#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace operators
{

/**
    The controller state of a sequence at a time: the messages
    juce::MidiMessageSequence::createControllerUpdatesForTime gives for a
    channel, in its order, handed one by one to a callback instead of collected
    in an array. The data-entry messages it passes on have no bound in number,
    so the audio thread could not reserve room for them; here nothing is stored.

    Order for a channel: each data entry, increment or decrement (controllers
    6, 38, 96, 97) in time order, preceded by the RPN or NRPN number in force
    when that number changed; then the pitch wheel; the other controllers by
    number; bank select (when both halves were given) and the program; the
    parameter number in force, if not sent yet.

    The sequence must be in time order, as a juce::MidiMessageSequence keeps
    itself. Any thread; allocates nothing.
*/
class ControllerChase
{
public:
    /** Calls `send(const juce::MidiMessage&)` for each message of `channel` (1 to 16) at `time`. */
    template <typename Send>
    static void forChannel(const juce::MidiMessageSequence& sequence, int channel, double time, Send&& send)
    {
        forChannelBefore(sequence, channel, time, eventsUpTo(sequence, time), send);
    }

    /**
        As forChannel for channels 1 to 16 in turn, reading the sequence up to
        `time` once; a channel that passes data messages on is read again on
        its own.
    */
    template <typename Send>
    static void forAllChannels(const juce::MidiMessageSequence& sequence, double time, Send&& send);

    /** The number of events at or before `time`, found by halving. */
    static int eventsUpTo(const juce::MidiMessageSequence& sequence, double time) noexcept;

    /** The index of the first event at or after `time` (the event count when none is), found by halving. */
    static int firstEventFrom(const juce::MidiMessageSequence& sequence, double time) noexcept;

private:
    static constexpr std::int16_t none = -1;

    static bool isDataMessage(int controller) noexcept
    {
        return controller == 0x06 || controller == 0x26 || controller == 0x60 || controller == 0x61;
    }

    /** The RPN or NRPN that the data messages address, as the sequence chose it and as sent so far. */
    struct ParameterNumber
    {
        bool newestIsNrpn = false;
        std::int16_t rpnMsb = none, rpnLsb = none, nrpnMsb = none, nrpnLsb = none;
        bool sentIsNrpn = false;
        std::int16_t sentMsb = none, sentLsb = none;

        bool trySet(int controller, int value) noexcept;

        template <typename Send>
        void sendIfChanged(int channel, double time, Send& send);
    };

    /** What one channel's messages left in force. */
    struct ChannelState
    {
        ChannelState() noexcept { controllers.fill(none); }

        /** Takes a message of the channel into the state; true, taking nothing, for a data message. */
        bool record(const juce::MidiMessage& message) noexcept;

        template <typename Send>
        void send(int channel, double time, Send& send);

        std::array<std::int16_t, 128> controllers;
        std::int16_t program = none, bankMsb = none, bankLsb = none;
        int pitchWheel = none;
        ParameterNumber parameterNumber;
    };

    template <typename Send>
    static void forChannelBefore(const juce::MidiMessageSequence& sequence, int channel, double time, int end,
                                 Send& send);
};

//==============================================================================
inline bool ControllerChase::ParameterNumber::trySet(int controller, int value) noexcept
{
    const auto v = static_cast<std::int16_t>(value);
    switch (controller)
    {
    case 0x65:
        rpnMsb = v;
        newestIsNrpn = false;
        return true;
    case 0x64:
        rpnLsb = v;
        newestIsNrpn = false;
        return true;
    case 0x63:
        nrpnMsb = v;
        newestIsNrpn = true;
        return true;
    case 0x62:
        nrpnLsb = v;
        newestIsNrpn = true;
        return true;
    default:
        return false;
    }
}

template <typename Send>
void ControllerChase::ParameterNumber::sendIfChanged(int channel, double time, Send& send)
{
    const auto msb = newestIsNrpn ? nrpnMsb : rpnMsb;
    const auto lsb = newestIsNrpn ? nrpnLsb : rpnLsb;
    const bool alreadySent = sentIsNrpn == newestIsNrpn && sentMsb == msb && sentLsb == lsb;
    if (alreadySent || msb == none || lsb == none)
        return;

    send(juce::MidiMessage::controllerEvent(channel, newestIsNrpn ? 0x63 : 0x65, msb).withTimeStamp(time));
    send(juce::MidiMessage::controllerEvent(channel, newestIsNrpn ? 0x62 : 0x64, lsb).withTimeStamp(time));
    sentIsNrpn = newestIsNrpn;
    sentMsb = msb;
    sentLsb = lsb;
}

inline bool ControllerChase::ChannelState::record(const juce::MidiMessage& message) noexcept
{
    if (message.isController())
    {
        const int number = message.getControllerNumber();
        const int value = message.getControllerValue();
        if (parameterNumber.trySet(number, value))
            return false;
        if (number == 0x00)
            bankMsb = static_cast<std::int16_t>(value);
        else if (number == 0x20)
            bankLsb = static_cast<std::int16_t>(value);
        else if (isDataMessage(number))
            return true;
        else
            controllers[static_cast<size_t>(number)] = static_cast<std::int16_t>(value);
    }
    else if (message.isProgramChange())
        program = static_cast<std::int16_t>(message.getProgramChangeNumber());
    else if (message.isPitchWheel())
        pitchWheel = message.getPitchWheelValue();
    return false;
}

template <typename Send>
void ControllerChase::ChannelState::send(int channel, double time, Send& send)
{
    if (pitchWheel != none)
        send(juce::MidiMessage::pitchWheel(channel, pitchWheel));
    for (int number = 0; number < 128; ++number)
        if (controllers[static_cast<size_t>(number)] != none)
            send(juce::MidiMessage::controllerEvent(channel, number,
                                                    controllers[static_cast<size_t>(number)]));
    if (program != none)
    {
        if (bankMsb != none && bankLsb != none)
        {
            send(juce::MidiMessage::controllerEvent(channel, 0x00, bankMsb).withTimeStamp(time));
            send(juce::MidiMessage::controllerEvent(channel, 0x20, bankLsb).withTimeStamp(time));
        }
        send(juce::MidiMessage::programChange(channel, program).withTimeStamp(time));
    }
    parameterNumber.sendIfChanged(channel, time, send);
}

template <typename Send>
void ControllerChase::forChannelBefore(const juce::MidiMessageSequence& sequence, int channel, double time,
                                       int end, Send& send)
{
    ChannelState state;
    for (int i = 0; i < end; ++i)
    {
        const auto& message = sequence.getEventPointer(i)->message;
        if (message.isForChannel(channel) && state.record(message))
        {
            state.parameterNumber.sendIfChanged(channel, message.getTimeStamp(), send);
            send(message);
        }
    }
    state.send(channel, time, send);
}

template <typename Send>
void ControllerChase::forAllChannels(const juce::MidiMessageSequence& sequence, double time, Send&& send)
{
    const int end = eventsUpTo(sequence, time);
    std::array<ChannelState, 16> states;
    std::array<bool, 16> passesData{};

    for (int i = 0; i < end; ++i)
    {
        const auto& message = sequence.getEventPointer(i)->message;
        const int channel = message.getChannel();
        if (channel < 1 || passesData[static_cast<size_t>(channel - 1)])
            continue;
        if (states[static_cast<size_t>(channel - 1)].record(message))
            passesData[static_cast<size_t>(channel - 1)] = true;
    }

    for (int channel = 1; channel <= 16; ++channel)
    {
        if (passesData[static_cast<size_t>(channel - 1)])
            forChannelBefore(sequence, channel, time, end, send);
        else
            states[static_cast<size_t>(channel - 1)].send(channel, time, send);
    }
}

} // namespace operators
