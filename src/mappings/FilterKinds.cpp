/*
 * Chooses and builds the filter that suits a source's kind and the responses its sink claims.
 * makeFilter has the claims checked, takes the first fitting row of a table ordered by preference,
 * and then reads saved settings into the new filter. While being constructed, a filter registers
 * its settings by name with FilterImpl and keeps references to them; its handler reads those at
 * each event and calls the sink's response directly. Choices are saved as numbers, so renumbering
 * an enum or renaming a setting changes what existing documents mean.
 */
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
#include <cstddef>
#include <map>
#include <tuple>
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
        // Goes through the filter's own settings, so unknown children are ignored. A refusal
        // leaves the earlier names changed: if mode is refused, falseAction may already be loaded
        // while trueAction keeps its value.
        for (auto& [name, setting] : settings)
            if (auto* child = filterElement.getChildByName(name))
                if (!setting->loadFromXml(*child))
                    return false;

        return true;
    }

    Sink& getSink() const override { return sink; }

    // The filter keeps ownership, so the pointer is good only while the filter lives.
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
    // The reference stays good after the move because the setting itself stays put on the heap;
    // filters hold it as a member. A name may be added only once per filter, since a second one
    // would destroy the first setting and leave its reference dangling.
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

/** How many choices a setting offers whose last choice, `last`, only some sinks can follow. */
constexpr int choicesThrough(int last, bool lastOffered) noexcept
{
    // With last at 2, this gives 3 choices (0 to 2) when it is offered and 2 (0 and 1) when not.
    // Only the highest number can be left out this way without renumbering the others.
    return lastOffered ? last + 1 : last;
}

/**
    The choices every filter onto a boolean sink ends with, numbered from where the filter's own
    choices stop; the last, toggle, is offered only where the sink has a state.
*/
enum StateAction
{
    setTrue = 0,
    setFalse = 1,
    toggle = 2
};

/** Carries out a state action; any other number does nothing. */
void setStateAsChosen(BooleanResponse& response, int stateAction, dataflow::CallState& state)
{
    switch (stateAction)
    {
    case setTrue:
        response.setState(true, state);
        break;
    case setFalse:
        response.setState(false, state);
        break;
    case toggle:
        // Needs the sink's present state, which is why the choice is withheld from sinks without
        // one.
        response.setState(!response.getState(), state);
        break;
    // Reached on purpose by BooleanFilter, whose doNothing arrives here as 0 - 1 = -1.
    default:
        break;
    }
}

/** Sets the farther of A and B from the sink's value; equal distances give B. */
void toggleBetween(NumericResponse& response, double a, double b, dataflow::CallState& state)
{
    // With A at 0, B at 10 and the sink at 3, the distances are 3 and 7, so B is set; the next
    // call finds 10 and 0 and sets A. At 5 both distances are 5 and B is set. The sink therefore
    // alternates even if something else moved it in between.
    auto current = response.getValue();
    response.setValue(std::abs(a - current) > std::abs(b - current) ? a : b, state);
}

// Spreads a source value of 0..1 over the sink's whole range, over the same range reversed, or
// between two limits of its own.
class NumericFilter : public FilterImpl
{
public:
    /** Saved by number. */
    enum Mode
    {
        direct = 0,
        invert = 1,
        customRange = 2,
        numModes = 3
    };

    // The limits start at the ends of the sink's range, so choosing customRange changes nothing
    // until one of them is edited.
    NumericFilter(Source& s, Sink& k, NumericResponse& r)
        : FilterImpl(s, k), response(r), mode(addChoice("mode", numModes, direct)),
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
        // Goes through the same valueFor as handleNumeric, so the text shows the value that would
        // be set. A sink without a converter gives empty text.
        auto* converter = response.getConverter();
        return converter != nullptr ? converter->toText(valueFor(x)) : juce::String();
    }

