/*
 * Copies rows and grids of the operator's selected pattern into transform items, and turns changed
 * items back into one compound action. Reading goes from getItems through makeItem, while writing
 * goes from makeAction through rowAccessor or gridAccessor; the row key carried in each item joins
 * the two paths. Each subclass answers the keys its kind of pattern adds and hands the rest to its
 * base class, whose last answer is an empty item or a null accessor. A new row therefore needs a
 * branch on both paths. makeTransformItemSource picks the subclass by the operator's type.
 */
#include "sequencers/SeqTransformItemSources.h"

#include "foundation/undo/CompoundAction.h"
#include "patch/descriptors/TypeId.h"
#include "patterns/PatternAccessors.h"
#include "patterns/PatternKinds.h"
#include "patterns/RowEditActions.h"
#include "sequencers/RowIds.h"
#include "sequencers/StepSequencerOperator.h"
#include "timing/steps/PitchRange.h"

#include <algorithm>

namespace seq
{

using transform::TransformItem;

namespace
{

// Bounds both the size of an item's storage and the loops that read the attributes, so a negative
// count gives an item with no steps and a large one stops at RowAttr::numSteps.
int limitSteps(int numSteps)
{
    return std::clamp(numSteps, 0, RowAttr::numSteps);
}

/** The common rows' attributes of a pattern; null for other keys. */
const RowAttr* commonRow(const Pattern& p, int key)
{
    if (key == rowids::multiplyRow)
        return p.multiplyRow();
    if (key == rowids::divideRow)
        return p.divideRow();
    if (key == rowids::countRow)
        return p.countRow();
    if (key == rowids::speedRow)
        return p.speedRow();
    // The auxiliary rows come in pairs, a value row and a trigger row under the same index, so one
    // loop resolves both.
    for (int i = 0; i < 3; ++i)
    {
        if (key == rowids::auxRow[i])
            return p.auxRow(i);
        if (key == rowids::auxTriggerRow[i])
            return p.auxTriggerRow(i);
    }
    return nullptr;
}

// Null means either a key outside these four or a row the pattern doesn't have; the caller then
// falls back to the common rows in both cases.
const RowAttr* pitchRow(const PitchStepSequencerPattern& p, int key)
{
    if (key == rowids::probabilityRow)
        return p.probabilityRow();
    if (key == rowids::octaveRow)
        return p.octaveRow();
    if (key == rowids::velocityRow)
        return p.velocityRow();
    if (key == rowids::gateRow)
        return p.gateRow();
    return nullptr;
}

// Turns a key into its position in a table of eight keys, or -1 if it isn't there: a key equal to
// keys[3] gives part 3. Callers test for >= 0 because 0 is a valid part.
int partOf(const RowId (&keys)[8], int key)
{
    const auto found = std::find(std::begin(keys), std::end(keys), key);
    return found != std::end(keys) ? static_cast<int>(found - std::begin(keys)) : -1;
}

// A missing row becomes a default item instead of being dropped, which lets getItems keep its
// result in step with the requested keys.
TransformItem itemOf(const RowAttr* row, int key, int numSteps)
{
    return row != nullptr ? makeRowItem(*row, key, numSteps) : TransformItem();
}

//==============================================================================
class CvTransformItemSource : public SeqTransformItemSource
{
public:
    using SeqTransformItemSource::SeqTransformItemSource;

    // The accessor is built from the patch, the operator's id and the pattern index, not from a
    // pattern pointer, so unlike makeItem it needs no cast to the pattern's type.
    std::unique_ptr<Accessor<RowAttr>> rowAccessor(int rowKey, int patternIndex) const override
    {
        if (rowKey == rowids::probabilityRow)
            return AuxPatternAttrAccessors{{patch, op.getId(), patternIndex}}.probabilityRow();
        return SeqTransformItemSource::rowAccessor(rowKey, patternIndex);
    }

    TransformItem makeItem(int rowKey, const Pattern& pattern, int numSteps) const override
    {
        // A pattern of another type fails the cast and goes on to the base class, which knows only
        // the common rows.
        if (const auto* aux = dynamic_cast<const AuxStepSequencerPattern*>(&pattern))
            if (rowKey == rowids::probabilityRow)
                return itemOf(aux->probabilityRow(), rowKey, numSteps);
        return SeqTransformItemSource::makeItem(rowKey, pattern, numSteps);
    }
};

// Adds the four rows that monophonic and polyphonic patterns have in common; both of their sources
// derive from this one and fall back to it for keys they don't handle.
class PitchStepTransformItemSource : public SeqTransformItemSource
{
public:
    using SeqTransformItemSource::SeqTransformItemSource;

