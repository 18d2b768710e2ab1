/*
 * Lets a test put its own object behind an accessor and make lookups fail on demand: accessTo
 * wraps a reference, and get returns its address until gone is set, then throws std::bad_cast.
 */
#pragma once

#include "foundation/notification/SignalReceiver.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/Accessor.h"

#include "support/HistoryHandler.h"

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace controllerrig
{

/** Finds a fixed object, or nothing once the test says it is gone. */
template <typename T>
struct FixedAccessor : Accessor<T>
{
    explicit FixedAccessor(T& t) : target(t) {}
    T* get() const override
    {
        if (gone)
            throw std::bad_cast();
        return &target;
    }
    // Held by reference and not owned, so the target must outlive each accessor to it.
    T& target;
    bool gone = false;
};

template <typename T>
std::shared_ptr<FixedAccessor<T>> accessTo(T& target)
{
    return std::make_shared<FixedAccessor<T>>(target);
}

struct Receiver : signals::SignalReceiver
{
    void receiveSignal() override { ++signals; }
    int signals = 0;
};

using testsupport::HistoryHandler;

} // namespace controllerrig
