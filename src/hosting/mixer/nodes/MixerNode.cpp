/*
 * Gives the mixer nodes their common base: parameters held in 0..1, their saving and loading, and
 * the plug-in description. A derived constructor adds its parameters, and the order of those calls
 * fixes the index by which they are read and set later. Values are atomics, so one thread can set
 * them while another processes. State travels as JSON text with one property per parameter, and
 * loading passes through the same clamping store as setting.
 */
#include "hosting/mixer/nodes/MixerNode.h"

#include <cmath>

namespace mixer::nodes
{

namespace
{

float clampUnit(float value, float fallback) noexcept
{
    // NaN is caught first because jlimit would let it through, and it would then spread into each
    // sample it scales.
    return std::isnan(value) ? fallback : juce::jlimit(0.0f, 1.0f, value);
}

} // namespace

MixerNode::Parameter::Parameter(const juce::String& name, float defaultValue,
                                const LexicalConverter<double>* converter)
    : name(name), defaultValue(defaultValue), converter(converter), value(defaultValue)
{
}

void MixerNode::Parameter::store(float newValue) noexcept
{
    value.store(clampUnit(newValue, defaultValue), std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

juce::String MixerNode::Parameter::getName(int maximumStringLength) const
{
    return name.substring(0, maximumStringLength);
}

float MixerNode::Parameter::getValueForText(const juce::String& text) const
{
    // Text the converter rejects is read as a plain number, which gives 0 when it holds none. The
    // result is not clamped here; store does that.
    if (converter != nullptr)
        if (auto parsed = converter->fromText(text))
            return static_cast<float>(*parsed);
    return text.getFloatValue();
}

MixerNode::MixerNode(const BusesProperties& buses) : BuiltInProcessor(buses) {}

MixerNode::~MixerNode() = default;

void MixerNode::prepareToPlay(double sampleRate, int)
{
    nodeSampleRate.store(sampleRate, std::memory_order_relaxed);
}

void MixerNode::getStateInformation(juce::MemoryBlock& destData)
{
    auto* object = new juce::DynamicObject();
    // The var takes shared ownership of the object, which is freed when the last reference goes.
    const juce::var state(object);
    for (auto* parameter : params)
        object->setProperty(parameter->getKey(), parameter->load());

    const auto text = juce::JSON::toString(state, false, 15);
    // The byte count leaves out the terminating zero, so a reader must use the block's size.
    destData.replaceAll(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void MixerNode::setStateInformation(const void* data, int sizeInBytes)
{
    // A negative size would tell fromUTF8 to read up to a terminating zero; as 0 it yields empty
    // text and thus the defaults.
    const auto text = juce::String::fromUTF8(static_cast<const char*>(data), juce::jmax(0, sizeInBytes));
    const auto state = juce::JSON::parse(text);

    // Text that does not parse restores the defaults, whereas a parsed state that lacks a
    // parameter's key sets that parameter to 0.
    if (state.isVoid())
    {
        resetParameters();
        return;
    }

    // A stored value outside 0..1 would be an extreme gain: loading clamps as every setter does.
    for (auto* parameter : params)
        parameter->store(
            static_cast<float>(static_cast<double>(state.getProperty(parameter->getKey(), 0.0))));
}

void MixerNode::fillInPluginDescription(juce::PluginDescription& description) const
{
    description.name = getName();
    // The uid follows from the name, so renaming a node changes it and MixerFormats no longer
    // matches descriptions saved under the old name.
    description.uniqueId = uidOf(description.name);
    description.deprecatedUid = description.uniqueId;
    description.category = "internal";
    description.pluginFormatName = formatName;
    description.manufacturerName = manufacturer;
    description.version = nodeVersion;
    description.isInstrument = false;
    // Counts the enabled buses of this instance: a newly made MasterVolumeNode reports 32 inputs
    // and 0 outputs.
    description.numInputChannels = getTotalNumInputChannels();
    description.numOutputChannels = getTotalNumOutputChannels();
}

MixerNode::Parameter* MixerNode::getNodeParameter(int index) const noexcept
{
    // An index out of range gives null, which the accessors below turn into a value of 0, an
    // ignored write or no converter.
    return index >= 0 && index < getNumNodeParameters() ? params[static_cast<size_t>(index)] : nullptr;
}

float MixerNode::getParameterValue(int index) const noexcept
{
    auto* parameter = getNodeParameter(index);
    return parameter != nullptr ? parameter->load() : 0.0f;
}

void MixerNode::setParameterValue(int index, float value) noexcept
{
    if (auto* parameter = getNodeParameter(index))
        parameter->store(value);
}

const LexicalConverter<double>* MixerNode::getParameterConverter(int index) const
{
    auto* parameter = getNodeParameter(index);
    return parameter != nullptr ? parameter->getConverter() : nullptr;
}

bool MixerNode::isParameterToggle(int) const
{
    return false;
}

void MixerNode::resetParameters() noexcept
{
    for (auto* parameter : params)
        parameter->store(parameter->getDefaultValue());
}

void MixerNode::addNodeParameter(const juce::String& name, float defaultValue,
                                 const LexicalConverter<double>* converter)
{
    auto parameter = std::make_unique<Parameter>(name, defaultValue, converter);
    // The raw pointer must be taken before the move empties parameter. Ownership goes to
    // addHostedParameter, and params only refers to the object.
    params.push_back(parameter.get());
    addHostedParameter(std::move(parameter));
}

} // namespace mixer::nodes
