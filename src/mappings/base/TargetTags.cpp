/*
 * Builds the tags that name what a mapping drives, and recognises the play-pattern one again. Tags
 * compare by their whole content, so two tags for one target are equal only if they hold exactly
 * the same entries; an extra or respelled key here would stop new tags from equalling saved ones.
 */
#include "mappings/base/TargetTags.h"

namespace controller
{

Tag makeAttributeSinkTag(const juce::String& ownerId, const juce::String& attributeName)
{
    Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "attribute");
    tag.setString("Attribute", attributeName);
    return tag;
}

Tag makeModuleTargetTag(int operatorId)
{
    Tag tag;
    tag.setString("OwnerId", "module-" + juce::String(operatorId));
    return tag;
}

} // namespace controller

namespace module
{

controller::Tag makePlayPatternTag(const juce::String& ownerId, int slot)
{
    controller::Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "playPattern");
    tag.setInt("Slot", slot);
    return tag;
}

controller::Tag makeStopPatternTag(const juce::String& ownerId)
{
    controller::Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "stop");
    return tag;
}

std::optional<int> matchesPlayPatternTag(const juce::String& ownerId, const controller::Tag& tag)
{
    if (tag.getString("Type") != "playPattern" || tag.getString("OwnerId") != ownerId)
        return std::nullopt;

    // A matching tag whose "Slot" is absent or has no digits yields slot 0, not an empty result.
    return tag.getInt("Slot");
}

} // namespace module
