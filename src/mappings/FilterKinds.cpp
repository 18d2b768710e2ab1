#include "foundation/text/NumericHelpers.h"
#include "mappings/Filter.h"
#include "mappings/base/ActionResponse.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/base/Sink.h"
#include "mappings/base/Source.h"
#include "mappings/base/TriggerResponse.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/SyncNotifier.h"

#include <cmath>
#include <map>
#include <typeinfo>

namespace controller
{

namespace
{

/** The settings by name, saved and loaded in name order; the source and sink belong to the mapping. */
class FilterImpl : public Filter
{
public:
    FilterImpl(Source& s, Sink& k) : source(s), sink(k) {}

    void saveState(juce::XmlElement& filterElement) const override
    {
        for (auto& [name, setting] : settings)
            setting->saveToXml(*filterElement.createNewChildElement(name));
    }

    bool loadState(const juce::XmlElement& filterElement) override
    {
        for (auto& [name, setting] : settings)
            if (auto* child = filterElement.getChildByName(name))
                if (!setting->loadFromXml(*child))
                    return false;

        return true;
    }

    Sink& getSink() const override { return sink; }

    PersistableAttribute* findSetting(const juce::String& name) const override
    {
        auto found = settings.find(name);
        return found != settings.end() ? found->second.get() : nullptr;
    }

protected:
    AttrEnum& addChoice(const juce::String& name, int numChoices, int defaultIndex)
    {
        return add(name, std::make_unique<AttrEnum>(numChoices, defaultIndex));
    }

    AttrDouble& addNumber(const juce::String& name, double defaultValue)
    {
        return add(name, std::make_unique<AttrDouble>(defaultValue));
    }

    Source& source;
    Sink& sink;

private:
    template <typename A>
    A& add(const juce::String& name, std::unique_ptr<A> setting)
    {
        setting->addNotifier(std::make_unique<SyncNotifier>());
        auto& result = *setting;
        settings[name] = std::move(setting);
        return result;
    }

    std::map<juce::String, std::unique_ptr<PersistableAttribute>> settings;
};

/** Sets the farther of A and B from the sink's value; equal distances give B. */
void toggleBetween(NumericResponse& response, double a, double b, dataflow::CallState& state)
{
    auto current = response.getValue();
    response.setValue(std::abs(a - current) > std::abs(b - current) ? a : b, state);
}

class NumericFilter : public FilterImpl
{
public:
    NumericFilter(Source& s, Sink& k, NumericResponse& r)
        : FilterImpl(s, k), response(r), mode(addChoice("mode", 3, 0)),
          minimum(addNumber("minimum", r.getRange().getRange().minimum)),
          maximum(addNumber("maximum", r.getRange().getRange().maximum))
    {
    }

    void handleNumeric(double x, dataflow::CallState& state) override
    {
        response.setValue(valueFor(x), state);
    }

    juce::String getValueText(double x) const override
    {
        auto* converter = response.getConverter();
        return converter != nullptr ? converter->toText(valueFor(x)) : juce::String();
    }

private:
    double valueFor(double x) const
    {
        switch (mode.getValue())
        {
        case 0:
            return response.fromNormalised(x);
        case 1:
            return response.fromNormalised(1.0 - x);
        default:
            break;
        }

        auto range = response.getRange().getRange();
        auto lowEnd = std::min(range.minimum, range.maximum);
        auto highEnd = std::max(range.minimum, range.maximum);
        auto lo = clampBetween(minimum.getValue(), lowEnd, highEnd);
        auto hi = clampBetween(maximum.getValue(), lowEnd, highEnd);
        return snapToInterval(lo + x * (hi - lo), lo, hi, range.interval);
    }

    NumericResponse& response;
    AttrEnum& mode;
    AttrDouble& minimum;
    AttrDouble& maximum;
};

class NumericActionsFilter : public FilterImpl
{
public:
    NumericActionsFilter(Source& s, Sink& k, ActionResponse& r)
        : FilterImpl(s, k), response(r), mode(addChoice("mode", 2, 0)),
          trueAction(addChoice("trueAction", r.getActions().getNumActions(), r.getActions().getDefault(0))),
          falseAction(addChoice("falseAction", r.getActions().getNumActions(), r.getActions().getDefault(1)))
    {
    }

    void handleNumeric(double x, dataflow::CallState& state) override
    {
        auto oneAction = mode.getValue() == 0;
        response.performAction(oneAction || x >= 0.5 ? trueAction.getValue() : falseAction.getValue(), state);
    }

private:
    ActionResponse& response;
    AttrEnum& mode;
    AttrEnum& trueAction;
    AttrEnum& falseAction;
};

class NumericBooleanFilter : public FilterImpl
{
public:
    NumericBooleanFilter(Source& s, Sink& k, BooleanResponse& r)
        : FilterImpl(s, k), response(r), action(addChoice("action", r.hasState() ? 5 : 4, 0))
    {
    }

