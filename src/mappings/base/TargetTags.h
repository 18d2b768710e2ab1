#pragma once

#include "mappings/base/Tag.h"

#include <optional>

namespace controller
{

/**
    The target tag of a widget that edits an operator attribute:
    {"OwnerId": ownerId, "Type": "attribute", "Attribute": attributeName}.
*/
Tag makeAttributeSinkTag(const juce::String& ownerId, const juce::String& attributeName);

/** The target tag of a whole module: {"OwnerId": "module-" + id} and nothing else. */
Tag makeModuleTargetTag(int operatorId);

} // namespace controller

namespace module
{

/** The target of one pattern slot of a step sequencer: {"OwnerId", "Type": "playPattern", "Slot"}. */
controller::Tag makePlayPatternTag(const juce::String& ownerId, int slot);

/** The stop of a step sequencer: {"OwnerId", "Type": "stop"}. */
controller::Tag makeStopPatternTag(const juce::String& ownerId);

/** The slot of a play-pattern tag of that owner; none for any other tag. */
std::optional<int> matchesPlayPatternTag(const juce::String& ownerId, const controller::Tag& tag);

} // namespace module
