#pragma once

#include "mappings/base/SourceProvider.h"

namespace controller
{

/**
    Makes MidiNoteSource objects from tags {"OwnerId" "midiNote", "Channel", "Note"}.
    Holds nothing and never broadcasts. Message thread.
*/
class MidiNoteSourceProvider : public SourceProvider
{
public:
    MidiNoteSourceProvider() = default;

    /** "midiNote". */
    juce::String getOwnerId() const override;

    /** Null unless "Channel" is 1 to 16 and "Note" 0 to 127; a missing or non-numeric key reads 0. */
    std::unique_ptr<Source> createSource(const Tag& tag) override;
};

} // namespace controller
