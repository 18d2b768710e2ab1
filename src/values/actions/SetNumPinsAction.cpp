#include "values/actions/SetNumPinsAction.h"

SetNumPinsAction::SetNumPinsAction(int o, int n, std::shared_ptr<const Accessor<PinsConfig>> a,
                                   std::map<int, PinsConfig::Pin> removed)
    : oldCount(o), newCount(n), accessor(std::move(a)), removedPins(std::move(removed))
{
}

bool SetNumPinsAction::perform()
{
    accessor->get()->resize(newCount);
    return true;
}

bool SetNumPinsAction::undo()
{
    auto* pins = accessor->get();
    pins->resize(oldCount);
    pins->restorePins(removedPins);
    return true;
}

std::shared_ptr<SetNumPinsAction> makeSetNumPinsAction(int newCount,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor)
{
    auto* pins = accessor->get();
    const auto current = pins->getPins();
    const auto oldCount = static_cast<int>(current.size());
    const auto count = pins->constrainCount(newCount);

    std::map<int, PinsConfig::Pin> removed;
    for (auto i = count; i < oldCount; ++i)
        removed[i] = current[static_cast<size_t>(i)];

    return std::make_shared<SetNumPinsAction>(oldCount, count, std::move(accessor), std::move(removed));
}
