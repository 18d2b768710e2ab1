/*
 * Keeps the list of clock inputs in memory and converts it to and from a "Sources" XML element
 * with one "Source" child per entry. load(), add() and a remove() that found something end in a
 * broadcast, sent after the list is complete, so listeners can read the new state at once.
 */
#include "timing/midi/SyncSources.h"

#include "foundation/settings/PropertiesXml.h"

#include <algorithm>

namespace midi
{
namespace
{
constexpr const char* settingsKey = "Synchronisation";
constexpr const char* clockType = "MIDIClock";
} // namespace

void SyncSources::load(juce::PropertySet& settings)
{
    // Cleared before the lookup, so settings without the key leave an empty list, which is
    // broadcast too.
    entries.clear();

    if (const auto xml = settings::getXmlValue(settings, settingsKey))
    {
        for (auto* child : xml->getChildWithTagNameIterator("Source"))
            if (child->getStringAttribute("Type") == clockType)
                entries.push_back({child->getStringAttribute("Device"), midiClock});
    }

    broadcast();
}

void SyncSources::save(juce::PropertySet& settings) const
{
    juce::XmlElement root("Sources");
    for (const auto& entry : entries)
    {
        auto* child = root.createNewChildElement("Source");
        child->setAttribute("Device", entry.device);
        child->setAttribute("Type", clockType);
    }

    // The property set stores the XML as text, so root may be a local.
    settings.setValue(settingsKey, &root);
}

bool SyncSources::contains(const juce::String& device, int type) const
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Source& s) { return s.device == device && s.type == type; });
}

void SyncSources::add(const juce::String& device, int type)
{
    entries.push_back({device, type});
    broadcast();
}

void SyncSources::remove(const juce::String& device)
{
    const auto end =
        std::remove_if(entries.begin(), entries.end(), [&](const Source& s) { return s.device == device; });
    // remove_if returns the old end when nothing matched; listeners are then not disturbed.
    if (end == entries.end())
        return;

    entries.erase(end, entries.end());
    broadcast();
}

} // namespace midi
