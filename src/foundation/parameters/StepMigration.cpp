/*
 * Rewrites a normalised attribute saved under one number of steps so that it names its step under
 * another. The public functions only choose the target attribute and an optional index map;
 * migrate does the work.
 */
#include "foundation/parameters/StepMigration.h"

namespace
{

// Run this once per loaded value: a second pass in place would read the new value with the old
// step count.
bool migrate(juce::XmlElement& element, const juce::Identifier& attribute, int oldSteps, int newSteps,
             const juce::Identifier& target, const std::function<int(int)>& map)
{
    if (!element.hasAttribute(attribute.toString()))
        return false;

    auto v = element.getDoubleAttribute(attribute);
    // Limited before the cast, because converting an out-of-range double to int is undefined.
    auto scaled = juce::jlimit(-2147483648.0, 2147483647.0, v * oldSteps);
    // From 4 steps to 8, 0.5 is index 2 and becomes 2 / 7; 1.0 gives 4, cut to 3.
    auto index = juce::jmin(oldSteps - 1, static_cast<int>(scaled));

    // The map must return 0 to newSteps - 1 to keep the result within 0 to 1.
    if (map)
        index = map(index);

    // One step (or none) has no second position to divide by.
    auto value = newSteps > 1 ? static_cast<double>(index) / (newSteps - 1) : 0.0;
    element.setAttribute(target, value);
    return true;
}

} // namespace

bool migrateStepAttribute(juce::XmlElement& element, const juce::Identifier& attribute, int oldSteps,
                          int newSteps)
{
    return migrate(element, attribute, oldSteps, newSteps, attribute, {});
}

bool migrateStepAttributeTo(juce::XmlElement& element, const juce::Identifier& attribute, int oldSteps,
                            int newSteps, const juce::Identifier& target)
{
    return migrate(element, attribute, oldSteps, newSteps, target, {});
}

bool migrateStepAttributeMapped(juce::XmlElement& element, const juce::Identifier& attribute, int oldSteps,
                                int newSteps, const std::function<int(int)>& map)
{
    return migrate(element, attribute, oldSteps, newSteps, attribute, map);
}
