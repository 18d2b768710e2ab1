/*
 * Changes the number of pins and keeps the settings of those removed, so that undo can resize back
 * and refill them. Melded steps act as one change from the first count to the last.
 */
#include "values/actions/SetNumPinsAction.h"

#include <typeinfo>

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
    // The resize must come first, as it makes room for the pins restored next.
    pins->resize(oldCount);
    pins->restorePins(removedPins);
    return true;
}

bool SetNumPinsAction::canMeldWith(const MeldableAction* later) const
{
    auto* other = dynamic_cast<const SetNumPinsAction*>(later);
    try
    {
        return other != nullptr && accessor->get() == other->accessor->get();
    }
    catch (const std::bad_cast&)
    {
        return false; // the list is gone: keep the steps apart
    }
}

// Example: counts 5, 3, 6, 2 first save pins 3 and 4, then 2 to 5. Pin 2 is added, 3 and 4 keep
// their first settings because emplace does not overwrite, and 5 is skipped as it did not exist at
// the start.
void SetNumPinsAction::meldWith(const MeldableAction* later)
{
    auto& other = static_cast<const SetNumPinsAction&>(*later);
    newCount = other.newCount;
    // Only pins that existed before the first change need their old settings back; a pin removed
    // twice keeps what it held the first time.
    for (auto& [index, pin] : other.removedPins)
        if (index < oldCount)
            removedPins.emplace(index, pin);
}

std::shared_ptr<SetNumPinsAction> makeSetNumPinsAction(int newCount,
                                                       std::shared_ptr<const Accessor<PinsConfig>> accessor)
{
    auto* pins = accessor->get();
    const auto current = pins->getPins();
    const auto oldCount = static_cast<int>(current.size());
    // Saving pins by the requested count instead would go wrong whenever the list limits that
    // count.
    const auto count = pins->constrainCount(newCount);

    std::map<int, PinsConfig::Pin> removed;
    for (auto i = count; i < oldCount; ++i)
        removed[i] = current[static_cast<size_t>(i)];

    return std::make_shared<SetNumPinsAction>(oldCount, count, std::move(accessor), std::move(removed));
}
