/*
 * Owns the notifiers and runs them in the order they were added.
 */
#include "values/attributes/Attribute.h"

#include <stdexcept>

Attribute::Attribute() = default;

Attribute::~Attribute() = default;

void Attribute::addNotifier(std::unique_ptr<Notifier> notifier)
{
    // Refused here because notifyChanged dereferences every entry unchecked.
    if (notifier == nullptr)
        throw std::invalid_argument("null attribute notifier");

    notifiers.push_back(std::move(notifier));
}

void Attribute::notifyChanged()
{
    for (auto& notifier : notifiers)
        notifier->notify(*this);
}
