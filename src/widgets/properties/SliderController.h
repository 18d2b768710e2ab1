#pragma once

#include "widgets/properties/AttributeController.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/TypedAttributes.h"

#include <type_traits>

/**
    A slider row over a CnAttrDouble, a CnAttrInt or an AttrEnum. During a
    gesture the value goes into the attribute live (clamped into its range; an
    integer truncated toward zero), so the audio thread hears it at once; the
    end of the gesture records one undoable edit from the start value to the
    end value through ActionHandler::addToHistory, melding with a quick
    earlier one, and records nothing when the value ends where it started.
    Message thread.
*/
template <typename T>
class SliderController : public AttributeController<HorizontalSliderProperty::Controller, T>
{
    static_assert(std::is_same_v<T, CnAttrDouble> || std::is_same_v<T, CnAttrInt> ||
                  std::is_same_v<T, AttrEnum>);
    using Base = AttributeController<HorizontalSliderProperty::Controller, T>;
    using Value = typename T::ValueType;

public:
    SliderController(std::shared_ptr<Accessor<T>> accessor, const Notification& notification,
                     ActionHandler& handler)
        : Base(handler, std::move(accessor))
    {
        notification.watch(*this->attribute, this->relay);
    }

    void beginChange(double current) override { startValue = current; }

    void setValue(double x) override
    {
        auto& a = *this->attribute;

        if constexpr (std::is_same_v<T, CnAttrDouble>)
        {
            if (std::isnan(x))
                return;
            a.setValue(a.getMinimum() > x ? a.getMinimum() : std::min(x, a.getMaximum()));
        }
        else
        {
            a.setValue(attributecontrol::toInt(x, a.getMinimum(), a.getMaximum()));
        }
    }

    void endChange(double x) override
    {
        const auto from = convert(startValue);
        const auto to = convert(x);

        if (from == to)
            return;

        this->handler.addToHistory(attribute::SetValueAction<T>::make(from, to, this->accessor), true);
    }

    double getValue() override { return this->attribute->getValue(); }
    double getDefaultValue() override { return this->attribute->getDefault(); }
    double getMinimum() override { return this->attribute->getMinimum(); }
    double getMaximum() override { return this->attribute->getMaximum(); }
    double getInterval() override { return std::is_same_v<T, CnAttrDouble> ? 0.0 : 1.0; }
    bool isValueEditable() override { return true; }

private:
    static Value convert(double x)
    {
        if constexpr (std::is_same_v<T, CnAttrDouble>)
            return x;
        else
            return attributecontrol::toInt(x);
    }

    double startValue = 0.0;
};
