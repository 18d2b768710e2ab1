#include "hosting/PluginCache.h"

#include "foundation/settings/PropertiesXml.h"
#include "foundation/settings/Settings.h"
#include "foundation/settings/SettingsFile.h"

std::shared_ptr<juce::PropertiesFile> openPluginCacheFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tavrelion";
    options.folderName = "Sorvix/Tavrelion";
    options.filenameSuffix = "plugin-cache-i386";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return std::make_shared<settings::SettingsFile>(options.getDefaultFile(), options);
}

void loadKnownPluginList(juce::PropertiesFile* cache, juce::KnownPluginList& list)
{
    if (cache != nullptr)
        if (auto xml = settings::getXmlValue(*cache, "Plugins"))
            list.recreateFromXml(*xml);
}

void saveKnownPluginList(juce::KnownPluginList& list, juce::PropertiesFile* cache)
{
    if (cache == nullptr)
        return;

    if (auto xml = list.createXml())
        cache->setValue("Plugins", xml.get());

    settings::saveSettings(*cache);
}

juce::File pluginPedalFile()
{
    // The cache is opened only for its path; JUCE's default location follows the home folder of the moment.
    const juce::File pedal(openPluginCacheFile()->getFile().getFullPathName() + ".current-plugin");

    // Before the cache is first saved its folder may not exist, and JUCE writes the pedal only into an
    // existing one: the first scan would then run unprotected.
    pedal.getParentDirectory().createDirectory();
    return pedal;
}