private:
    double valueFor(double x) const
    {
        switch (mode.getValue())
        {
        case direct:
            return response.fromNormalised(x);
        case invert:
            return response.fromNormalised(1.0 - x);
        // Handles customRange, and would handle any other number in the same way.
        default:
            break;
        }

        // Asked for at each event, so the limits are held to the range as it is now, even if they
        // were saved under a wider one. The ends are sorted first because clamping needs the lower
        // bound before the upper.
        auto range = response.getRange().getRange();
        auto lowEnd = std::min(range.minimum, range.maximum);
        auto highEnd = std::max(range.minimum, range.maximum);
        auto lo = clampBetween(minimum.getValue(), lowEnd, highEnd);
        auto hi = clampBetween(maximum.getValue(), lowEnd, highEnd);
        // In a range of 0 to 100 with limits 20 and 60, an x of 0.5 gives 20 + 0.5 * 40 = 40
        // before snapping. With the limits the other way round, 0.25 gives 60 - 0.25 * 40 = 50, so
        // the direction is reversed.
        return snapToInterval(lo + x * (hi - lo), lo, hi, range.interval);
    }

    NumericResponse& response;
    AttrEnum& mode;
    AttrDouble& minimum;
    AttrDouble& maximum;
};

// Performs one of the sink's actions for every numeric event. No earlier value is remembered, so a
// controller moving from 64 up to 127 performs the action again at each step.
class NumericActionsFilter : public FilterImpl
{
public:
    /** Saved by number. */
    enum Mode
    {
        oneAction = 0,
        actionDependsOnValue = 1,
        numModes = 2
    };

    NumericActionsFilter(Source& s, Sink& k, ActionResponse& r)
        : FilterImpl(s, k), response(r), mode(addChoice("mode", numModes, oneAction)),
          trueAction(addChoice("trueAction", r.getActions().getNumActions(), r.getActions().getDefault(0))),
          falseAction(addChoice("falseAction", r.getActions().getNumActions(), r.getActions().getDefault(1)))
    {
    }

    void handleNumeric(double x, dataflow::CallState& state) override
    {
        auto single = mode.getValue() == oneAction;
        // The || binds before the ?:, so oneAction performs trueAction whatever the value is.
        // Otherwise 0.5 divides the two: MIDI value 63 arrives as about 0.496 and gives
        // falseAction, 64 as about 0.504 and gives trueAction.
        response.performAction(single || x >= 0.5 ? trueAction.getValue() : falseAction.getValue(), state);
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
    /** Saved by number, the state actions after these. */
    enum Action
    {
        direct = 0,
        invert = 1,
        stateActions = 2
    };

    // The highest choice is 2 + 2 = 4, so a sink with a state offers 5 choices and one without
    // offers 4, which drops toggle.
    NumericBooleanFilter(Source& s, Sink& k, BooleanResponse& r)
        : FilterImpl(s, k), response(r),
          action(addChoice("action", choicesThrough(stateActions + toggle, r.hasState()), direct))
    {
    }

    void handleNumeric(double x, dataflow::CallState& state) override
    {
        // Read once, so that an edit on the message thread during the event cannot make the tests
        // disagree. Choices from 2 up are shifted down to a state action: 3 becomes 1, setFalse. A
        // value of exactly 0.5 counts as on for direct and as off for invert.
        const int chosen = action.getValue();
        if (chosen == direct)
            response.setState(x >= 0.5, state);
        else if (chosen == invert)
            response.setState(x < 0.5, state);
        else
            setStateAsChosen(response, chosen - stateActions, state);
    }

private:
    BooleanResponse& response;
    AttrEnum& action;
};

// Triggers on every numeric event whatever its value, zero included, and has no settings.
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
    /** Saved by number, the state actions after these. */
    enum Action
    {
        doNothing = 0,
        stateActions = 1
    };

    // With a state, the defaults are 1 + 2 = 3, toggle, for on and doNothing for off, so each
    // press flips the sink and the release is ignored. Without one they are 1, set true, and 2,
    // set false, so the sink follows the source.
    BooleanFilter(Source& s, Sink& k, BooleanResponse& r)
        : FilterImpl(s, k), response(r),
          trueAction(addChoice("trueAction", choicesThrough(stateActions + toggle, r.hasState()),
                               stateActions + (r.hasState() ? toggle : setTrue))),
          falseAction(addChoice("falseAction", choicesThrough(stateActions + toggle, r.hasState()),
                                r.hasState() ? doNothing : stateActions + setFalse))
    {
    }

