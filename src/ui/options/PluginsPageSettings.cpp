/*
 * Turns the page's choices into one XML value of a property set and back. Reading starts from a
 * full set of defaults and overlays what the stored element holds, while a bad folder list throws
 * the whole result away. Writing builds a fresh element and replaces the old value, so nothing of
 * the former value is merged in.
 */
#include "ui/options/PluginsPageSettings.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/settings/PropertiesXml.h"

namespace ui
{
namespace
{
bool readOpened(const juce::XmlElement& root, const char* tag)
{
    // A missing element means the page never stored it: closed. An element without its child: open.
    if (auto* element = root.getChildByName(tag))
        return xml::getChildBool(*element, "Opened", true);
    return false;
}

bool readFlag(const juce::XmlElement& root, const char* tag, const char* child)
{
    // Unlike readOpened(), a missing element and a missing child give the same answer here.
    if (auto* element = root.getChildByName(tag))
        return xml::getChildBool(*element, child, true);
    return true;
}
} // namespace

bool PluginsPageSettings::parseFolders(const juce::String& text, juce::FileSearchPath& folders)
{
    // The text bound first, so that a huge value is not split at all.
    if (text.length() > maxFoldersPerFormat * (maxFolderLength + 3))
        return false;

    // The bound above is 256 * 4099 = 1049344 characters, enough for 256 folders of 4096
    // characters even with quotes and a separator around each.
    const juce::FileSearchPath parsed(text);
    if (parsed.getNumPaths() > maxFoldersPerFormat)
        return false;
    for (int i = 0; i < parsed.getNumPaths(); ++i)
        if (parsed[i].getFullPathName().length() > maxFolderLength)
            return false;

    // Assigned only after every check has passed, which keeps the caller's value untouched on
    // failure.
    folders = parsed;
    return true;
}

PluginsPageSettings PluginsPageSettings::read(const juce::PropertySet* settings,
                                              const juce::StringArray& formatNames)
{
    PluginsPageSettings defaults;
    // Every named format gets an entry, so callers find one even when nothing is stored.
    for (const auto& name : formatNames)
        defaults.formats[name] = {};

    if (settings == nullptr)
        return defaults;
    auto root = settings::getXmlValue(*settings, key);
    if (root == nullptr || !root->hasTagName(key))
        return defaults;

    // Filled in a copy, because an oversized "Path" further down must still be able to return the
    // plain defaults.
    PluginsPageSettings read = defaults;
    read.installedOpened = readOpened(*root, "InstalledPlugins");
    read.useSeparateProcess = readFlag(*root, "ScannerOptions", "UseSeparateProcess");
    read.blocklistOpened = readOpened(*root, "Blocklist");
    read.audioUnitEnabled = readFlag(*root, "AudioUnit", "Enabled");

    for (const auto& name : formatNames)
    {
        auto& choices = read.formats[name];
        auto* element = root->getChildByName(name);
        if (element == nullptr)
            continue;
        choices.enabled = xml::getChildBool(*element, "Enabled", true);
        choices.searchStandardFolders = xml::getChildBool(*element, "SearchStandardFolders", true);
        if (!parseFolders(xml::getChildText(*element, "Path", {}), choices.additionalFolders))
            return defaults;
    }
    return read;
}

void PluginsPageSettings::write(juce::PropertySet& settings, bool hasAudioUnit) const
{
    juce::XmlElement root(key);
    xml::addChildText(*root.createNewChildElement("InstalledPlugins"), "Opened", installedOpened);
    xml::addChildText(*root.createNewChildElement("ScannerOptions"), "UseSeparateProcess",
                      useSeparateProcess);
    xml::addChildText(*root.createNewChildElement("Blocklist"), "Opened", blocklistOpened);
    // Left out, the element reads back as enabled next time.
    if (hasAudioUnit)
        xml::addChildText(*root.createNewChildElement("AudioUnit"), "Enabled", audioUnitEnabled);

    // The fixed order of the formats, whatever the map's.
    for (const char* name : {"VST", "VST3", "LADSPA"})
    {
        auto found = formats.find(name);
        if (found == formats.end())
            continue;
        auto* element = root.createNewChildElement(name);
        xml::addChildText(*element, "Enabled", found->second.enabled);
        xml::addChildText(*element, "SearchStandardFolders", found->second.searchStandardFolders);
        xml::addChildText(*element, "Path", found->second.additionalFolders.toString());
    }
    // The set stores the element as text, so the local root may go afterwards.
    settings.setValue(key, &root);
}
} // namespace ui
