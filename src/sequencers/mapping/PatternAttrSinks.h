#pragma once

#include "foundation/text/LexicalConverter.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/base/Sink.h"
#include "mappings/modules/SinkFactoryOf.h"

#include <memory>

class AttrBool;
class AttrEnum;
class CnAttrDouble;
class CnAttrInt;
class Pattern;
class PatternResolver;

/**
    Mapping targets of whole settings of a sequencer's pattern, and of the loop
    points of the sequencers and the arpeggiator.

    The pattern targets hold the operator's resolver and a member of the
    pattern class, and look the attribute up again at every use, so they act on
    whichever pattern resolves (the one chosen by "write pattern index", else
    the one playing). A numeric target scales a controller into its own range,
    given at registration, and clamps what it writes into the attribute's
    limits: integers truncated toward zero, choices by their own setter. A loop
    target scales a controller over the steps the pattern (or the arpeggiator)
    has now, while reporting 0 to 1023.

    With no pattern resolved, values read 0 and off and writes change nothing;
    once the operator's provider cuts its link the targets leave it alone.
    Made and named on the message thread; values on the audio thread, with no
    allocation or lock.
*/
namespace module
{

namespace detail
{
Pattern* resolve(const PatternResolver& resolver) noexcept;
double readAttribute(const CnAttrInt& attribute) noexcept;
double readAttribute(const CnAttrDouble& attribute) noexcept;
double readAttribute(const AttrEnum& attribute) noexcept;
void writeAttribute(CnAttrInt& attribute, double value);
void writeAttribute(CnAttrDouble& attribute, double value);
void writeAttribute(AttrEnum& attribute, double value);
double snapProportion(double proportion, double minimum, double maximum, double interval);
const LexicalConverter<double>* integerConverter();
} // namespace detail

/** A numeric setting of the resolved pattern: T is CnAttrInt, CnAttrDouble or AttrEnum; P the pattern class.
 */
template <class T, class P>
class PatternAttrTypeSink final : public controller::Sink, public controller::NumericResponse
{
public:
    using Getter = T* (P::*)() noexcept;

    PatternAttrTypeSink(const controller::Tag& tag, const juce::String& label,
                        const PatternResolver& resolver, Getter getter, double minimum, double maximum,
                        double interval, const LexicalConverter<double>* converter,
                        std::shared_ptr<SinkLink> link)
        : controller::Sink(tag), name(label), resolver(resolver), getter(getter),
          range(minimum, maximum, interval), converter(converter), link(std::move(link))
    {
    }

    juce::String getName() const override { return name; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::numeric;
    }
    bool hasValue() const override { return true; }
    double getValue() const override
    {
        auto* attribute = target();
        return attribute != nullptr ? detail::readAttribute(*attribute) : 0.0;
    }
    double fromNormalised(double proportion) const override
    {
        const auto r = range.getRange();
        return detail::snapProportion(proportion, r.minimum, r.maximum, r.interval);
    }
    void setValue(double value, dataflow::CallState&) override
    {
        if (auto* attribute = target())
            detail::writeAttribute(*attribute, value);
    }
    const LexicalConverter<double>* getConverter() const override { return converter; }
    const controller::Range& getRange() const override { return range; }

private:
    T* target() const noexcept
    {
        if (link != nullptr && !link->isLive())
            return nullptr;
        auto* pattern = static_cast<P*>(detail::resolve(resolver));
        return pattern != nullptr ? (pattern->*getter)() : nullptr;
    }

    const juce::String name;
    const PatternResolver& resolver;
    Getter getter;
    controller::Range range;
    const LexicalConverter<double>* converter;
    std::shared_ptr<SinkLink> link;
};

/** Made of the label, the resolver, the getter, the range's minimum, maximum and interval, and the converter.
 */
template <class T, class P>
using PatternAttrTypeSinkFactory =
    SinkFactoryOf<PatternAttrTypeSink<T, P>, ProviderLink::appended, juce::String, const PatternResolver&,
                  typename PatternAttrTypeSink<T, P>::Getter, double, double, double,
                  const LexicalConverter<double>*>;

/** An on/off setting of the resolved pattern ("resume"); an unchanged state notifies nobody. */
template <class P>
class PatternBoolAttrTypeSink final : public controller::Sink, public controller::BooleanResponse
{
public:
    using Getter = AttrBool* (P::*)() noexcept;

