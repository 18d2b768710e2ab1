#pragma once

#include "mappings/base/Source.h"

namespace controller
{

/**
    A MIDI note on a channel (1 to 16): boolean, true at note-on and false at
    note-off. Made by MidiNoteSourceProvider.
*/
class MidiNoteSource : public Source
{
public:
    MidiNoteSource(const Tag& tag, int channel, int note);

    /** "MIDI Note C3 channel 1" in full, "C3 (1)" short; middle C (60) is C3. */
    juce::String getDescription(bool full) const override;
    SourceKind getKind() const override { return SourceKind::boolean; }

    /** Audio thread: compares stored numbers only. */
    bool matchesMidiNote(std::uint8_t channel, std::uint8_t note) const override;
    MatchKey getMatchKey() const override;

    int getChannel() const noexcept { return channel; }
    int getNote() const noexcept { return note; }

private:
    const std::int32_t channel;
    const std::int32_t note;
};

} // namespace controller
