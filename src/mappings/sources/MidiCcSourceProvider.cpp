/*
 * Turns a tag into a MIDI controller source, or into null when its numbers are refused, so a
 * caller must test the result.
 */
#include "mappings/sources/MidiCcSourceProvider.h"

#include "mappings/sources/MidiCcSource.h"
#include "mappings/sources/SourceTags.h"

namespace controller
{

juce::String MidiCcSourceProvider::getOwnerId() const
{
    return sourceOwnerIds::midiCc;
}

std::unique_ptr<Source> MidiCcSourceProvider::createSource(const Tag& tag)
{
    const auto channel = tag.getInt("Channel");
    const auto number = tag.getInt("CC");
    // A tag without "CC" reads 0 and passes as controller 0, while one without "Channel" is
    // refused.
    if (channel < 1 || channel > 16 || number < 0)
        return nullptr;

    return std::make_unique<MidiCcSource>(tag, channel, number);
}

} // namespace controller