    void handleBoolean(bool on, dataflow::CallState& state) override
    {
        // Taking off stateActions turns choices 1 to 3 into state actions 0 to 2, and doNothing
        // into -1, which setStateAsChosen ignores.
        setStateAsChosen(response, (on ? trueAction.getValue() : falseAction.getValue()) - stateActions,
                         state);
    }

private:
    BooleanResponse& response;
    AttrEnum& trueAction;
    AttrEnum& falseAction;
};

// The off state performs an action just as the on state does; there is no choice for doing nothing
// beyond what the sink's own actions offer.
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

// The on and off states each have their own action, value and toggle pair, so one can set a value
// while the other does nothing or toggles.
class BooleanNumericFilter : public FilterImpl
{
public:
    /** Saved by number; the last, toggling, is offered only where the sink has a value. */
    enum Action
    {
        nothing = 0,
        setValue = 1,
        toggleBetweenAAndB = 2
    };

    // For a sink without a value, choicesThrough(2, false) gives 2 choices, nothing and setValue.
    // The sink's range is read here only to supply defaults.
    BooleanNumericFilter(Source& s, Sink& k, NumericResponse& r)
        : FilterImpl(s, k), response(r),
          onAction(addChoice("onAction", choicesThrough(toggleBetweenAAndB, r.hasValue()), setValue)),
          offAction(addChoice("offAction", choicesThrough(toggleBetweenAAndB, r.hasValue()), setValue)),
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
        case setValue:
            // The stored numbers are in the sink's own units, not 0..1, and are passed on without
            // conversion or clamping.
            response.setValue(on ? onValue.getValue() : offValue.getValue(), state);
            break;
        // Compares with the sink's present value, so it depends on hasValue having been true when
        // the choices were set up.
        case toggleBetweenAAndB:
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
    /** Which states send the trigger; saved by number. */
    enum SendOn
    {
        ifTrue = 0,
        ifFalse = 1,
        ifTrueOrFalse = 2,
        numSendOns = 3
    };

    BooleanTriggerFilter(Source& s, Sink& k, TriggerResponse& r)
        : FilterImpl(s, k), response(r), sendOn(addChoice("sendOn", numSendOns, ifTrue))
    {
    }

    void handleBoolean(bool on, dataflow::CallState& state) override
    {
        auto when = sendOn.getValue();
        // With ifTrueOrFalse a press and its release trigger twice; either of the other two
        // triggers once per pair.
        if (when == ifTrueOrFalse || (when == ifTrue && on) || (when == ifFalse && !on))
            response.trigger(state);
    }

private:
    TriggerResponse& response;
    AttrEnum& sendOn;
};

// A trigger has no off state, so a single action is enough, and it starts as the sink's first
// default.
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

/** Its choices are the state actions alone. */
class TriggerBooleanFilter : public FilterImpl
{
public:
    // A sink with a state gets all three choices and starts on toggle; one without gets setTrue
    // and setFalse and starts on setTrue.
    TriggerBooleanFilter(Source& s, Sink& k, BooleanResponse& r)
        : FilterImpl(s, k), response(r),
          action(addChoice("action", choicesThrough(toggle, r.hasState()), r.hasState() ? toggle : setTrue))
    {
    }

    void handleTrigger(dataflow::CallState& state) override
    {
        // Nothing is taken off here, because the choices start at setTrue. The same saved number
        // thus means something else than in BooleanFilter, where 1 is set true and here 1 is set
        // false.
        setStateAsChosen(response, action.getValue(), state);
    }

private:
    BooleanResponse& response;
    AttrEnum& action;
};

class TriggerNumericFilter : public FilterImpl
{
public:
    /** Saved by number; the last, toggling, is offered only where the sink has a value. */
    enum Mode
    {
        setValue = 0,
        toggleBetweenAAndB = 1
    };

    // For a sink without a value, choicesThrough(1, false) leaves setValue as the only choice.
    TriggerNumericFilter(Source& s, Sink& k, NumericResponse& r)
        : FilterImpl(s, k), response(r),
          mode(addChoice("mode", choicesThrough(toggleBetweenAAndB, r.hasValue()), setValue)),
          value(addNumber("value", r.getRange().getRange().minimum)),
          toggleA(addNumber("toggleA", r.getRange().getRange().minimum)),
          toggleB(addNumber("toggleB", r.getRange().getRange().maximum))
    {
    }

