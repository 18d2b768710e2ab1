#pragma once

#include "sequencers/transforms/Transform.h"

#include <random>
#include <vector>

/**
    Functions that move step data along the steps without changing a value.
    All work on one range shared by every item, from the smallest first step
    to the largest step end of the filtered cells: a value row over the whole
    range, a grid over the range in each sub-row that its cells list. The
    selection stays where it was (it does not follow the data).
*/
namespace transform
{

/**
    The shuffle's generator: one process-wide MT19937, seeded once before main
    with the calendar time in seconds. Message thread only (the shuffle's).
*/
extern std::mt19937 randomEngine;

/** A uniform Fisher-Yates shuffle of the list, drawing from randomEngine. */
void shuffleSteps(std::vector<int>& perm);

class ReverseFunc : public TransformFunction
{
public:
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;
};

/** Moves data by "Amount" steps (toward the end; toward the start when `left`), filling with defaults. */
class ShiftFunc : public TransformFunction
{
public:
    explicit ShiftFunc(bool left) noexcept : left(left) {}
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;

private:
    const bool left;
};

/** Rotates data by "Amount" steps within the range (toward the start when `left`). */
class RollFunc : public TransformFunction
{
public:
    explicit RollFunc(bool left) noexcept : left(left) {}
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;

private:
    const bool left;
};

/**
    Permutes the steps of the range: with "Coherent" (the default without
    settings) every row gets one permutation, so a step's data stays together;
    otherwise each row and grid sub-row its own.
*/
class ShuffleFunc : public TransformFunction
{
public:
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;
};

} // namespace transform
