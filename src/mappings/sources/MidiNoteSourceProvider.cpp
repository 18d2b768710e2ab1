/*
 * Turns a tag into a MIDI note source, or into null when its channel or note is out of range, so a
 * caller must test the result.
 */
#include "mappings/sources/MidiNoteSourceProvider.h"

#include "mappings/sources/MidiNoteSource.h"
#include "mappings/sources/SourceTags.h"

namespace controller
{

juce::String MidiNoteSourceProvider::getOwnerId() const
{
    return sourceOwnerIds::midiNote;
}

std::unique_ptr<Source> MidiNoteSourceProvider::createSource(const Tag& tag)
{
    const auto channel = tag.getInt("Channel");
    const auto note = tag.getInt("Note");
    // Note 0 is valid, so a tag without "Note" makes a source for it.
    if (channel < 1 || channel > 16 || note < 0 || note > 127)
        return nullptr;

    return std::make_unique<MidiNoteSource>(tag, channel, note);
}

} // namespace controller