    std::unique_ptr<Accessor<RowAttr>> rowAccessor(int rowKey, int patternIndex) const override
    {
        const PitchPatternAttrAccessors a{{patch, op.getId(), patternIndex}};
        if (rowKey == rowids::probabilityRow)
            return a.probabilityRow();
        if (rowKey == rowids::octaveRow)
            return a.octaveRow();
        if (rowKey == rowids::velocityRow)
            return a.velocityRow();
        if (rowKey == rowids::gateRow)
            return a.gateRow();
        return SeqTransformItemSource::rowAccessor(rowKey, patternIndex);
    }

    TransformItem makeItem(int rowKey, const Pattern& pattern, int numSteps) const override
    {
        if (const auto* p = dynamic_cast<const PitchStepSequencerPattern*>(&pattern))
            if (const auto* row = pitchRow(*p, rowKey))
                return makeRowItem(*row, rowKey, numSteps);
        return SeqTransformItemSource::makeItem(rowKey, pattern, numSteps);
    }
};

class MonoStepTransformItemSource : public PitchStepTransformItemSource
{
public:
    using PitchStepTransformItemSource::PitchStepTransformItemSource;

    // Keys are tried from the most specific class down: the trigger and pitch rows here, then the
    // four shared pitch-pattern rows, then the common rows.
    std::unique_ptr<Accessor<RowAttr>> rowAccessor(int rowKey, int patternIndex) const override
    {
        const MonoPatternAttrAccessors a{{patch, op.getId(), patternIndex}};
        if (rowKey == rowids::triggerRow)
            return a.triggerRow();
        if (rowKey == rowids::pitchRow)
            return a.pitchRow();
        return PitchStepTransformItemSource::rowAccessor(rowKey, patternIndex);
    }

    TransformItem makeItem(int rowKey, const Pattern& pattern, int numSteps) const override
    {
        if (const auto* p = dynamic_cast<const MonoStepSequencerPattern*>(&pattern))
        {
            if (rowKey == rowids::triggerRow)
                return itemOf(p->triggerRow(), rowKey, numSteps);
            // Without a pitch row this branch is skipped and the base classes are asked instead;
            // they don't handle this key, so the result is an empty item.
            if (rowKey == rowids::pitchRow && p->pitchRow() != nullptr)
            {
                // The notes the pattern's range spans around its own tonic, whatever the tonic offset plays.
                const int range = p->range() != nullptr ? p->range()->getValue() : 4;
                // Range 4 and tonic 0 stand in when the pattern lacks those attributes, so the
                // limits below can still be computed.
                const int tonic = p->tonic() != nullptr ? p->tonic()->getValue() : 0;
                // Only the limits and the interval of 1.0 depart from what makeRowItem would take
                // from the attribute. The default is the attribute's own, passed because the
                // limits come after it in the argument list.
                return makeRowItem(*p->pitchRow(), rowKey, numSteps, p->pitchRow()->getDefault(),
                                   pitchRangeLowestNote(range, tonic), pitchRangeHighestNote(range, tonic),
                                   1.0);
            }
        }
        return PitchStepTransformItemSource::makeItem(rowKey, pattern, numSteps);
    }
};

class PolyStepTransformItemSource : public PitchStepTransformItemSource
{
public:
    using PitchStepTransformItemSource::PitchStepTransformItemSource;

    std::unique_ptr<Accessor<GridAttr>> gridAccessor(int rowKey, int patternIndex) const override
    {
        if (rowKey == rowids::pitches)
            return PolyPatternAttrAccessors{{patch, op.getId(), patternIndex}}.pitches();
        return PitchStepTransformItemSource::gridAccessor(rowKey, patternIndex);
    }

    TransformItem makeItem(int rowKey, const Pattern& pattern, int numSteps) const override
    {
        // The final true marks the item as a pitch grid; the on-cells grid of
        // GridTransformItemSource passes false through the same function.
        if (const auto* p = dynamic_cast<const PolyStepSequencerPattern*>(&pattern))
            if (rowKey == rowids::pitches && p->pitches() != nullptr)
                return makeGridItem(*p->pitches(), rowKey, numSteps, true);
        return PitchStepTransformItemSource::makeItem(rowKey, pattern, numSteps);
    }
};

class GridTransformItemSource : public SeqTransformItemSource
{
public:
    using SeqTransformItemSource::SeqTransformItemSource;

