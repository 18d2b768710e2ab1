#include "mappings/modules/AttributeSinks.h"

#include "foundation/text/NumericHelpers.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"

#include <atomic>
#include <cmath>

namespace module
{

namespace
{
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

// What each attribute kind means as a number: its limits, its step and its store.
struct IntTraits
{
    static double minimum(const CnAttrInt& a) { return a.getMinimum(); }
    static double maximum(const CnAttrInt& a) { return a.getMaximum(); }
    static constexpr double interval = 1.0;
    static double value(const CnAttrInt& a) { return a.getValue(); }
    static void set(CnAttrInt& a, double x)
    {
        if (std::isnan(x))
            return;
        const double truncated = std::trunc(x);
        const int n = truncated < a.getMinimum()   ? a.getMinimum()
                      : truncated > a.getMaximum() ? a.getMaximum()
                                                   : static_cast<int>(truncated);
        if (n != a.getValue())
            a.setValue(n);
    }
};

struct DoubleTraits
{
    static double minimum(const CnAttrDouble& a) { return a.getMinimum(); }
    static double maximum(const CnAttrDouble& a) { return a.getMaximum(); }
    static constexpr double interval = 0.0;
    static double value(const CnAttrDouble& a) { return a.getValue(); }
    static void set(CnAttrDouble& a, double x)
    {
        if (std::isnan(x))
            return;
        const double v = x < a.getMinimum() ? a.getMinimum() : std::min(x, a.getMaximum());
        if (v != a.getValue())
            a.setValue(v);
    }
};

struct EnumTraits
{
    static double minimum(const AttrEnum&) { return 0.0; }
    static double maximum(const AttrEnum& a) { return a.getNumChoices() - 1; }
    static constexpr double interval = 1.0;
    static double value(const AttrEnum& a) { return a.getValue(); }
    static void set(AttrEnum& a, double x)
    {
        if (std::isnan(x))
            return;
        const double truncated = std::trunc(x);
        const int index = truncated < 0.0          ? 0
                          : truncated > maximum(a) ? a.getNumChoices() - 1
                                                   : int(truncated);
        a.setValue(index);
    }
};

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

template <class AttributeType>
class BasicTypeSink final : public controller::Sink, public controller::NumericResponse
{
public:
    using Traits = typename TraitsOf<AttributeType>::Type;

    BasicTypeSink(const controller::Tag& tag, const juce::String& label, AttributeType& attribute,
                  const LexicalConverter<double>* converter)
        : Sink(tag), label(label), attribute(attribute),
          range(Traits::minimum(attribute), Traits::maximum(attribute), Traits::interval),
          converter(converter)
    {
    }

    juce::String getName() const override { return label; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::numeric;
    }

    double fromNormalised(double proportion) const override
    {
        return proportionToSnappedValue(proportion, Traits::minimum(attribute), Traits::maximum(attribute),
                                        Traits::interval);
    }

    bool hasValue() const override { return true; }
    double getValue() const override { return Traits::value(attribute); }
    void setValue(double value, dataflow::CallState&) override { Traits::set(attribute, value); }
    const controller::Range& getRange() const override { return range; }
    const LexicalConverter<double>* getConverter() const override { return converter; }

private:
    juce::String label;
    AttributeType& attribute;
    controller::Range range;
    const LexicalConverter<double>* converter;
};

template <class AttributeType>
class BasicTypeSinkFactory final : public SinkFactory
{
public:
    BasicTypeSinkFactory(const juce::String& label, AttributeType& attribute,
                         const LexicalConverter<double>* converter)
        : label(label), attribute(attribute), converter(converter)
    {
    }

    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override
    {
        return std::make_unique<BasicTypeSink<AttributeType>>(tag, label, attribute, converter);
    }

private:
    juce::String label;
    AttributeType& attribute;
    const LexicalConverter<double>* converter;
};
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

template SinkFactory* makeBasicTypeSinkFactory<CnAttrInt>(const juce::String&, CnAttrInt&,
                                                          const LexicalConverter<double>*);
template SinkFactory* makeBasicTypeSinkFactory<CnAttrDouble>(const juce::String&, CnAttrDouble&,
                                                             const LexicalConverter<double>*);
template SinkFactory* makeBasicTypeSinkFactory<AttrEnum>(const juce::String&, AttrEnum&,
                                                         const LexicalConverter<double>*);

} // namespace module
