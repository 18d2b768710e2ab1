/*
 * Presents the slots of a ParameterManager to the host as JUCE parameters. Each object keeps just
 * a manager reference and a slot index, so values, names and texts are fetched anew on every call.
 * What is added here is the shaping of texts and step counts for the host.
 */
#include "core/parameters/HostParameter.h"

#include "core/parameters/ParameterManager.h"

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
    : manager(managerToUse), index(indexToUse)
{
}

void HostParameter::addAll(juce::AudioProcessor& processor, ParameterManager& manager)
{
    // JUCE numbers parameters in the order they are added, so ascending slots keep the host's
    // order the same as the manager's.
    for (int i = 0; i < manager.getCount(); ++i)
        processor.addParameter(new HostParameter(manager, i));
}

float HostParameter::getValue() const
{
    return manager.getValue(index);
}

void HostParameter::setValue(float newValue)
{
    manager.setValue(0, index, newValue);
}

float HostParameter::getDefaultValue() const
{
    return manager.getDefaultValue(index);
}

juce::String HostParameter::getName(int maximumLength) const
{
    return manager.getName(index).substring(0, maximumLength);
}

juce::String HostParameter::getLabel() const
{
    return manager.getUnits(index);
}

juce::String HostParameter::getText(float normalised, int maximumLength) const
{
    // The shorter limit wins: a maximumLength of 8 gives at most 8 characters, one of 100 still
    // gives at most 16.
    return cutForHost(manager.getTextForValue(index, normalised)).substring(0, maximumLength);
}

float HostParameter::getValueForText(const juce::String& text) const
{
    return manager.textToValue(index, text);
}

int HostParameter::getNumSteps() const
{
    const auto steps = manager.getNumSteps(index);
    // One step or none offers no choice between values, so it is reported as continuous; 4 steps
    // stay 4.
    return steps < 2 ? continuous : steps;
}

bool HostParameter::isMetaParameter() const
{
    return manager.getRestorePass(index) == 1;
}