    std::unique_ptr<Accessor<GridAttr>> gridAccessor(int rowKey, int patternIndex) const override
    {
        if (rowKey == rowids::onCells)
            return GridPatternAttrAccessors{{patch, op.getId(), patternIndex}}.onCells();
        return SeqTransformItemSource::gridAccessor(rowKey, patternIndex);
    }

    // Velocity, gate and probability exist once per part, each with its own key table. The key's
    // position in the table is the part number given to the accessor, and makeItem must use the
    // same tables.
    std::unique_ptr<Accessor<RowAttr>> rowAccessor(int rowKey, int patternIndex) const override
    {
        const GridPatternAttrAccessors a{{patch, op.getId(), patternIndex}};
        if (const int part = partOf(rowids::partVelocityRow, rowKey); part >= 0)
            return a.velocityRow(part);
        if (const int part = partOf(rowids::partGateRow, rowKey); part >= 0)
            return a.gateRow(part);
        if (const int part = partOf(rowids::partProbabilityRow, rowKey); part >= 0)
            return a.probabilityRow(part);
        return SeqTransformItemSource::rowAccessor(rowKey, patternIndex);
    }

    TransformItem makeItem(int rowKey, const Pattern& pattern, int numSteps) const override
    {
        if (const auto* p = dynamic_cast<const GridStepSequencerPattern*>(&pattern))
        {
            if (rowKey == rowids::onCells)
                return p->onCells() != nullptr ? makeGridItem(*p->onCells(), rowKey, numSteps, false)
                                               : TransformItem();
            if (const int part = partOf(rowids::partVelocityRow, rowKey); part >= 0)
                return itemOf(p->velocityRow(part), rowKey, numSteps);
            if (const int part = partOf(rowids::partGateRow, rowKey); part >= 0)
                return itemOf(p->gateRow(part), rowKey, numSteps);
            if (const int part = partOf(rowids::partProbabilityRow, rowKey); part >= 0)
                return itemOf(p->probabilityRow(part), rowKey, numSteps);
        }
        return SeqTransformItemSource::makeItem(rowKey, pattern, numSteps);
    }
};

} // namespace

//==============================================================================
TransformItem makeRowItem(const RowAttr& attr, int rowKey, int numSteps, std::optional<double> defaultValue,
                          std::optional<double> minimum, std::optional<double> maximum,
                          std::optional<double> interval)
{
    // The attribute's own range fills in whichever limits the caller left out. An override of 0
    // still counts, because value_or tests for presence, not for zero.
    const auto range = attr.getRange().getRange();
    TransformItem item;
    item.kind = TransformItem::valueRow;
    item.rowKey = rowKey;
    item.minimum = minimum.value_or(range.minimum);
    item.maximum = maximum.value_or(range.maximum);
    item.interval = interval.value_or(range.interval);
    item.defaultValue = defaultValue.value_or(attr.getDefault());

    const int steps = limitSteps(numSteps);
    // The item gets storage of its own, so changing its values leaves the pattern alone. Copies of
    // the item share that storage through the pointer.
    item.values = std::make_shared<StepValues>(attr.getKind(), item.defaultValue, steps);
    for (int i = 0; i < steps; ++i)
        item.values->set(i, attr.getValue(i));
    return item;
}

TransformItem makeGridItem(const GridAttr& attr, int rowKey, int numSteps, bool pitchGrid)
{
    TransformItem item;
    item.kind = TransformItem::gridRow;
    item.rowKey = rowKey;
    item.pitchGrid = pitchGrid;

    const int steps = limitSteps(numSteps);
    item.grid = std::make_shared<GridBits>(attr.getNumRows(), steps);
    // Takes all rows of the grid but only the limited steps. Only set cells are written, so this
    // relies on a new GridBits starting out clear.
    for (int r = 0; r < attr.getNumRows(); ++r)
        for (int s = 0; s < steps; ++s)
            if (attr.getCell(r, s))
                item.grid->set(r, s, true);
    return item;
}

// Gives one item per key, in the order of the keys, or an empty list when no pattern is selected.
// Keys the pattern can't answer still take their place as empty items.
std::vector<TransformItem> SeqTransformItemSource::getItems(const std::vector<int>& rowKeys, int numSteps)
{
    std::vector<TransformItem> items;
    auto* patterns = op.getPatterns();
    const auto* pattern = patterns != nullptr ? patterns->find(patterns->getSelectedIndex()) : nullptr;
    if (pattern == nullptr)
        return items;

    items.reserve(rowKeys.size());
    for (const auto key : rowKeys)
        items.push_back(makeItem(key, *pattern, numSteps));
    return items;
}

// Looks the selected pattern up afresh, so the items should come from the pattern that is still
// selected. The result is never null; with no pattern or no changes it is an empty compound.
std::shared_ptr<CompoundAction> SeqTransformItemSource::makeAction(const std::vector<TransformItem>& items)
{
    auto compound = std::make_shared<CompoundAction>();
    auto* patterns = op.getPatterns();
    const auto* pattern = patterns != nullptr ? patterns->find(patterns->getSelectedIndex()) : nullptr;
    if (pattern == nullptr)
        return compound;
    const int index = pattern->getIndex();

    for (const auto& item : items)
    {
        // Items without values or grid, such as the empty ones from itemOf, match neither branch
        // and add nothing.
        if (item.kind == TransformItem::valueRow && item.values != nullptr)
        {
            std::shared_ptr<Accessor<RowAttr>> accessor = rowAccessor(item.rowKey, index);
            // A null accessor means this source doesn't handle the key, and a null row means the
            // accessor found nothing; either way the item is skipped and the others still go
            // through.
            auto* row = accessor != nullptr ? accessor->get() : nullptr;
            if (row == nullptr)
                continue;
            // The item's own step count sets the span: an item made with 16 steps compares and
            // changes steps 0 to 15, and later steps stay out of the action.
            const int n = item.values->getNumSteps();
            const auto before = row->copyValues(n);
            // An unchanged row adds no action, so transforming many rows records only those that
            // differ. The old values go in beside the new ones.
            if (!item.values->equalRange(before, 0, n))
                compound->add(makeChangeRowAction(before, *item.values, 0, n, accessor));
        }
        else if (item.kind == TransformItem::gridRow && item.grid != nullptr)
        {
            std::shared_ptr<Accessor<GridAttr>> accessor = gridAccessor(item.rowKey, index);
            auto* grid = accessor != nullptr ? accessor->get() : nullptr;
            if (grid == nullptr)
                continue;
            const int steps = item.grid->getNumSteps();
            const int rows = item.grid->getNumRows();
            const auto before = grid->copyBits(steps);
            // The same kind of action serves pitch grids and on-cells alike. It starts at 0, 0 and
            // covers the item's full steps and rows, even if a single cell differs.
            if (!item.grid->equalRange(before, 0, steps))
                compound->add(makeChangePolyPitchAction(before, *item.grid, 0, 0, steps, rows, accessor));
        }
    }
    return compound;
}

// The common rows include no grid, so grid items that reach this class are skipped by makeAction.
std::unique_ptr<Accessor<GridAttr>> SeqTransformItemSource::gridAccessor(int, int) const
{
    return nullptr;
}

// Must answer the same keys as commonRow. A key known only there would give an item whose changes
// makeAction silently drops.
std::unique_ptr<Accessor<RowAttr>> SeqTransformItemSource::rowAccessor(int rowKey, int patternIndex) const
{
    const PatternAttrAccessors a{{patch, op.getId(), patternIndex}};
    if (rowKey == rowids::multiplyRow)
        return a.multiplyRow();
    if (rowKey == rowids::divideRow)
        return a.divideRow();
    if (rowKey == rowids::countRow)
        return a.countRow();
    if (rowKey == rowids::speedRow)
        return a.speedRow();
    for (int i = 0; i < 3; ++i)
    {
        if (rowKey == rowids::auxRow[i])
            return a.auxRow(i);
        if (rowKey == rowids::auxTriggerRow[i])
            return a.auxTriggerRow(i);
    }
    return nullptr;
}

// End of the makeItem chain: a key that commonRow doesn't know yields an empty item.
TransformItem SeqTransformItemSource::makeItem(int rowKey, const Pattern& pattern, int numSteps) const
{
    return itemOf(commonRow(pattern, rowKey), rowKey, numSteps);
}

std::unique_ptr<SeqTransformItemSource> makeTransformItemSource(StepSequencerOperator& op, Patch* patch)
{
    switch (op.getType())
    {
    case operators::types::monoStepSequencer:
        return std::make_unique<MonoStepTransformItemSource>(op, patch);
    case operators::types::auxStepSequencer:
        return std::make_unique<CvTransformItemSource>(op, patch);
    case operators::types::polyStepSequencer:
        return std::make_unique<PolyStepTransformItemSource>(op, patch);
    case operators::types::gridStepSequencer:
        return std::make_unique<GridTransformItemSource>(op, patch);
    // Other operator types get the base source, which offers the common rows and no grids.
    default:
        return std::make_unique<SeqTransformItemSource>(op, patch);
    }
}

} // namespace seq
