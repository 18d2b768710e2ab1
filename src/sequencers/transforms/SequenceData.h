#pragma once

#include "sequencers/transforms/RowGroup.h"
#include "sequencers/transforms/Transform.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/**
    "Copy" and "Paste" of sequencer cells through the internal clipboard as
    "sequence-data//" and one line of JSON: an array with one object per row
    group that gave data ("movable", "movable-index", "sequences"), each
    sequence naming its source row ("id", "category", "format" "row" or
    "grid"), the copied rectangle ("step", "subrow", "numSteps",
    "numSubrows") and its cells in "data" ('step,value' or
    'step,subrow,value', comma-separated). Paste matches rows by category, so
    data copied from one kind of sequencer lands on another wherever the
    categories agree.

    Clipboard text is the program's own, but is still read defensively: steps
    and counts are limited to 0 .. 1024 and sub-rows to 0 .. 127 as they are
    read, so no position computed from them overflows.
*/
namespace transform
{

struct CopiedStep
{
    int step = 0;
    int subRow = 0;
    double value = 0.0;
};

struct CopiedSequence
{
    int id = 0;
    juce::String category;
    juce::String format;
    std::vector<CopiedStep> data;
    int step = 0;
    int numSteps = 0;
    int subRow = 0;
    int numSubRows = 0;
};

struct CopiedGroup
{
    /** Every sequence has a reference of the group with its category and format. */
    bool fitsByCategory(const RowGroup& group) const;
    /** The same, and the reference's row is the sequence's source row. */
    bool fitsExactly(const RowGroup& group) const;

    std::vector<CopiedSequence> sequences;
    bool movable = false;
    int movableIndex = 0;
};

juce::String writeSequenceData(const std::vector<CopiedGroup>& groups);
/** Whatever the text holds of groups; nothing for text that is no JSON array. */
std::vector<CopiedGroup> readSequenceData(const juce::String& text);

/** The first step and the number of steps that all sequences span; (0, 0) without any. */
std::pair<int, int> copiedExtent(const std::vector<CopiedGroup>& groups);

/**
    The writing stage of paste: each sequence of a group with a target goes to
    the first reference of its category there. Returns the pasted regions,
    limited to the rows.
*/
CellRegionList pasteSequences(const std::vector<CopiedGroup>& groups,
                              const std::vector<const RowGroup*>& targets, const CellRegionList& unfiltered,
                              std::vector<TransformItem>& items, int stepOffset,
                              std::optional<int> verticalOffset);

/** Replaces the clipboard with the cells of every listed row; fails, leaving it, when nothing matched. */
class CopyFunc : public TransformFunction
{
public:
    explicit CopyFunc(const RowGroups& groups) noexcept : groups(groups) {}
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;

private:
    const RowGroups& groups;
};

/**
    Writes the clipboard's sequence data at the selection (first step; the
    grid part the selection is on), making room first in insert mode, and
    selects what it wrote.
*/
class PasteFunc : public TransformFunction
{
public:
    explicit PasteFunc(const RowGroups& groups) noexcept : groups(groups) {}
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;

private:
    const RowGroups& groups;
};

} // namespace transform
