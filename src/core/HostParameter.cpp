/*
 * Presents parameters to the host in two forms: as a view of one index in a ParameterManager, or
 * as a self-contained value shown in percent. The accessors choose the form by whether manager is
 * null. The managed form keeps no copy of the value, so host and manager cannot disagree, but the
 * manager must outlive these objects.
 */
#include "core/HostParameter.h"

#include "core/ParameterManager.h"

#include <cmath>

namespace
{
constexpr int continuous = 0x7FFFFFFF;

/** Hosts show at most 16 characters of a parameter text. */
juce::String cutForHost(const juce::String& text)
{
    return text.length() > 15 ? text.substring(0, 16) : text;
}
} // namespace

HostParameter::HostParameter(ParameterManager& managerToUse, int indexToUse)
    : manager(&managerToUse), index(indexToUse)
{
}

HostParameter::HostParameter(int indexToUse)
    : index(indexToUse), ownName("Param" + juce::String(indexToUse).paddedLeft('0', 3))
{
}

void HostParameter::addAll(juce::AudioProcessor& processor, ParameterManager& manager)
{
    // addParameter takes ownership. Adding in index order keeps list positions equal to manager
    // indices, provided the processor had no parameters before.
    for (int i = 0; i < manager.getCount(); ++i)
        processor.addParameter(new HostParameter(manager, i));
}

float HostParameter::getValue() const
{
    return manager != nullptr ? manager->getValue(index) : ownValue.load();
}

void HostParameter::setValue(float newValue)
{
    if (manager != nullptr)
        manager->setValue(0, index, newValue);
    else if (!std::isnan(newValue))
        ownValue.store(juce::jlimit(0.0f, 1.0f, newValue));
}

float HostParameter::getDefaultValue() const
{
    return manager != nullptr ? manager->getDefaultValue(index) : 0.0f;
}

juce::String HostParameter::getName(int maximumLength) const
{
    return (manager != nullptr ? manager->getName(index) : ownName).substring(0, maximumLength);
}

juce::String HostParameter::getLabel() const
{
    return manager != nullptr ? manager->getUnits(index) : juce::String("%");
}

juce::String HostParameter::getText(float normalised, int maximumLength) const
{
    const auto text = manager != nullptr ? manager->getTextForValue(index, normalised)
                                         : juce::String(normalised * 100.0f, 2);
    return cutForHost(text).substring(0, maximumLength);
}

float HostParameter::getValueForText(const juce::String& text) const
{
    if (manager != nullptr)
        return manager->textToValue(index, text);

    // Reverses getText: "25.60 %" is reduced to "25.60" and gives 0.256. "-5" is clamped to 0, and
    // text without digits also reads as 0.
    return juce::jlimit(0.0f, 1.0f, text.retainCharacters("0123456789.-").getFloatValue() / 100.0f);
}

int HostParameter::getNumSteps() const
{
    if (manager == nullptr)
        return continuous;

    const auto steps = manager->getNumSteps(index);
    // A count of 0 or 1 leaves nothing to step between, so it is reported as continuous.
    return steps < 2 ? continuous : steps;
}

bool HostParameter::isMetaParameter() const
{
    return manager != nullptr && manager->getRestorePass(index) == 1;
}
