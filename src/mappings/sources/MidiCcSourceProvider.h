#pragma once

#include "mappings/base/SourceProvider.h"

namespace controller
{

/**
    Makes MidiCcSource objects from tags {"OwnerId" "midiCC", "Channel", "CC"}.
    Holds nothing and never broadcasts. Message thread.
*/
class MidiCcSourceProvider : public SourceProvider
{
public:
    MidiCcSourceProvider() = default;

    /** "midiCC". */
    juce::String getOwnerId() const override;

    /** Null unless "Channel" is 1 to 16 and "CC" is not negative; a missing or non-numeric key reads 0. */
    std::unique_ptr<Source> createSource(const Tag& tag) override;
};

} // namespace controller
