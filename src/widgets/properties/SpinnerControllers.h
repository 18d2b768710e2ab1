#pragma once

#include "foundation/undo/WrapperAction.h"
#include "widgets/properties/AttributeController.h"
#include "widgets/properties/SpinnerProperty.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/TypedAttributes.h"

#include <type_traits>

/**
    A spinner row over a CnAttrInt or CnAttrDouble: every value performs one
    undoable set at once (truncated toward zero for integers), melding with a
    quick earlier edit; the action clamps into the attribute's range. Message
    thread.
*/
template <typename T>
class SpinnerController : public AttributeController<SpinnerProperty::Controller, T>
{
    static_assert(std::is_same_v<T, CnAttrDouble> || std::is_same_v<T, CnAttrInt> ||
                  std::is_same_v<T, AttrDouble>);
    using Base = AttributeController<SpinnerProperty::Controller, T>;

public:
    SpinnerController(std::shared_ptr<Accessor<T>> accessor, const Notification& notification,
                      ActionHandler& handler, const juce::String& suffix, double interval)
        : Base(handler, std::move(accessor)), suffix(suffix), interval(interval)
    {
        notification.watch(*this->attribute, this->relay);
    }

    void setValue(double x) override
    {
        typename T::ValueType target;

        if constexpr (std::is_same_v<T, CnAttrInt>)
            target = attributecontrol::toInt(x);
        else
            target = x;

        this->handler.performAction(
            attribute::SetValueAction<T>::make(this->attribute->getValue(), target, this->accessor), true);
    }

    double getValue() override { return this->attribute->getValue(); }
    double getMinimum() override
    {
        if constexpr (std::is_same_v<T, AttrDouble>)
            return -2147483648.0;
        else
            return this->attribute->getMinimum();
    }
    double getMaximum() override
    {
        if constexpr (std::is_same_v<T, AttrDouble>)
            return 2147483647.0;
        else
            return this->attribute->getMaximum();
    }
    double getInterval() override { return interval; }
    double getStep() override { return 1.0; }
    juce::String getSuffix() override { return suffix; }

private:
    const juce::String suffix;
    const double interval;
};

/** A spinner over a plain AttrDouble, offered the whole 32-bit integer range. */
template <typename T>
using UnboundedSpinnerController = SpinnerController<T>;

/**
    A spinner over a step index whose upper limit follows the sequence's step
    count: 0 to count - 1, read live, so the row's limit follows each change
    of the count it is told of. Both attributes are watched. Message thread.
*/
class StepSpinnerController : public AttributeController<SpinnerProperty::Controller, CnAttrInt>
{
public:
    /** The count attribute is borrowed and must outlive the controller. */
    StepSpinnerController(std::shared_ptr<Accessor<CnAttrInt>> step, CnAttrInt& count,
                          const Notification& notification, ActionHandler& handler);
    ~StepSpinnerController() override;

    void setValue(double x) override;
    double getValue() override { return attribute->getValue(); }
    double getMinimum() override { return 0.0; }
    double getMaximum() override { return count.getValue() - 1; }

private:
    CnAttrInt& count;
};
