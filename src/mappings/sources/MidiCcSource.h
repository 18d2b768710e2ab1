#pragma once

#include "mappings/base/Source.h"

namespace controller
{

/**
    A MIDI controller number on a channel (1 to 16): numeric, its value arriving
    as value / 127. Made by MidiCcSourceProvider. A controller number above 127
    is kept as it is and so never matches an incoming 8-bit one.
*/
class MidiCcSource : public Source
{
public:
    MidiCcSource(const Tag& tag, int channel, int controllerNumber);

    /** "MIDI CC7 channel 1" in full, "CC7 (1)" short. */
    juce::String getDescription(bool full) const override;
    SourceKind getKind() const override { return SourceKind::numeric; }

    /** Audio thread: compares stored numbers only. */
    bool matchesMidiCc(std::uint8_t channel, std::uint8_t controllerNumber) const override;
    MatchKey getMatchKey() const override;

    int getChannel() const noexcept { return channel; }
    int getControllerNumber() const noexcept { return controllerNumber; }

private:
    const std::int32_t channel;
    const std::int32_t controllerNumber;
};

} // namespace controller
