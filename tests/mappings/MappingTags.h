#pragma once

#include "mappings/base/Tag.h"

#include <juce_core/juce_core.h>

/** The tags of the controller sources and attribute sinks that the mapping tests name. */
namespace mappingstest
{

inline controller::Tag ccTag(int channel, int cc)
{
    controller::Tag tag;
    tag.setString("OwnerId", "midiCC");
    tag.setInt("Channel", channel);
    tag.setInt("CC", cc);
    return tag;
}

/** A controller source that the mappings try on every event. */
inline controller::Tag scannedCcTag(int channel, int cc)
{
    auto tag = ccTag(channel, cc);
    tag.setInt("Scanned", 1);
    return tag;
}

inline controller::Tag noteTag(int channel, int note)
{
    controller::Tag tag;
    tag.setString("OwnerId", "midiNote");
    tag.setInt("Channel", channel);
    tag.setInt("Note", note);
    return tag;
}

inline controller::Tag attributeTag(int operatorId, const juce::String& name,
                                    const juce::String& type = "attribute")
{
    controller::Tag tag;
    tag.setString("OwnerId", "module-" + juce::String(operatorId));
    tag.setString("Type", type);
    tag.setString("Attribute", name);
    return tag;
}

} // namespace mappingstest
