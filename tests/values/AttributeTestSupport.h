#pragma once

#include "foundation/undo/Accessor.h"
#include "values/attributes/Attribute.h"
#include "values/attributes/RangeSource.h"

#include <memory>
#include <stdexcept>
#include <typeinfo>

/** A fixed range for rows and grids. */
struct FixedRange : controller::RangeSource
{
    FixedRange(double min, double max, double step) : values{min, max, step} {}
    controller::RangeValues getRange() const override { return values; }
    controller::RangeValues values;
};

/**
    Finds its target through a slot that a test can empty or refill, as an
    operator id finds a re-created operator.
*/
template <typename T>
class SlotAccessor : public Accessor<T>
{
public:
    explicit SlotAccessor(std::shared_ptr<std::unique_ptr<T>> s) : slot(std::move(s)) {}

    T* get() const override
    {
        if (*slot == nullptr)
            throw std::bad_cast();
        return slot->get();
    }

private:
    std::shared_ptr<std::unique_ptr<T>> slot;
};

/** Counts notifications. */
struct CountingNotifier : Attribute::Notifier
{
    explicit CountingNotifier(int& c) : count(c) {}
    void notify(Attribute&) override { ++count; }
    int& count;
};

template <typename T>
int& countNotifications(T& attribute, int& counter)
{
    attribute.addNotifier(std::make_unique<CountingNotifier>(counter));
    return counter;
}
