/*
 * Renames one pin, with perform and undo differing only in which stored name they pass on. The
 * result of setPinName becomes the action's own result.
 */
#include "values/actions/SetPinNameAction.h"

SetPinNameAction::SetPinNameAction(int i, const juce::String& o, const juce::String& n,
                                   std::shared_ptr<const Accessor<PinsConfig>> a)
    : index(i), oldName(o), newName(n), accessor(std::move(a))
{
}

bool SetPinNameAction::perform()
{
    return accessor->get()->setPinName(index, newName);
}

bool SetPinNameAction::undo()
{
    return accessor->get()->setPinName(index, oldName);
}

std::shared_ptr<SetPinNameAction> makeSetPinNameAction(int index, const juce::String& newName,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor)
{
    // Read before the action exists, because perform overwrites the name that undo needs.
    const auto oldName = accessor->get()->getPinName(index);
    return std::make_shared<SetPinNameAction>(index, oldName, newName, std::move(accessor));
}
