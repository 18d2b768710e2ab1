/*
 * Builds the tags that describe sources: each starts with the owner id that selects a provider,
 * and the builders then add the keys for that kind.
 */
#include "mappings/sources/SourceTags.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace controller
{

namespace
{

Tag ownedBy(const juce::String& ownerId)
{
    Tag tag;
    tag.setString("OwnerId", ownerId);
    return tag;
}

// Keeps the low 8 bits by wrapping, not clamping: 257 becomes 1, 300 becomes 44 and -1 becomes
// 255.
int asByte(int value)
{
    return static_cast<std::uint8_t>(value);
}

} // namespace

Tag makeMidiCcSourceTag(int channel, int controllerNumber)
{
    auto tag = ownedBy(sourceOwnerIds::midiCc);
    tag.setInt("Channel", asByte(channel));
    tag.setInt("CC", asByte(controllerNumber));
    return tag;
}

Tag makeMidiNoteSourceTag(int channel, int note)
{
    auto tag = ownedBy(sourceOwnerIds::midiNote);
    tag.setInt("Channel", asByte(channel));
    tag.setInt("Note", asByte(note));
    return tag;
}

Tag makeKeyPressSourceTag(const juce::KeyPress& key)
{
    auto tag = ownedBy(sourceOwnerIds::keyPress);
    tag.setString("Key", key.getTextDescription());
    return tag;
}

Tag makePerformanceParameterSourceTag(int index)
{
    auto tag = ownedBy(sourceOwnerIds::performanceParameter);
    // Stored whole, unlike the MIDI numbers: 256 stays 256 and is refused by the provider instead
    // of wrapping to parameter 0.
    tag.setInt("Index", index);
    return tag;
}

Tag makeModuleSourceTag(int operatorId)
{
    return ownedBy(sourceOwnerIds::modulePrefix + juce::String(operatorId));
}

} // namespace controller
