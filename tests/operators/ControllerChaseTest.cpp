/*
 * Holds ControllerChase to the answers of JUCE's own MidiMessageSequence, which serves as the
 * reference for both the controller state at a time and the search for an event by time. One
 * fixture sequence feeds the tests, and messages are compared as lists of hex bytes, so their
 * order counts as well as their content.
 */
#include "operators/io/ControllerChase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/** Controllers, pitch wheel, banks, programs, RPN and NRPN with their data messages on channels 1 to 3,
    with notes between them. */
juce::MidiMessageSequence makeFixture()
{
    juce::MidiMessageSequence sequence;
    auto add = [&](juce::MidiMessage message, double time)
    {
        message.setTimeStamp(time);
        // addEvent inserts by time stamp, so the events of channels 2 and 3, added last, end up
        // among those of channel 1.
        sequence.addEvent(message);
    };
    using M = juce::MidiMessage;
    add(M::controllerEvent(1, 7, 100), 0);
    add(M::noteOn(1, 60, (juce::uint8)100), 1);
    add(M::pitchWheel(1, 9000), 5);
    add(M::controllerEvent(1, 0x65, 0), 10);
    add(M::controllerEvent(1, 0x64, 1), 11);
    add(M::controllerEvent(1, 0x06, 64), 12);
    add(M::controllerEvent(1, 0x26, 3), 13);
    // The NRPN selection replaces the RPN chosen at 10 and 11, and it gets a data increment before
    // its data entry. Times 22 and 25 fall on either side of that entry.
    add(M::controllerEvent(1, 0x63, 5), 20);
    add(M::controllerEvent(1, 0x62, 6), 21);
    add(M::controllerEvent(1, 0x60, 1), 22);
    add(M::controllerEvent(1, 0x06, 2), 23);
    add(M::controllerEvent(1, 0x00, 2), 30);
    add(M::controllerEvent(1, 0x20, 3), 31);
    add(M::programChange(1, 12), 32);
    add(M::controllerEvent(1, 7, 90), 40);
    // Only half of an RPN number is sent here, which leaves the selection incomplete for the times
    // from 50 on.
    add(M::controllerEvent(1, 0x65, 0), 50);
    add(M::noteOff(1, 60), 55);
    add(M::controllerEvent(2, 0x00, 4), 3);
    add(M::programChange(2, 7), 4);
    add(M::controllerEvent(2, 10, 64), 6);
    add(M::pitchWheel(2, 0), 7);
    add(M::controllerEvent(3, 0x63, 1), 8);
    add(M::controllerEvent(3, 0x62, 2), 9);
    add(M::controllerEvent(3, 0x61, 1), 9);
    add(M::controllerEvent(3, 0x64, 9), 15);
    sequence.updateMatchedPairs();
    return sequence;
}

std::string bytesOf(const juce::MidiMessage& message)
{
    // The raw data leaves out the time stamp but includes the channel: controller 7 at 100 on
    // channel 1 reads "b0 07 64".
    return juce::String::toHexString(message.getRawData(), message.getRawDataSize()).toStdString();
}

} // namespace

TEST(ControllerChase, GivesWhatTheSequencesOwnControllerUpdatesGiveForEachChannelAndTime)
{
    auto sequence = makeFixture();
    // Channel 4 has no events, which covers a channel with nothing to restore.
    for (int channel = 1; channel <= 4; ++channel)
        for (double time : {0.0, 12.0, 22.0, 25.0, 35.0, 50.0, 1000.0})
        {
            SCOPED_TRACE("channel " + std::to_string(channel) + " at " + std::to_string(time));
            juce::Array<juce::MidiMessage> expected;
            sequence.createControllerUpdatesForTime(channel, time, expected);
            std::vector<std::string> wanted, given;
            for (const auto& message : expected)
                wanted.push_back(bytesOf(message));
            operators::ControllerChase::forChannel(sequence, channel, time,
                                                   [&](const juce::MidiMessage& message)
                                                   { given.push_back(bytesOf(message)); });
            EXPECT_EQ(given, wanted);
        }
}

TEST(ControllerChase, AllChannelsAtOnceGiveWhatEachChannelInTurnGives)
{
    auto sequence = makeFixture();
    for (double time : {-1.0, 0.0, 9.0, 12.0, 22.0, 35.0, 1000.0})
    {
        SCOPED_TRACE(time);
        std::vector<std::string> wanted, given;
        // Channels are gathered in ascending order, so the single call must give all of channel 1
        // before any of channel 2.
        for (int channel = 1; channel <= 16; ++channel)
        {
            juce::Array<juce::MidiMessage> expected;
            sequence.createControllerUpdatesForTime(channel, time, expected);
            for (const auto& message : expected)
                wanted.push_back(bytesOf(message));
        }
        operators::ControllerChase::forAllChannels(
            sequence, time, [&](const juce::MidiMessage& message) { given.push_back(bytesOf(message)); });
        EXPECT_EQ(given, wanted);
    }
}

TEST(ControllerChase, FindsTheFirstEventFromATimeAsTheSequenceDoesByHalving)
{
    const auto sequence = makeFixture();
    // Two events share time 9, and the first of them, at index 8, is the one to find. -5 lies
    // before every event and 56 after the last.
    for (double time : {-5.0, 0.0, 0.5, 9.0, 12.0, 31.0, 55.0, 56.0})
    {
        SCOPED_TRACE(time);
        EXPECT_EQ(operators::ControllerChase::firstEventFrom(sequence, time),
                  sequence.getNextIndexAtTime(time));
    }
}
