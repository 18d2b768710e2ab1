/*
 * Names one host parameter by its index, which alone decides the description, the match test and
 * the match key.
 */
#include "mappings/sources/PluginParameterSource.h"

namespace controller
{

PluginParameterSource::PluginParameterSource(const Tag& tag, int i) : Source(tag), index(i) {}

juce::String PluginParameterSource::getDescription(bool full) const
{
    return (full ? "performance parameter" : "param") + juce::String(index);
}

bool PluginParameterSource::matchesPluginParameter(int otherIndex) const
{
    return otherIndex == index;
}

MatchKey PluginParameterSource::getMatchKey() const
{
    // A parameter has no channel, so that place in the key is 0 for each of these sources.
    return {MatchKey::Kind::pluginParameter, 0, index};
}

} // namespace controller
