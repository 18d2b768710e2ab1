/*
 * Supplies the answers for events a source does not handle: each matcher refuses, and the default
 * key has the kind none, so a subclass overrides only what it accepts.
 */
#include "mappings/base/Source.h"

namespace controller
{

bool Source::matchesMidiCc(std::uint8_t, std::uint8_t) const
{
    return false;
}

bool Source::matchesMidiNote(std::uint8_t, std::uint8_t) const
{
    return false;
}

bool Source::matchesKey(const juce::KeyPress&) const
{
    return false;
}

bool Source::matchesInternal(int) const
{
    return false;
}

bool Source::matchesAutomationCurve(int) const
{
    return false;
}

bool Source::matchesPluginParameter(int) const
{
    return false;
}

MatchKey Source::getMatchKey() const
{
    return {};
}

} // namespace controller
