/*
 * Lets mappings read and move the controls of panel operators: a ranged number, an on/off value, a
 * button, an option index or one array element. Each factory keeps the operator's parts by
 * reference and hands them to its sinks along with the shared link. A setter first asks whether
 * the link is live, then drops a value equal to the current one, then writes and signals the
 * operator; the button sink calls its target instead. Once the link is cut, getters answer from
 * the kept range or with false.
 */
#include "mappings/modules/PanelSinks.h"

#include "foundation/notification/SignalReceiver.h"
#include "foundation/text/LexicalConverters.h"
#include "foundation/text/NumericHelpers.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/modules/SinkFactoryOf.h"
#include "mappings/modules/SinkMatcher.h"
#include "values/attributes/ArrayAttribute.h"
#include "values/attributes/PodAttrBase.h"

#include <cmath>

namespace module
{

namespace
{

// An absolute difference, compared with a strict less-than: a move from 0.5 to 0.5000004 is
// dropped, whatever the size of the range.
constexpr double sameValueTolerance = 1e-6;

double snapInto(const controller::Range& range, double value)
{
    const auto r = range.getRange();
    return snapToInterval(value, r.minimum, r.maximum, r.interval);
}

double fromProportion(const controller::Range& range, double proportion)
{
    const auto r = range.getRange();
    return proportionToSnappedValue(proportion, r.minimum, r.maximum, r.interval);
}

// Copies the numbers, not the reference, so the result stays readable after the operator's own
// range is gone.
std::unique_ptr<controller::Range> copyOf(const controller::Range& range)
{
    const auto r = range.getRange();
    return std::make_unique<controller::Range>(r.minimum, r.maximum, r.interval);
}

/** The part every panel sink shares: the tag, its name and the link to its operator. */
class PanelSink : public controller::Sink
{
public:
    PanelSink(const controller::Tag& tag, std::shared_ptr<SinkLink> linkToUse, const juce::String& nameToUse)
        : Sink(tag), link(std::move(linkToUse)), name(nameToUse)
    {
    }

    juce::String getName() const override { return name; }

protected:
    // Ask this before using any reference a subclass holds, since those point into the operator.
    // The link is co-owned here, so it can be asked even after the operator is gone.
    bool live() const noexcept { return link->isLive(); }

private:
    std::shared_ptr<SinkLink> link;
    juce::String name;
};

//==============================================================================
/**
    A numeric sink over a value attribute and its range: a gone operator reads as
    its kept range's minimum, and the range answered is the kept copy.
*/
template <typename Attribute>
class RangedPanelSink : public PanelSink, public controller::NumericResponse
{
public:
    // The limits are copied while the operator still exists; later changes to its range reach the
    // live answers but not the copy.
    RangedPanelSink(const controller::Tag& tag, std::shared_ptr<SinkLink> linkToUse,
                    signals::SignalReceiver& receiverToUse, Attribute& valueToUse,
                    const controller::Range& rangeToUse, const juce::String& nameToUse)
        : PanelSink(tag, std::move(linkToUse), nameToUse), receiver(receiverToUse), value(valueToUse),
          range(rangeToUse), kept(copyOf(rangeToUse))
    {
    }

    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::numeric;
    }

    bool hasValue() const override { return true; }

    // Reading does not alter the attribute: 12 stored in a range of 0 to 10 stays 12 and reads as
    // 10.
    double getValue() const override
    {
        return live() ? snapInto(range, value.getValue()) : kept->getRange().minimum;
    }

    // While live this is the operator's own range, not a copy, so a caller must not keep the
    // reference beyond the operator's life.
    const controller::Range& getRange() const override { return live() ? range : *kept; }

    double fromNormalised(double proportion) const override { return fromProportion(getRange(), proportion); }

protected:
    signals::SignalReceiver& receiver;
    Attribute& value;
    const controller::Range& range;

private:
    std::unique_ptr<controller::Range> kept;
};

//==============================================================================
class UiDoubleSink final : public RangedPanelSink<AttrDouble>
{
public:
    using RangedPanelSink::RangedPanelSink;

    const LexicalConverter<double>* getConverter() const override { return lexical::decimal(); }

    // Snaps first and compares afterwards, so input that lands on the current value is dropped: at
    // 10 in a range of 0 to 10, an x of 12 becomes 10 and nothing is stored or signalled.
    void setValue(double x, dataflow::CallState&) override
    {
        if (!live())
            return;

        const double snapped = snapInto(range, x);
        if (std::abs(snapped - getValue()) < sameValueTolerance)
            return;

        value.setValue(snapped);
        receiver.receiveSignal();
    }
};

using UiOperatorDoubleSinkFactory =
    SinkFactoryOf<UiDoubleSink, ProviderLink::ignored, std::shared_ptr<SinkLink>, signals::SignalReceiver&,
                  AttrDouble&, const controller::Range&, juce::String>;

//==============================================================================
class UiBoolSink final : public PanelSink, public controller::BooleanResponse
{
public:
    UiBoolSink(const controller::Tag& tag, std::shared_ptr<SinkLink> linkToUse,
               signals::SignalReceiver& receiverToUse, AttrBool& valueToUse, const juce::String& nameToUse)
        : PanelSink(tag, std::move(linkToUse), nameToUse), receiver(receiverToUse), value(valueToUse)
    {
    }

    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::boolean;
    }

