#pragma once

#include "sequencers/ArpeggiatorOperator.h"
#include "sequencers/transforms/Transform.h"

class Patch;

/**
    The arpeggiator's item source: its rows are its own attributes, not
    pattern members, so working copies come from the operator and the
    undoable changes find the rows again by (operator id, attribute name).
    Message thread.
*/
class ArpeggiatorOperator::ArpTransformItemSource : public transform::TransformItemSource
{
public:
    ArpTransformItemSource(ArpeggiatorOperator& arp, Patch* patch) noexcept : arp(arp), patch(patch) {}

    std::vector<transform::TransformItem> getItems(const std::vector<int>& rowKeys, int numSteps) override;
    std::shared_ptr<CompoundAction> makeAction(const std::vector<transform::TransformItem>& items) override;

    /** The empty item for a key that names none of the arpeggiator's rows. */
    virtual transform::TransformItem makeItem(int rowKey, int numSteps) const;

private:
    ArpeggiatorOperator& arp;
    Patch* const patch;
};
