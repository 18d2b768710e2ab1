/*
 * Makes attributes drivable by mappings: a matcher recognises the tag of a named attribute, and
 * factories build sinks that read and write that attribute directly. Integer, double and choice
 * attributes share one sink template, which takes limits, step and store from a traits struct;
 * booleans have a sink of their own. A sink refers to its attribute without owning it, so after
 * construction it asks the link before touching it. Once the link is dead, reads give a resting
 * value and writes are ignored. Matchers and factories are returned as raw pointers to new
 * objects.
 */
#include "mappings/modules/AttributeSinks.h"

#include "foundation/text/NumericHelpers.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/modules/SinkFactoryOf.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"

#include <cmath>
#include <utility>

namespace module
{

namespace
{
// Compares type and attribute name but not "OwnerId", so a tag of another owner with the same
// attribute name matches too; the caller must already have settled the owner.
class AttrMatcher final : public SinkMatcher
{
public:
    explicit AttrMatcher(const juce::String& name) : name(name) {}

    bool matches(const controller::Tag& tag) const override
    {
        return tag.getString("Type") == "attribute" && tag.getString("Attribute") == name;
    }

private:
    juce::String name;
};

/** A value clamped into [minimum, maximum] in the double domain, so that no conversion to int overflows. */
double clampedInto(double x, double minimum, double maximum) noexcept
{
    // A NaN fails both comparisons and would come out unchanged, which is why setValue() turns it
    // away first.
    return x < minimum ? minimum : (x > maximum ? maximum : x);
}

// What each attribute kind means as a number: its limits, its step and its store. Callers have refused NaN.
struct IntTraits
{
    static double minimum(const CnAttrInt& a) { return a.getMinimum(); }
    static double maximum(const CnAttrInt& a) { return a.getMaximum(); }
    static constexpr double interval = 1.0;
    static double value(const CnAttrInt& a) { return a.getValue(); }
    static void set(CnAttrInt& a, double x)
    {
        // Clamping comes before the cast so that the result fits an int: with limits 0 and 127,
        // 1e12 stores 127. Fractions are dropped towards zero, not rounded, so 2.9 stores 2.
        a.setValue(static_cast<int>(std::trunc(clampedInto(x, minimum(a), maximum(a)))));
    }
};

struct DoubleTraits
{
    static double minimum(const CnAttrDouble& a) { return a.getMinimum(); }
    static double maximum(const CnAttrDouble& a) { return a.getMaximum(); }
    static constexpr double interval = 0.0;
    static double value(const CnAttrDouble& a) { return a.getValue(); }
    static void set(CnAttrDouble& a, double x) { a.setValue(clampedInto(x, minimum(a), maximum(a))); }
};

struct EnumTraits
{
    static double minimum(const AttrEnum&) { return 0.0; }
    // Values are choice indices, so the last one is one below the count: four choices accept 0 to
    // 3, and 3.7 is clamped to 3.
    static double maximum(const AttrEnum& a) { return a.getNumChoices() - 1; }
    static constexpr double interval = 1.0;
    static double value(const AttrEnum& a) { return a.getValue(); }
    static void set(AttrEnum& a, double x)
    {
        a.setValue(static_cast<int>(std::trunc(clampedInto(x, minimum(a), maximum(a)))));
    }
};

// Left without a body, so that using an attribute type without a specialisation fails to compile.
template <class AttributeType>
struct TraitsOf;
template <>
struct TraitsOf<CnAttrInt>
{
    using Type = IntTraits;
};
template <>
struct TraitsOf<CnAttrDouble>
{
    using Type = DoubleTraits;
};
template <>
struct TraitsOf<AttrEnum>
{
    using Type = EnumTraits;
};

/** A null link (a factory used outside a provider) counts as live. */
bool isLive(const std::shared_ptr<SinkLink>& link) noexcept
{
    return link == nullptr || link->isLive();
}

// The stored range is a copy of the attribute's limits taken at construction. It is what
// getRange() reports, and it stands in for the attribute once the link is dead.
template <class AttributeType>
class BasicTypeSink final : public controller::Sink, public controller::NumericResponse
{
public:
    using Traits = typename TraitsOf<AttributeType>::Type;