    bool hasState() const override { return true; }
    bool getState() const override { return live() && value.getValue(); }

    void setState(bool state, dataflow::CallState&) override
    {
        // The order of the tests matters: the value belongs to the operator and may be read only
        // while the link is live.
        if (!live() || state == value.getValue())
            return;

        value.setValue(state);
        receiver.receiveSignal();
    }

private:
    signals::SignalReceiver& receiver;
    AttrBool& value;
};

using UiOperatorBoolSinkFactory = SinkFactoryOf<UiBoolSink, ProviderLink::ignored, std::shared_ptr<SinkLink>,
                                                signals::SignalReceiver&, AttrBool&, juce::String>;

//==============================================================================
class SignalButtonSink final : public PanelSink, public controller::BooleanResponse
{
public:
    SignalButtonSink(const controller::Tag& tag, std::shared_ptr<SinkLink> linkToUse,
                     PressTarget& buttonToUse, const juce::String& nameToUse)
        : PanelSink(tag, std::move(linkToUse), nameToUse), button(buttonToUse)
    {
    }

    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::boolean;
    }

    bool hasState() const override { return true; }
    bool getState() const override { return live() && button.isDown(); }

    // Needs no receiver, because press() and release() go straight to the target. A repeated true
    // while the button reports itself down does not press it again.
    void setState(bool state, dataflow::CallState&) override
    {
        if (!live() || state == button.isDown())
            return;

        if (state)
            button.press();
        else
            button.release();
    }

private:
    PressTarget& button;
};

using SignalButtonSinkFactor = SinkFactoryOf<SignalButtonSink, ProviderLink::ignored,
                                             std::shared_ptr<SinkLink>, PressTarget&, juce::String>;

//==============================================================================
class ComboSink final : public RangedPanelSink<AttrInt>
{
public:
    ComboSink(const controller::Tag& tag, std::shared_ptr<SinkLink> linkToUse,
              signals::SignalReceiver& receiverToUse, AttrInt& valueToUse,
              const controller::Range& rangeToUse, const LexicalConverter<double>& optionsToUse)
        : RangedPanelSink(tag, std::move(linkToUse), receiverToUse, valueToUse, rangeToUse, "value"),
          options(optionsToUse)
    {
    }

    // The options converter belongs to the operator, so a cut sink falls back to plain decimals.
    const LexicalConverter<double>* getConverter() const override
    {
        return live() ? &options : lexical::decimal();
    }

    // x is compared before it is truncated, so storing and signalling are decided apart: with a
    // valid index of 2 stored, an x of 2.7 truncates to 2 and stores nothing, yet the operator is
    // signalled.
    void setValue(double x, dataflow::CallState&) override
    {
        if (!live() || x == getValue())
            return;

        // A double outside the limits of int has no defined conversion, so it is limited first:
        // 3e9 becomes 2147483647. The option range plays no part here; getValue() clamps when
        // reading.
        const auto index = static_cast<int>(juce::jlimit(-2147483648.0, 2147483647.0, std::trunc(x)));
        if (index != value.getValue())
            value.setValue(index);
        receiver.receiveSignal();
    }

private:
    const LexicalConverter<double>& options;
};

using ComboSinkFactory =
    SinkFactoryOf<ComboSink, ProviderLink::ignored, std::shared_ptr<SinkLink>, signals::SignalReceiver&,
                  AttrInt&, const controller::Range&, const LexicalConverter<double>&>;

//==============================================================================
class ElementMatcher final : public SinkMatcher
{
public:
    // A blank Step is refused by its text, whatever number getInt would make of it. Refusing
    // negatives matters to ElementSink, which checks its index only against the array's size.
    bool matches(const controller::Tag& tag) const override
    {
        return tag.getString("Type") == "rowStep" && tag.getString("Row") == "element" &&
               tag.getString("Step").trim().isNotEmpty() && tag.getInt("Step") >= 0;
    }
};

