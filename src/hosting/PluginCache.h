#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    The cache of known plug-ins, a properties file of its own beside the
    settings ("Sorvix/Tavrelion/Tavrelion.plugin-cache-i386" in the home
    directory), holding the list's XML under "Plugins". It is a
    settings::SettingsFile: read and written through the checked reader,
    saved merged. Message thread.
*/

/** Opens the cache file, or gives nothing when it cannot be opened. */
std::shared_ptr<juce::PropertiesFile> openPluginCacheFile();

/** Recreates `list` from the cache's "Plugins" value; without a cache or a value, the list stays as it is. */
void loadKnownPluginList(juce::PropertiesFile* cache, juce::KnownPluginList& list);

/** Writes `list` under "Plugins" and saves the cache at once when anything changed; does nothing without a
 * cache. */
void saveKnownPluginList(juce::KnownPluginList& list, juce::PropertiesFile* cache);

/** The dead-man's-pedal file of plug-in scans: beside the cache, named like it with ".current-plugin"
   appended. Its folder is created when missing.
*/
juce::File pluginPedalFile();