    void handleNumeric(double x, dataflow::CallState& state) override
    {
        switch (action.getValue())
        {
        case 0:
            response.setState(x >= 0.5, state);
            break;
        case 1:
            response.setState(x < 0.5, state);
            break;
        case 2:
            response.setState(true, state);
            break;
        case 3:
            response.setState(false, state);
            break;
        case 4:
            response.setState(!response.getState(), state);
            break;
        default:
            break;
        }
    }

private:
    BooleanResponse& response;
    AttrEnum& action;
};

class NumericTriggerFilter : public FilterImpl
{
public:
    NumericTriggerFilter(Source& s, Sink& k, TriggerResponse& r) : FilterImpl(s, k), response(r) {}

    void handleNumeric(double, dataflow::CallState& state) override { response.trigger(state); }

private:
    TriggerResponse& response;
};

class BooleanFilter : public FilterImpl
{
public:
    BooleanFilter(Source& s, Sink& k, BooleanResponse& r)
        : FilterImpl(s, k), response(r),
          trueAction(addChoice("trueAction", r.hasState() ? 4 : 3, r.hasState() ? 3 : 1)),
          falseAction(addChoice("falseAction", r.hasState() ? 4 : 3, r.hasState() ? 0 : 2))
    {
    }

    void handleBoolean(bool on, dataflow::CallState& state) override
    {
        switch (on ? trueAction.getValue() : falseAction.getValue())
        {
        case 1:
            response.setState(true, state);
            break;
        case 2:
            response.setState(false, state);
            break;
        case 3:
            response.setState(!response.getState(), state);
            break;
        default:
            break;
        }
    }

private:
    BooleanResponse& response;
    AttrEnum& trueAction;
    AttrEnum& falseAction;
};

class BooleanActionsFilter : public FilterImpl
{
public:
    BooleanActionsFilter(Source& s, Sink& k, ActionResponse& r)
        : FilterImpl(s, k), response(r),
          onAction(addChoice("onAction", r.getActions().getNumActions(), r.getActions().getDefault(0))),
          offAction(addChoice("offAction", r.getActions().getNumActions(), r.getActions().getDefault(1)))
    {
    }

    void handleBoolean(bool on, dataflow::CallState& state) override
    {
        response.performAction(on ? onAction.getValue() : offAction.getValue(), state);
    }

private:
    ActionResponse& response;
    AttrEnum& onAction;
    AttrEnum& offAction;
};

class BooleanNumericFilter : public FilterImpl
{
public:
    BooleanNumericFilter(Source& s, Sink& k, NumericResponse& r)
        : FilterImpl(s, k), response(r), onAction(addChoice("onAction", r.hasValue() ? 3 : 2, 1)),
          offAction(addChoice("offAction", r.hasValue() ? 3 : 2, 1)),
          onValue(addNumber("onValue", r.getRange().getRange().minimum)),
          offValue(addNumber("offValue", r.getRange().getRange().maximum)),
          onToggleA(addNumber("onToggleA", r.getRange().getRange().minimum)),
          onToggleB(addNumber("onToggleB", r.getRange().getRange().maximum)),
          offToggleA(addNumber("offToggleA", r.getRange().getRange().minimum)),
          offToggleB(addNumber("offToggleB", r.getRange().getRange().maximum))
    {
    }

    void handleBoolean(bool on, dataflow::CallState& state) override
    {
        switch (on ? onAction.getValue() : offAction.getValue())
        {
        case 1:
            response.setValue(on ? onValue.getValue() : offValue.getValue(), state);
            break;
        case 2:
            toggleBetween(response, on ? onToggleA.getValue() : offToggleA.getValue(),
                          on ? onToggleB.getValue() : offToggleB.getValue(), state);
            break;
        default:
            break;
        }
    }

private:
    NumericResponse& response;
    AttrEnum& onAction;
    AttrEnum& offAction;
    AttrDouble& onValue;
    AttrDouble& offValue;
    AttrDouble& onToggleA;
    AttrDouble& onToggleB;
    AttrDouble& offToggleA;
    AttrDouble& offToggleB;
};

class BooleanTriggerFilter : public FilterImpl
{
public:
    BooleanTriggerFilter(Source& s, Sink& k, TriggerResponse& r)
        : FilterImpl(s, k), response(r), sendOn(addChoice("sendOn", 3, 0))
    {
    }

    void handleBoolean(bool on, dataflow::CallState& state) override
    {
        auto when = sendOn.getValue();
        if (when == 2 || (when == 0 && on) || (when == 1 && !on))
            response.trigger(state);
    }

private:
    TriggerResponse& response;
    AttrEnum& sendOn;
};

class TriggerActionsFilter : public FilterImpl
{
public:
    TriggerActionsFilter(Source& s, Sink& k, ActionResponse& r)
        : FilterImpl(s, k), response(r),
          action(addChoice("action", r.getActions().getNumActions(), r.getActions().getDefault(0)))
    {
    }