    PatternBoolAttrTypeSink(const controller::Tag& tag, const juce::String& label,
                            const PatternResolver& resolver, Getter getter, std::shared_ptr<SinkLink> link)
        : controller::Sink(tag), name(label), resolver(resolver), getter(getter), link(std::move(link))
    {
    }

    juce::String getName() const override { return name; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::boolean;
    }
    void setState(bool on, dataflow::CallState&) override;
    bool hasState() const override { return true; }
    bool getState() const override;

private:
    AttrBool* target() const noexcept
    {
        if (link != nullptr && !link->isLive())
            return nullptr;
        auto* pattern = static_cast<P*>(detail::resolve(resolver));
        return pattern != nullptr ? (pattern->*getter)() : nullptr;
    }

    const juce::String name;
    const PatternResolver& resolver;
    Getter getter;
    std::shared_ptr<SinkLink> link;
};

/** Made of the label, the resolver and the getter. */
template <class P>
using PatternBoolAttrTypeSinkFactory =
    SinkFactoryOf<PatternBoolAttrTypeSink<P>, ProviderLink::appended, juce::String, const PatternResolver&,
                  typename PatternBoolAttrTypeSink<P>::Getter>;

//==============================================================================
/**
    The loop begin or end of a loop whose length can change: named "begin" or
    "end", reported as 0 to 1023, but a controller's proportion is spread over
    the steps there are now. Writes clamp into the point's own limits.
*/
class LoopPointSink : public controller::Sink, public controller::NumericResponse
{
public:
    LoopPointSink(const controller::Tag& tag, std::shared_ptr<SinkLink> link);

    juce::String getName() const override { return isEnd ? "end" : "begin"; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::numeric;
    }
    bool hasValue() const override { return true; }
    double getValue() const override;
    double fromNormalised(double proportion) const override;
    void setValue(double value, dataflow::CallState& state) override;
    const LexicalConverter<double>* getConverter() const override { return detail::integerConverter(); }
    const controller::Range& getRange() const override { return range; }

protected:
    /** The point and the step count acted on now, or nulls. */
    virtual CnAttrInt* point() const noexcept = 0;
    virtual const CnAttrInt* steps() const noexcept = 0;
    bool isLive() const noexcept { return link == nullptr || link->isLive(); }

    const bool isEnd;

private:
    controller::Range range{0, 1023, 1};
    std::shared_ptr<SinkLink> link;
};

/** A sequencer pattern's loop point, on the resolved pattern. */
class SeqLoopHandler final : public LoopPointSink
{
public:
    using Factory = SinkFactoryOf<SeqLoopHandler, ProviderLink::appended, const PatternResolver&>;

    SeqLoopHandler(const controller::Tag& tag, const PatternResolver& resolver,
                   std::shared_ptr<SinkLink> link)
        : LoopPointSink(tag, std::move(link)), resolver(resolver)
    {
    }

private:
    CnAttrInt* point() const noexcept override;
    const CnAttrInt* steps() const noexcept override;

    const PatternResolver& resolver;
};

/** The arpeggiator's own "begin" or "end", scaled by its "numSteps". */
class ArpLoopHandler final : public LoopPointSink
{
public:
    /** Made of the point and the step count, in that order. */
    using Factory = SinkFactoryOf<ArpLoopHandler, ProviderLink::appended, CnAttrInt&, CnAttrInt&>;

    ArpLoopHandler(const controller::Tag& tag, CnAttrInt& point, CnAttrInt& steps,
                   std::shared_ptr<SinkLink> link)
        : LoopPointSink(tag, std::move(link)), pointAttr(point), stepsAttr(steps)
    {
    }

private:
    CnAttrInt* point() const noexcept override { return isLive() ? &pointAttr : nullptr; }
    const CnAttrInt* steps() const noexcept override { return isLive() ? &stepsAttr : nullptr; }

    CnAttrInt& pointAttr;
    CnAttrInt& stepsAttr;
};

} // namespace module
