/*
 * Reads single options out of a settings element and bounds them, so a function computes with
 * usable numbers whatever the element holds. Each reader handles a null element itself, and
 * callers can pass their settings pointer straight on.
 */
#include "sequencers/transforms/TransformOptions.h"

#include "foundation/files/XmlHelpers.h"

#include <cmath>
#include <limits>

namespace transform::options
{

double value(const juce::XmlElement* settings)
{
    if (settings == nullptr)
        return 0.0;
    const auto v = xml::getChildDouble(*settings, "Value", 0.0);
    // Tested before limiting because NaN fails both comparisons in jlimit and would come out
    // unchanged.
    if (!std::isfinite(v))
        return 0.0;
    return juce::jlimit(static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                        static_cast<double>(std::numeric_limits<std::int32_t>::max()), v);
}

int amount(const juce::XmlElement* settings)
{
    if (settings == nullptr)
        return 0;
    // Read wide so that a huge text cannot wrap before it is limited.
    const auto a = xml::getChildInt64(*settings, "Amount", 0);
    // The limited number fits an int: 5000 gives 1024, -5000 gives -1024.
    return static_cast<int>(juce::jlimit<std::int64_t>(-maxAmount, maxAmount, a));
}

bool coherent(const juce::XmlElement* settings, bool fallback)
{
    return settings != nullptr ? xml::getChildBool(*settings, "Coherent", fallback) : fallback;
}

} // namespace transform::options