    // Reads the limits without asking the link, so the attribute must be alive when the sink is
    // made.
    BasicTypeSink(const controller::Tag& tag, const juce::String& label, AttributeType& attribute,
                  const LexicalConverter<double>* converter, std::shared_ptr<SinkLink> link)
        : Sink(tag), label(label), attribute(attribute),
          range(Traits::minimum(attribute), Traits::maximum(attribute), Traits::interval),
          converter(converter), link(std::move(link))
    {
    }

    juce::String getName() const override { return label; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::numeric;
    }

    double fromNormalised(double proportion) const override
    {
        if (!isLive(link))
        {
            const auto kept = range.getRange();
            return proportionToSnappedValue(proportion, kept.minimum, kept.maximum, kept.interval);
        }

        // While the link is live the limits are asked for afresh, so an enum's proportion spreads
        // over the choices it has at this moment.
        return proportionToSnappedValue(proportion, Traits::minimum(attribute), Traits::maximum(attribute),
                                        Traits::interval);
    }

    bool hasValue() const override { return true; }
    double getValue() const override
    {
        // A dead sink rests at the kept minimum, a value that agrees with the range it still
        // reports.
        return isLive(link) ? Traits::value(attribute) : range.getRange().minimum;
    }

    void setValue(double value, dataflow::CallState&) override
    {
        // Converting a NaN to int is undefined behaviour, so it is dropped before the traits see
        // it. The link is asked before the attribute is touched.
        if (!std::isnan(value) && isLive(link))
            Traits::set(attribute, value);
    }

    const controller::Range& getRange() const override { return range; }
    const LexicalConverter<double>* getConverter() const override { return converter; }

private:
    juce::String label;
    // Not owned, and possibly dangling once the link is dead: new code here must check isLive()
    // before using it.
    AttributeType& attribute;
    controller::Range range;
    const LexicalConverter<double>* converter;
    std::shared_ptr<SinkLink> link;
};

class BoolSink final : public controller::Sink, public controller::BooleanResponse
{
public:
    BoolSink(const controller::Tag& tag, const juce::String& label, AttrBool& attribute,
             std::shared_ptr<SinkLink> link)
        : Sink(tag), label(label), attribute(attribute), link(std::move(link))
    {
    }

    juce::String getName() const override { return label; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::boolean;
    }

    void setState(bool state, dataflow::CallState&) override
    {
        if (isLive(link))
            attribute.setValue(state);
    }

    bool hasState() const override { return true; }
    // The short circuit matters: with a dead link the attribute is not read at all and the state
    // is off.
    bool getState() const override { return isLive(link) && attribute.getValue(); }

private:
    juce::String label;
    AttrBool& attribute;
    std::shared_ptr<SinkLink> link;
};

// The types listed after the link policy repeat the sink constructor's parameters between the tag
// and the link, in the same order, so a change to that constructor has to be made here as well.
template <class AttributeType>
using BasicTypeSinkFactory = SinkFactoryOf<BasicTypeSink<AttributeType>, ProviderLink::appended, juce::String,
                                           AttributeType&, const LexicalConverter<double>*>;

using BoolSinkFactory = SinkFactoryOf<BoolSink, ProviderLink::appended, juce::String, AttrBool&>;
} // namespace

SinkMatcher* makeAttrMatcher(const juce::String& attributeName)
{
    return new AttrMatcher(attributeName);
}

template <class AttributeType>
SinkFactory* makeBasicTypeSinkFactory(const juce::String& label, AttributeType& attribute,
                                      const LexicalConverter<double>* converter)
{
    return new BasicTypeSinkFactory<AttributeType>(label, attribute, converter);
}

// The template's body is visible only in this file, so callers elsewhere can link against just
// these instantiations. Supporting another attribute type takes a traits struct, a TraitsOf
// specialisation and a further line here.
template SinkFactory* makeBasicTypeSinkFactory<CnAttrInt>(const juce::String&, CnAttrInt&,
                                                          const LexicalConverter<double>*);
template SinkFactory* makeBasicTypeSinkFactory<CnAttrDouble>(const juce::String&, CnAttrDouble&,
                                                             const LexicalConverter<double>*);
template SinkFactory* makeBasicTypeSinkFactory<AttrEnum>(const juce::String&, AttrEnum&,
                                                         const LexicalConverter<double>*);

SinkFactory* makeBoolSinkFactory(const juce::String& label, AttrBool& attribute)
{
    return new BoolSinkFactory(label, attribute);
}

} // namespace module
