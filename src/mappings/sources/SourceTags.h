#pragma once

#include "mappings/base/Tag.h"

namespace juce
{
class KeyPress;
}

namespace controller
{

/** Owner ids of the built-in source providers, as saved in the "OwnerId" of a source tag. */
namespace sourceOwnerIds
{
constexpr const char* midiCc = "midiCC";
constexpr const char* midiNote = "midiNote";
constexpr const char* keyPress = "keyPress";
constexpr const char* performanceParameter = "performanceParameter";

/** Followed by the operator id: the source of an internal mapper operator. */
constexpr const char* modulePrefix = "module-";
} // namespace sourceOwnerIds

/**
    Source tags as the learn mappers, the manual mappers and the curve tools make
    them. Message thread.

    The MIDI builders keep only the low 8 bits of channel, controller and note, as
    the bytes of a MIDI message carry them; whether a channel is usable is left to
    the provider, which refuses what lies outside 1 to 16.
*/
Tag makeMidiCcSourceTag(int channel, int controllerNumber);
Tag makeMidiNoteSourceTag(int channel, int note);

/** "Key" holds the key's text description. */
Tag makeKeyPressSourceTag(const juce::KeyPress& key);

Tag makePerformanceParameterSourceTag(int index);

/** Only the owner id "module-" + id: the operator itself is the source. */
Tag makeModuleSourceTag(int operatorId);

} // namespace controller
