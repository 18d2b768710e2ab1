#pragma once

#include "sequencers/transforms/RowGroup.h"
#include "sequencers/transforms/Transform.h"

#include <memory>

/**
    Functions that change the selection instead of the data, the switch by
    which "Delete" clears in overwrite mode and closes gaps in insert mode, and
    the item filter that widens a transform to every row.
*/
namespace transform
{

/** Every step (and sub-row) of each row the cells touch. */
class SelectAllFunc : public TransformFunction
{
public:
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;
};

class DeselectFunc : public TransformFunction
{
public:
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;
};

/** Select All of the touched rows minus the selection. */
class InvertSelectionFunc : public TransformFunction
{
public:
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;
};

/** Forwards to the insert function in insert mode, to the overwrite function otherwise. */
class AddSwitchTransformFunction : public TransformFunction
{
public:
    AddSwitchTransformFunction(std::unique_ptr<TransformFunction> overwriteFunction,
                               std::unique_ptr<TransformFunction> insertFunction);
    ~AddSwitchTransformFunction() override;

    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;

private:
    std::unique_ptr<TransformFunction> overwriteFunction;
    std::unique_ptr<TransformFunction> insertFunction;
};

/** Removes the covered steps of each row and closes the gap (defaults, or off, at the end); clears the
 * selection. */
class RemoveColumnsFunc : public TransformFunction
{
public:
    TransformResult apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                          std::vector<TransformItem>& items, int editScope, int insertMode,
                          juce::String& clipboard, const juce::XmlElement* settings) const override;
};

/** Every row of every group, in table order, whatever rows the cells named. */
class AllItems : public ItemFilter
{
public:
    explicit AllItems(const RowGroups& groups) noexcept : groups(groups) {}
    std::vector<int> filter(const std::vector<int>& rowKeys) const override;

private:
    const RowGroups& groups;
};

} // namespace transform
