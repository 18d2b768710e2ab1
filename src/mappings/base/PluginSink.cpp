/*
 * Drives one processor parameter, found by index, as a mapping sink. Reads and writes go through
 * the shared slot and look the parameter up afresh, so an index outside the list reads as an empty
 * name or 0 and writes nothing. Whether the sink acts as a switch or a number is settled once, in
 * the constructor; both kinds of write end in write().
 */
#include "mappings/base/PluginSink.h"

#include "foundation/parameters/Vst2Effect.h"
#include "foundation/text/LexicalConverters.h"
#include "mappings/base/ParameterKinds.h"

#include <algorithm>
#include <cmath>

namespace controller
{

namespace
{

// The parameter objects rather than the index calls that JUCE 7 deprecates; null outside the list.
juce::AudioProcessorParameter* parameterOf(juce::AudioProcessor& processor, int index)
{
    const auto& parameters = processor.getParameters();
    return index >= 0 && index < parameters.size() ? parameters.getUnchecked(index) : nullptr;
}

} // namespace

PluginSink::PluginSink(std::shared_ptr<ProcessorSlot> s, int index, const Tag& tag)
    : Sink(tag), slot(std::move(s)), parameterIndex(index), converter(lexical::decimal())
{
    // A processor without ParameterKinds, or a null one, keeps the decimal converter; one that has
    // it may replace the converter with null.
    if (auto* kinds = dynamic_cast<const ParameterKinds*>(slot->get()))
    {
        toggle = kinds->isParameterToggle(parameterIndex);
        converter = kinds->getParameterConverter(parameterIndex);
    }
}

PluginSink::PluginSink(juce::AudioProcessor* processor, int index, const Tag& tag)
    : PluginSink(std::make_shared<ProcessorSlot>(processor), index, tag)
{
}

juce::String PluginSink::getName() const
{
    juce::String name;
    slot->use(
        [&](juce::AudioProcessor& p)
        {
            if (auto* parameter = parameterOf(p, parameterIndex))
                name = parameter->getName(1024);
        });
    return name;
}

bool PluginSink::supportsResponse(ResponseType type) const
{
    // Only one response type fits: a toggle refuses numeric, and any other parameter refuses
    // boolean.
    return type == (toggle ? ResponseType::boolean : ResponseType::numeric);
}

double PluginSink::getValue() const
{
    double value = 0.0;
    slot->use(
        [&](juce::AudioProcessor& p)
        {
            if (auto* parameter = parameterOf(p, parameterIndex))
                value = Vst2Effect::getValue(p, *parameter, parameterIndex);
        });
    return value;
}

void PluginSink::setValue(double value, dataflow::CallState&)
{
    // std::clamp would let NaN through, because both of its comparisons with NaN are false.
    if (std::isnan(value))
        return;
    write(static_cast<float>(std::clamp(value, 0.0, 1.0)));
}

bool PluginSink::getState() const
{
    // Exactly 0.5 counts as on; a missing parameter reads 0 and so counts as off.
    return getValue() >= 0.5;
}

void PluginSink::setState(bool on, dataflow::CallState&)
{
    write(on ? 1.0f : 0.0f);
}

void PluginSink::write(float value) const
{
    slot->use(
        [&](juce::AudioProcessor& p)
        {
            if (auto* parameter = parameterOf(p, parameterIndex))
                Vst2Effect::setValue(p, *parameter, parameterIndex, value);
        });
}

} // namespace controller
