/*
 * Hands the arpeggiator's rows to the transforms as working copies and turns the edited copies
 * back into one undoable action. Both directions find a row through its persisted name, resolved
 * from the integer row key, so a key outside the name table gives an empty item or is passed over.
 * Edited values are compared with the live row first, and an unchanged row adds nothing to the
 * action.
 */
#include "sequencers/ArpTransformItemSource.h"

#include "foundation/undo/CompoundAction.h"
#include "patch/Patch.h"
#include "patterns/RowEditActions.h"
#include "sequencers/RowIds.h"
#include "sequencers/SeqTransformItemSources.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/grids/RowAttr.h"

#include <typeinfo>

namespace
{
/** The arpeggiator's rows, each persisted under its own name. */
const char* const rowNames[] = {
    "triggerRow",     "pitchRow", "octaveRow",   "sourceNoteRow", "velocityRow",    "velocityOverrideRow",
    "velocityModRow", "gateRow",  "multiplyRow", "divideRow",     "countRow",       "speedRow",
    "probabilityRow", "aux1Row",  "aux2Row",     "aux3Row",       "aux1TriggerRow", "aux2TriggerRow",
    "aux3TriggerRow"};

const char* nameOf(int rowKey)
{
    // A linear search that compares keys, not text; null means the key belongs to no arpeggiator
    // row.
    for (const auto* name : rowNames)
        if (rowids::keyOf(name) == rowKey)
            return name;
    return nullptr;
}
} // namespace

std::vector<transform::TransformItem>
ArpeggiatorOperator::ArpTransformItemSource::getItems(const std::vector<int>& rowKeys, int numSteps)
{
    std::vector<transform::TransformItem> items;
    items.reserve(rowKeys.size());
    for (const auto key : rowKeys)
        items.push_back(makeItem(key, numSteps));
    return items;
}

transform::TransformItem ArpeggiatorOperator::ArpTransformItemSource::makeItem(int rowKey, int numSteps) const
{
    const auto* name = nameOf(rowKey);
    const auto* row = name != nullptr ? dynamic_cast<const RowAttr*>(arp.findPersistable(name)) : nullptr;
    return row != nullptr ? seq::makeRowItem(*row, rowKey, numSteps) : transform::TransformItem();
}

std::shared_ptr<CompoundAction>
ArpeggiatorOperator::ArpTransformItemSource::makeAction(const std::vector<transform::TransformItem>& items)
{
    auto compound = std::make_shared<CompoundAction>();
    // Without a patch the rows cannot be addressed, so the caller gets an empty action rather than
    // null.
    if (patch == nullptr)
        return compound;

    const OperatorAttributeAccessorFactory accessors(*patch, arp.getId());
    for (const auto& item : items)
    {
        const auto* name = nameOf(item.rowKey);
        if (item.kind != transform::TransformItem::valueRow || item.values == nullptr || name == nullptr)
            continue;

        std::shared_ptr<Accessor<RowAttr>> accessor = accessors.create<RowAttr>(name);
        RowAttr* row = nullptr;
        try
        {
            row = accessor->get();
        }
        catch (const std::bad_cast&)
        {
            continue; // the arpeggiator is not in the patch
        }

        const int n = item.values->getNumSteps();
        // Just the first n steps are compared and replaced, so a working copy of 8 steps leaves
        // steps 8 and up of a 16-step row alone.
        const auto before = row->copyValues(n);
        if (!item.values->equalRange(before, 0, n))
            compound->add(makeChangeRowAction(before, *item.values, 0, n, accessor));
    }
    return compound;
}