// Implements both responses, but the numeric flag decides which one is supported; hasValue() and
// hasState() answer true either way.
class ElementSink final : public PanelSink,
                          public controller::NumericResponse,
                          public controller::BooleanResponse
{
public:
    ElementSink(const controller::Tag& tag, std::shared_ptr<SinkLink> linkToUse,
                signals::SignalReceiver& receiverToUse, attr::ArrayAttribute& arrayToUse,
                const controller::Range& rangeToUse, bool isNumeric)
        : PanelSink(tag, std::move(linkToUse), "element"), receiver(receiverToUse), array(arrayToUse),
          range(rangeToUse), numeric(isNumeric), index(tag.getInt("Step")), kept(copyOf(rangeToUse))
    {
    }

    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == (numeric ? controller::ResponseType::numeric : controller::ResponseType::boolean);
    }

    bool hasValue() const override { return true; }

    double getValue() const override
    {
        if (!live())
            return kept->getRange().minimum;

        const auto r = range.getRange();
        // Stays the answer when the index is past the end: with 8 elements, Step 8 gives the
        // minimum.
        double element = r.minimum;
        {
            attr::ArrayAttribute::ScopedWrite view(array);
            if (index < view.getSize())
                element = snapToInterval(view.get(index), r.minimum, r.maximum, r.interval);
        }
        return element;
    }

    const controller::Range& getRange() const override { return live() ? range : *kept; }
    const LexicalConverter<double>* getConverter() const override { return lexical::decimal(); }
    double fromNormalised(double proportion) const override { return fromProportion(getRange(), proportion); }

    void setValue(double x, dataflow::CallState&) override
    {
        if (!live() || x == getValue())
            return;

        const auto r = range.getRange();
        store(snapToInterval(x, r.minimum, r.maximum, r.interval));
    }

    bool hasState() const override { return true; }

    bool getState() const override
    {
        if (!live())
            return false;

        attr::ArrayAttribute::ScopedWrite view(array);
        return index < view.getSize() && view.get(index) != 0.0;
    }

    // Writes 1.0 or 0.0 without snapping. Any element other than zero already reads as on, so true
    // leaves a stored 0.5 as it is.
    void setState(bool state, dataflow::CallState&) override
    {
        if (!live() || state == getState())
            return;

        store(state ? 1.0 : 0.0);
    }

private:
    void store(double element)
    {
        {
            // The setters' own reads do not tell whether the index was inside the array, so it is
            // checked here. Outside, the return skips the notification and the signal too.
            attr::ArrayAttribute::ScopedWrite view(array);
            if (index >= view.getSize())
                return;
            view.set(index, element);
        }
        // The view has ended by now, so neither call runs while it is held, and the element is
        // stored before the operator is signalled.
        array.notifyChanged();
        receiver.receiveSignal();
    }

    signals::SignalReceiver& receiver;
    attr::ArrayAttribute& array;
    const controller::Range& range;
    const bool numeric;
    const int index;
    std::unique_ptr<controller::Range> kept;
};

using ElementSinkFactory =
    SinkFactoryOf<ElementSink, ProviderLink::ignored, std::shared_ptr<SinkLink>, signals::SignalReceiver&,
                  attr::ArrayAttribute&, const controller::Range&, bool>;

} // namespace

// The caller owns the new factory until ModuleSinkProvider::addSink takes it. Receiver, value and
// range are kept as references into the operator, while link and name are kept as copies.
SinkFactory* makeUiDoubleSinkFactory(std::shared_ptr<SinkLink> link, signals::SignalReceiver& receiver,
                                     AttrDouble& value, controller::Range& range, const juce::String& name)
{
    return new UiOperatorDoubleSinkFactory(std::move(link), receiver, value, range, name);
}

SinkFactory* makeUiBoolSinkFactory(std::shared_ptr<SinkLink> link, signals::SignalReceiver& receiver,
                                   AttrBool& value, const juce::String& name)
{
    return new UiOperatorBoolSinkFactory(std::move(link), receiver, value, name);
}

// The link has to come in as an argument, because these factories ignore the one a provider hands
// to adoptLink().
SinkFactory* makeSignalButtonSinkFactory(std::shared_ptr<SinkLink> link, PressTarget& button,
                                         const juce::String& name)
{
    return new SignalButtonSinkFactor(std::move(link), button, name);
}

SinkFactory* makeComboSinkFactory(std::shared_ptr<SinkLink> link, signals::SignalReceiver& receiver,
                                  AttrInt& value, const controller::Range& range,
                                  const LexicalConverter<double>& options)
{
    return new ComboSinkFactory(std::move(link), receiver, value, range, options);
}

// Add it together with makeElementSinkFactory(), whose sinks rely on an index of 0 or more.
SinkMatcher* makeElementMatcher()
{
    return new ElementMatcher();
}

// One factory serves every element, since each sink reads its Step from its own tag; numeric is
// the same for all of its sinks.
SinkFactory* makeElementSinkFactory(std::shared_ptr<SinkLink> link, signals::SignalReceiver& receiver,
                                    attr::ArrayAttribute& array, const controller::Range& range, bool numeric)
{
    return new ElementSinkFactory(std::move(link), receiver, array, range, numeric);
}

} // namespace module
