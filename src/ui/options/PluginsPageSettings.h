#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace ui
{
/** The choices of one plug-in format's group. */
struct PluginFormatChoices
{
    bool enabled = true;
    bool searchStandardFolders = true;
    juce::FileSearchPath additionalFolders;
};

/**
    What the plug-in options page keeps under the settings key "Plugins": an
    element "Plugins" with "InstalledPlugins"/"Opened",
    "ScannerOptions"/"UseSeparateProcess", "Blocklist"/"Opened",
    "AudioUnit"/"Enabled" and, per format ("VST", "VST3", "LADSPA"),
    "Enabled", "SearchStandardFolders" and "Path" (a juce::FileSearchPath's
    text). A plain value; any thread.
*/
struct PluginsPageSettings
{
    static constexpr const char* key = "Plugins";
    /** Folders beyond these bounds come from a damaged or hostile file, not from the user. */
    static constexpr int maxFoldersPerFormat = 256;
    static constexpr int maxFolderLength = 4096;

    bool installedOpened = false;
    bool useSeparateProcess = true;
    bool blocklistOpened = false;
    bool audioUnitEnabled = true;
    /** By format name; formats that have no group are neither read nor written. */
    std::map<juce::String, PluginFormatChoices> formats;

    /**
        The stored choices for the formats named, each missing element or child
        taking its default. A value that is missing, not acceptable XML (read
        through settings::getXmlValue) or holding a "Path" beyond the bounds
        gives every default: nothing of it is taken.
    */
    static PluginsPageSettings read(const juce::PropertySet* settings, const juce::StringArray& formatNames);

    /** Replaces the "Plugins" value; the Audio Unit element only when hasAudioUnit. */
    void write(juce::PropertySet& settings, bool hasAudioUnit) const;

    /** Parses a "Path" text; false (and `folders` untouched) when it holds more folders than the bound or a
        folder longer than it. */
    static bool parseFolders(const juce::String& text, juce::FileSearchPath& folders);
};
} // namespace ui
