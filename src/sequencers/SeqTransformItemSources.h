#pragma once

#include "foundation/undo/Accessor.h"
#include "sequencers/transforms/Transform.h"
#include "values/grids/GridAttr.h"
#include "values/grids/RowAttr.h"

#include <memory>
#include <optional>

class Patch;
class Pattern;
class StepSequencerOperator;

namespace seq
{

/**
    A value-row item: the first numSteps steps of the row (each constrained
    to the row's range) in the row's storage kind, with the row's range and
    default unless given.
*/
transform::TransformItem makeRowItem(const RowAttr& attr, int rowKey, int numSteps,
                                     std::optional<double> defaultValue = {},
                                     std::optional<double> minimum = {}, std::optional<double> maximum = {},
                                     std::optional<double> interval = {});

/** A grid item: every sub-row of the grid over numSteps steps. */
transform::TransformItem makeGridItem(const GridAttr& attr, int rowKey, int numSteps, bool pitchGrid);

/**
    The item source of the step sequencers: working copies of the rows of the
    pattern open in the editor, and the undoable change back to it, reached
    by (operator id, pattern index) at every use. The base knows the rows
    every kind has; each kind adds its own. Message thread.
*/
class SeqTransformItemSource : public transform::TransformItemSource
{
public:
    SeqTransformItemSource(StepSequencerOperator& op, Patch* patch) noexcept : op(op), patch(patch) {}

    std::vector<transform::TransformItem> getItems(const std::vector<int>& rowKeys, int numSteps) override;
    std::shared_ptr<CompoundAction> makeAction(const std::vector<transform::TransformItem>& items) override;

    virtual std::unique_ptr<Accessor<GridAttr>> gridAccessor(int rowKey, int patternIndex) const;
    virtual std::unique_ptr<Accessor<RowAttr>> rowAccessor(int rowKey, int patternIndex) const;
    /** The empty item for a row the kind does not know. */
    virtual transform::TransformItem makeItem(int rowKey, const Pattern& pattern, int numSteps) const;

protected:
    StepSequencerOperator& op;
    Patch* const patch;
};

/** The item source of the operator's kind (mono, aux, poly or grid). */
std::unique_ptr<SeqTransformItemSource> makeTransformItemSource(StepSequencerOperator& op, Patch* patch);

} // namespace seq