    void handleTrigger(dataflow::CallState& state) override
    {
        response.performAction(action.getValue(), state);
    }

private:
    ActionResponse& response;
    AttrEnum& action;
};

class TriggerBooleanFilter : public FilterImpl
{
public:
    TriggerBooleanFilter(Source& s, Sink& k, BooleanResponse& r)
        : FilterImpl(s, k), response(r),
          action(addChoice("action", r.hasState() ? 3 : 2, r.hasState() ? 2 : 0))
    {
    }

    void handleTrigger(dataflow::CallState& state) override
    {
        switch (action.getValue())
        {
        case 0:
            response.setState(true, state);
            break;
        case 1:
            response.setState(false, state);
            break;
        case 2:
            response.setState(!response.getState(), state);
            break;
        default:
            break;
        }
    }

private:
    BooleanResponse& response;
    AttrEnum& action;
};

class TriggerNumericFilter : public FilterImpl
{
public:
    TriggerNumericFilter(Source& s, Sink& k, NumericResponse& r)
        : FilterImpl(s, k), response(r), mode(addChoice("mode", r.hasValue() ? 2 : 1, 0)),
          value(addNumber("value", r.getRange().getRange().minimum)),
          toggleA(addNumber("toggleA", r.getRange().getRange().minimum)),
          toggleB(addNumber("toggleB", r.getRange().getRange().maximum))
    {
    }

    void handleTrigger(dataflow::CallState& state) override
    {
        if (mode.getValue() == 0)
            response.setValue(value.getValue(), state);
        else
            toggleBetween(response, toggleA.getValue(), toggleB.getValue(), state);
    }

private:
    NumericResponse& response;
    AttrEnum& mode;
    AttrDouble& value;
    AttrDouble& toggleA;
    AttrDouble& toggleB;
};

class TriggerFilter : public FilterImpl
{
public:
    TriggerFilter(Source& s, Sink& k, TriggerResponse& r) : FilterImpl(s, k), response(r) {}

    void handleTrigger(dataflow::CallState& state) override { response.trigger(state); }

private:
    TriggerResponse& response;
};

/** The sink as the response interface, when it claims that response; a false claim throws. */
template <typename Response>
Response* claimed(Sink& sink, ResponseType type)
{
    if (!sink.supportsResponse(type))
        return nullptr;

    auto* response = dynamic_cast<Response*>(&sink);
    if (response == nullptr)
        throw std::bad_cast();

    return response;
}

std::unique_ptr<Filter> makeKind(Source& source, Sink& sink)
{
    auto* numeric = claimed<NumericResponse>(sink, ResponseType::numeric);
    auto* actions = claimed<ActionResponse>(sink, ResponseType::action);
    auto* trigger = claimed<TriggerResponse>(sink, ResponseType::trigger);
    auto* boolean = claimed<BooleanResponse>(sink, ResponseType::boolean);

    switch (source.getKind())
    {
    case SourceKind::numeric:
        if (numeric != nullptr)
            return std::make_unique<NumericFilter>(source, sink, *numeric);
        if (actions != nullptr)
            return std::make_unique<NumericActionsFilter>(source, sink, *actions);
        if (boolean != nullptr)
            return std::make_unique<NumericBooleanFilter>(source, sink, *boolean);
        if (trigger != nullptr)
            return std::make_unique<NumericTriggerFilter>(source, sink, *trigger);
        break;

    case SourceKind::boolean:
        if (boolean != nullptr)
            return std::make_unique<BooleanFilter>(source, sink, *boolean);
        if (actions != nullptr)
            return std::make_unique<BooleanActionsFilter>(source, sink, *actions);
        if (numeric != nullptr)
            return std::make_unique<BooleanNumericFilter>(source, sink, *numeric);
        if (trigger != nullptr)
            return std::make_unique<BooleanTriggerFilter>(source, sink, *trigger);
        break;

    case SourceKind::trigger:
        if (actions != nullptr)
            return std::make_unique<TriggerActionsFilter>(source, sink, *actions);
        if (boolean != nullptr)
            return std::make_unique<TriggerBooleanFilter>(source, sink, *boolean);
        if (numeric != nullptr)
            return std::make_unique<TriggerNumericFilter>(source, sink, *numeric);
        if (trigger != nullptr)
            return std::make_unique<TriggerFilter>(source, sink, *trigger);
        break;
    }

    return nullptr;
}

} // namespace

std::unique_ptr<Filter> makeFilter(Source& source, Sink& sink, const juce::XmlElement* state)
{
    auto filter = makeKind(source, sink);
    if (filter != nullptr && state != nullptr)
        filter->loadState(*state);

    return filter;
}

} // namespace controller
