/*
 * Builds the tags that name a pattern attribute, a row step or a grid cell, and decides which tags
 * a matcher accepts. Builders and matchers share the key names and "Type" texts as literals, so a
 * change on one side must be made on the other. Builders store steps and rows unchecked; ranges
 * are tested only on matching.
 */
#include "sequencers/mapping/SequencerTags.h"

namespace module
{

namespace
{
// Inclusive, so 1024 steps numbered from 0 are accepted.
constexpr int lastStep = 1023;

bool isStep(int step) noexcept
{
    return step >= 0 && step <= lastStep;
}
} // namespace

controller::Tag makePatternAttributeTag(const juce::String& ownerId, const juce::String& attribute)
{
    controller::Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "patternAttribute");
    tag.setString("Attribute", attribute);
    return tag;
}

controller::Tag makeRowStepTag(const juce::String& ownerId, const juce::String& row, int step)
{
    controller::Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "rowStep");
    tag.setString("Row", row);
    tag.setInt("Step", step);
    return tag;
}

controller::Tag makeGridStepTag(const juce::String& ownerId, const juce::String& grid, int row, int step)
{
    controller::Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "gridStep");
    tag.setString("Grid", grid);
    tag.setInt("Row", row);
    tag.setInt("Step", step);
    return tag;
}

bool PatternAttrMatcher::matches(const controller::Tag& tag) const
{
    return tag.getString("Type") == "patternAttribute" && tag.getString("Attribute") == attribute;
}

bool RowStepMatcher::matches(const controller::Tag& tag) const
{
    return tag.getString("Type") == "rowStep" && tag.getString("Row") == row && isStep(tag.getInt("Step"));
}

bool GridStepMatcher::matches(const controller::Tag& tag) const
{
    if (tag.getString("Type") != "gridStep" || tag.getString("Grid") != grid || !isStep(tag.getInt("Step")))
        return false;
    // Rows count from 0: with rows at 8, row 7 matches and row 8 does not.
    const int r = tag.getInt("Row");
    return r >= 0 && r < rows;
}

} // namespace module
