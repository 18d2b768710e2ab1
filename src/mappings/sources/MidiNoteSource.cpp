/*
 * Describes one note on one channel and tests incoming notes against it; the match key carries the
 * same two numbers that the test compares.
 */
#include "mappings/sources/MidiNoteSource.h"

#include "timing/midi/MidiValues.h"

namespace controller
{

MidiNoteSource::MidiNoteSource(const Tag& tag, int ch, int n) : Source(tag), channel(ch), note(n) {}

juce::String MidiNoteSource::getDescription(bool full) const
{
    const juce::String name(midi::noteName(note, true, 3));

    if (full)
        return "MIDI Note " + name + " channel " + juce::String(channel);

    return name + " (" + juce::String(channel) + ")";
}

bool MidiNoteSource::matchesMidiNote(std::uint8_t ch, std::uint8_t n) const
{
    // The bytes widen to int before comparing, so a stored number outside 0 to 255 matches
    // nothing.
    return ch == channel && n == note;
}

MatchKey MidiNoteSource::getMatchKey() const
{
    return {MatchKey::Kind::midiNote, channel, note};
}

} // namespace controller
