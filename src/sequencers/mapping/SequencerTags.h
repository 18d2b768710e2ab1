#pragma once

#include "mappings/base/Tag.h"
#include "mappings/modules/SinkMatcher.h"

/**
    The mapping tags of the sequencers' own targets, beside the general
    operator-attribute tag: one attribute of the pattern that resolves when the
    target is used ("patternAttribute"), one step of one row ("rowStep") and one
    cell of one grid ("gridStep"); and the matchers through which a sequencer's
    sink provider accepts them. Integers are kept as decimal text; texts compare
    exactly. The matchers ignore "OwnerId": the provider was chosen by it.
    Message thread.
*/
namespace module
{

/** {"OwnerId", "Type": "patternAttribute", "Attribute"}. */
controller::Tag makePatternAttributeTag(const juce::String& ownerId, const juce::String& attribute);

/** {"OwnerId", "Type": "rowStep", "Row", "Step"}. */
controller::Tag makeRowStepTag(const juce::String& ownerId, const juce::String& row, int step);

/** {"OwnerId", "Type": "gridStep", "Grid", "Row", "Step"}. */
controller::Tag makeGridStepTag(const juce::String& ownerId, const juce::String& grid, int row, int step);

/** Accepts a "patternAttribute" tag naming its attribute. */
class PatternAttrMatcher final : public SinkMatcher
{
public:
    explicit PatternAttrMatcher(const juce::String& attributeName) : attribute(attributeName) {}
    bool matches(const controller::Tag& tag) const override;

private:
    juce::String attribute;
};

/** Accepts a "rowStep" tag naming its row, for a step of 0 to 1023. */
class RowStepMatcher final : public SinkMatcher
{
public:
    explicit RowStepMatcher(const juce::String& rowName) : row(rowName) {}
    bool matches(const controller::Tag& tag) const override;

private:
    juce::String row;
};

/** Accepts a "gridStep" tag naming its grid, for a step of 0 to 1023 and a row below the grid's count. */
class GridStepMatcher final : public SinkMatcher
{
public:
    GridStepMatcher(const juce::String& gridName, int numRows) : grid(gridName), rows(numRows) {}
    bool matches(const controller::Tag& tag) const override;

private:
    juce::String grid;
    int rows;
};

} // namespace module
