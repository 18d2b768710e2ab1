/*
 * Holds a channel and a controller number, from which the descriptions and both forms of matching
 * are derived.
 */
#include "mappings/sources/MidiCcSource.h"

namespace controller
{

MidiCcSource::MidiCcSource(const Tag& tag, int ch, int number)
    : Source(tag), channel(ch), controllerNumber(number)
{
}

juce::String MidiCcSource::getDescription(bool full) const
{
    if (full)
        return "MIDI CC" + juce::String(controllerNumber) + " channel " + juce::String(channel);

    return "CC" + juce::String(controllerNumber) + " (" + juce::String(channel) + ")";
}

bool MidiCcSource::matchesMidiCc(std::uint8_t ch, std::uint8_t number) const
{
    // The 8-bit arguments are widened, not the stored numbers narrowed, so a stored 300 does not
    // wrap to 44.
    return ch == channel && number == controllerNumber;
}

MatchKey MidiCcSource::getMatchKey() const
{
    // Must carry the same two numbers that matchesMidiCc compares.
    return {MatchKey::Kind::midiCc, channel, controllerNumber};
}

} // namespace controller
