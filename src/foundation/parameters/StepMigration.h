#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    Loading a stored normalised value of a control whose number of steps has
    changed: the value v names step i = min (oldSteps - 1, int (v × oldSteps)),
    and i / (newSteps - 1) is written back. Each returns whether the attribute
    exists (nothing is written when it does not). Message thread, while loading.
*/
bool migrateStepAttribute(juce::XmlElement& element, const juce::Identifier& attribute, int oldSteps,
                          int newSteps);

/** The same, writing the result to `target`. */
bool migrateStepAttributeTo(juce::XmlElement& element, const juce::Identifier& attribute, int oldSteps,
                            int newSteps, const juce::Identifier& target);

/** The same, passing the step index through `map` before the division. */
bool migrateStepAttributeMapped(juce::XmlElement& element, const juce::Identifier& attribute, int oldSteps,
                                int newSteps, const std::function<int(int)>& map);
