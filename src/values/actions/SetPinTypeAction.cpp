/*
 * Switches one pin between two stored pairs of type and active flag. The accessor is resolved anew
 * on each perform and undo, so no PinsConfig pointer is kept between calls.
 */
#include "values/actions/SetPinTypeAction.h"

SetPinTypeAction::SetPinTypeAction(int i, int ot, int nt, bool oa, bool na,
                                   std::shared_ptr<const Accessor<PinsConfig>> a)
    : index(i), oldType(ot), newType(nt), oldActive(oa), newActive(na), accessor(std::move(a))
{
}

bool SetPinTypeAction::perform()
{
    return accessor->get()->setPinType(index, newType, newActive);
}

bool SetPinTypeAction::undo()
{
    return accessor->get()->setPinType(index, oldType, oldActive);
}

std::shared_ptr<SetPinTypeAction> makeSetPinTypeAction(int index, int newType, bool newActive,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor)
{
    auto* pins = accessor->get();
    // Type and flag are captured together because setPinType writes both: going from type 2,
    // active to type 5, inactive is undone as setPinType(index, 2, true).
    const auto oldType = pins->getPinType(index);
    const auto oldActive = pins->isPinActive(index);
    return std::make_shared<SetPinTypeAction>(index, oldType, newType, oldActive, newActive,
                                              std::move(accessor));
}
