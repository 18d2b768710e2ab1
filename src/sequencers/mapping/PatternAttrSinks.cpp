/*
 * Carries values between controllers and the attributes of patterns and loops. A sink first finds
 * its attribute, which is null when its link is cut or no pattern resolves, then reads or writes
 * through the detail overloads chosen by attribute type. Numeric writes drop NaN and clamp before
 * storing. Loop points work out their scale from the current step count at each call.
 */
#include "sequencers/mapping/PatternAttrSinks.h"

#include "foundation/text/LexicalConverters.h"
#include "foundation/text/NumericHelpers.h"
#include "patterns/Pattern.h"
#include "patterns/PatternKinds.h"
#include "sequencers/PatternResolver.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"

#include <cmath>

namespace module
{

namespace detail
{
double readAttribute(const CnAttrInt& attribute) noexcept
{
    return attribute.getValue();
}

double readAttribute(const CnAttrDouble& attribute) noexcept
{
    return attribute.getValue();
}

double readAttribute(const AttrEnum& attribute) noexcept
{
    return attribute.getValue();
}

// Clamped as doubles first, so that huge values and infinities land on a limit before truncation.
void writeAttribute(CnAttrInt& attribute, double value)
{
    // NaN passes through std::clamp unchanged, and converting it to int would be undefined.
    if (std::isnan(value))
        return;
    const double clamped =
        std::clamp(std::trunc(value), (double)attribute.getMinimum(), (double)attribute.getMaximum());
    const int n = (int)clamped;
    // An equal value is not stored again, so with 7 in place, 7.9 truncates to 7 and setValue is
    // not called.
    if (n != attribute.getValue())
        attribute.setValue(n);
}

void writeAttribute(CnAttrDouble& attribute, double value)
{
    if (std::isnan(value))
        return;
    const double v = std::clamp(value, attribute.getMinimum(), attribute.getMaximum());
    if (v != attribute.getValue())
        attribute.setValue(v);
}

void writeAttribute(AttrEnum& attribute, double value)
{
    if (std::isnan(value))
        return;
    // The clamp only keeps the int conversion in range; -1 and the choice count still reach the
    // setter, which deals with them. With 4 choices, 9.0 is passed on as 4.
    attribute.setValue((int)std::clamp(std::trunc(value), -1.0, (double)attribute.getNumChoices()));
}

// Keeps the numeric helpers out of the header, whose sink template calls this instead.
double snapProportion(double proportion, double minimum, double maximum, double interval)
{
    return proportionToSnappedValue(proportion, minimum, maximum, interval);
}

const LexicalConverter<double>* integerConverter()
{
    return lexical::integer();
}
} // namespace detail

//==============================================================================
template <class P>
void PatternBoolAttrTypeSink<P>::setState(bool on, dataflow::CallState&)
{
    auto* attribute = target();
    if (attribute != nullptr && attribute->getValue() != on)
        attribute->setValue(on);
}

template <class P>
bool PatternBoolAttrTypeSink<P>::getState() const
{
    auto* attribute = target();
    return attribute != nullptr && attribute->getValue();
}

// The member bodies above are visible only here, so another pattern class needs its own
// instantiation line or it will not link.
template class PatternBoolAttrTypeSink<Pattern>;

//==============================================================================
LoopPointSink::LoopPointSink(const controller::Tag& tag, std::shared_ptr<SinkLink> l)
    : controller::Sink(tag), isEnd(tag.getString("Attribute") != "begin"), link(std::move(l))
{
}

double LoopPointSink::getValue() const
{
    const auto* p = point();
    return p != nullptr ? p->getValue() : 0.0;
}

double LoopPointSink::fromNormalised(double proportion) const
{
    const auto* s = steps();
    if (s == nullptr)
        return 0.0;
    // Steps count from 0, so 16 steps give 0 to 15. The max keeps the upper end at 0 when there
    // are no steps.
    return proportionToSnappedValue(proportion, 0.0, std::max(0, s->getValue() - 1), 1.0);
}

void LoopPointSink::setValue(double value, dataflow::CallState&)
{
    // Clamps to the point's own limits, not to the current step count.
    if (auto* p = point())
        detail::writeAttribute(*p, value);
}

CnAttrInt* SeqLoopHandler::point() const noexcept
{
    // The link is checked before the resolver is touched, because the resolver is only held by
    // reference.
    if (!isLive())
        return nullptr;
    auto* pattern = resolver.resolve();
    return pattern == nullptr ? nullptr : isEnd ? pattern->end() : pattern->begin();
}

const CnAttrInt* SeqLoopHandler::steps() const noexcept
{
    if (!isLive())
        return nullptr;
    auto* pattern = resolver.resolve();
    return pattern != nullptr ? pattern->steps() : nullptr;
}

} // namespace module
