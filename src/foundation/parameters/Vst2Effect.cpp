/*
 * Finds the effect record of a hosted VST 2 plug-in and reads or sets parameters through its
 * function pointers. getValue and setValue both ask effectFor first, and use the JUCE parameter
 * object when it yields null.
 */
#include "foundation/parameters/Vst2Effect.h"

namespace
{

/** The effect of an index the plug-in itself counts; null for anything else. */
Vst2Effect* effectFor(const juce::AudioProcessor& processor, int index) noexcept
{
    auto* effect = Vst2Effect::of(processor);
    return effect != nullptr && index >= 0 && index < effect->numParams ? effect : nullptr;
}

} // namespace

Vst2Effect* Vst2Effect::of(const juce::AudioProcessor& processor) noexcept
{
    auto* instance = dynamic_cast<const juce::AudioPluginInstance*>(&processor);
    if (instance == nullptr)
        return nullptr;

    // JUCE calls the visitor method that matches the plug-in's format, so found stays null for
    // formats other than VST.
    struct Finder final : juce::ExtensionsVisitor
    {
        void visitVSTClient(const VSTClient& client) override
        {
            found = reinterpret_cast<Vst2Effect*>(client.getAEffectPtr());
        }
        Vst2Effect* found = nullptr;
    } finder;

    instance->getExtensions(finder);
    // The magic number is checked before the record is handed out, as callers go on to use its
    // counts and function pointers.
    return finder.found != nullptr && finder.found->magic == magicNumber ? finder.found : nullptr;
}

float Vst2Effect::getValue(const juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter,
                           int index)
{
    if (auto* effect = effectFor(processor, index))
        return effect->getParameter(effect, index);
    return parameter.getValue();
}

void Vst2Effect::setValue(const juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter,
                          int index, float value)
{
    if (auto* effect = effectFor(processor, index))
    {
        if (effect->getParameter(effect, index) != value)
            effect->setParameter(effect, index, value);
        // Returns even when the value was equal, so a plug-in reached directly is not also set
        // through its parameter object.
        return;
    }
    parameter.setValue(value);
}