    void handleTrigger(dataflow::CallState& state) override
    {
        // As in BooleanNumericFilter, the numbers are in the sink's own units. With the default
        // pair, toggling moves between the two ends of the range.
        if (mode.getValue() == setValue)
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
    // The claim decides, not the type: a sink that implements the response without claiming it
    // also gives null.
    if (!sink.supportsResponse(type))
        return nullptr;

    // Casts sideways from Sink to the response interface of the same object, so the result is not
    // owned and lives as long as the sink.
    auto* response = dynamic_cast<Response*>(&sink);
    if (response == nullptr)
        throw std::bad_cast();

    return response;
}

/** What the sink claims, one entry per ResponseType in its order; null where it claims nothing. */
using Claims = std::tuple<NumericResponse*, ActionResponse*, TriggerResponse*, BooleanResponse*>;

/** An F over the sink's response of that type, when the sink claims it. */
template <ResponseType type, class F>
std::unique_ptr<Filter> makeOver(Source& source, Sink& sink, const Claims& claims)
{
    // The enum's number is the place in the tuple, so ResponseType and Claims can only be
    // reordered together.
    auto* response = std::get<static_cast<std::size_t>(type)>(claims);
    if (response == nullptr)
        return nullptr;
    return std::make_unique<F>(source, sink, *response);
}

// One row of the table below. make returns null when the sink does not claim the response its
// filter needs, which tells the search to go on.
struct FilterKind
{
    SourceKind source;
    std::unique_ptr<Filter> (*make)(Source&, Sink&, const Claims&);
};

/** For each kind of source, the filter over each response, the one wanted most first. */
const FilterKind filterKinds[] = {
    {SourceKind::numeric, makeOver<ResponseType::numeric, NumericFilter>},
    {SourceKind::numeric, makeOver<ResponseType::action, NumericActionsFilter>},
    {SourceKind::numeric, makeOver<ResponseType::boolean, NumericBooleanFilter>},
    {SourceKind::numeric, makeOver<ResponseType::trigger, NumericTriggerFilter>},

    {SourceKind::boolean, makeOver<ResponseType::boolean, BooleanFilter>},
    {SourceKind::boolean, makeOver<ResponseType::action, BooleanActionsFilter>},
    {SourceKind::boolean, makeOver<ResponseType::numeric, BooleanNumericFilter>},
    {SourceKind::boolean, makeOver<ResponseType::trigger, BooleanTriggerFilter>},

    {SourceKind::trigger, makeOver<ResponseType::action, TriggerActionsFilter>},
    {SourceKind::trigger, makeOver<ResponseType::boolean, TriggerBooleanFilter>},
    {SourceKind::trigger, makeOver<ResponseType::numeric, TriggerNumericFilter>},
    {SourceKind::trigger, makeOver<ResponseType::trigger, TriggerFilter>},
};

std::unique_ptr<Filter> makeKind(Source& source, Sink& sink)
{
    // Every claim is checked, in this order, before any is used: a false one throws whatever the source.
    const Claims claims{claimed<NumericResponse>(sink, ResponseType::numeric),
                        claimed<ActionResponse>(sink, ResponseType::action),
                        claimed<TriggerResponse>(sink, ResponseType::trigger),
                        claimed<BooleanResponse>(sink, ResponseType::boolean)};

    // The first fitting row wins. For a sink that claims both numeric and boolean, a numeric
    // source gets a NumericFilter but a boolean source a BooleanFilter, because its boolean row
    // stands before its numeric one. A sink that claims nothing falls through to null.
    for (const auto& kind : filterKinds)
        if (kind.source == source.getKind())
            if (auto filter = kind.make(source, sink, claims))
                return filter;

    return nullptr;
}

} // namespace

std::unique_ptr<Filter> makeFilter(Source& source, Sink& sink, const juce::XmlElement* state)
{
    auto filter = makeKind(source, sink);
    // Without saved settings the filter keeps its defaults. A setting that refuses its child does
    // not refuse the filter: the result of loadState is not used, and the settings after it in
    // name order keep their defaults.
    if (filter != nullptr && state != nullptr)
        filter->loadState(*state);

    return filter;
}

} // namespace controller
