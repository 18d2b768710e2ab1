/*
 * Opens the per-user settings file, brings its content up to date and wraps single keys in
 * functions that accept null settings. Opening builds the SettingsFile object, fills it from older
 * files if there was none yet, then handles the version and the renamed keys; imported values need
 * both of these later steps. Reloading and saving use the merging functions when the object is a
 * SettingsFile. The accessors hold no state of their own: the property set is the store, and lists
 * are kept in it as text.
 */
#include "foundation/settings/Settings.h"

#include "foundation/settings/BaseFolders.h"
#include "foundation/settings/ProductInfo.h"
#include "foundation/settings/PropertiesXml.h"
#include "foundation/settings/SettingsFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/stat.h>
#include <unistd.h>

namespace settings
{
namespace
{
juce::PropertiesFile::Options optionsFor(const juce::File& folder)
{
    juce::PropertiesFile::Options options;
    options.applicationName = product::name;
    options.filenameSuffix = "xml";
    options.folderName = folder.getFullPathName();
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Old and new key names such as "windowX" and "WindowX" differ only in case, so
    // moveRenamedKeys depends on case-sensitive keys.
    options.ignoreCaseOfKeyNames = false;
    return options;
}

juce::File fileIn(const juce::File& base)
{
    return base.getChildFile(product::maker).getChildFile(juce::String(product::name) + ".xml");
}

// Only root or the user may have written the file and the folders above it.
// A sticky folder such as /tmp may be writable by all: nobody else can
// replace what we own in it, and what lies below is checked in turn.
bool isWritableOnlyByOwner(const juce::File& f)
{
    struct stat st;

    // A path that does not exist or cannot be examined fails the test, so a missing shared file is
    // not imported.
    if (stat(f.getFullPathName().toRawUTF8(), &st) != 0)
        return false;

    if (st.st_uid != 0 && st.st_uid != getuid())
        return false;

    // Mode 0755 passes and 0775 fails on the group bit; a folder with 1777 passes through its
    // sticky bit, which does not help a plain file.
    const bool stickyFolder = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
    return stickyFolder || (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool isTrustedSharedFile(const juce::File& file)
{
    // The root folder is its own parent, which ends the loop. For the file below /var this tests
    // the file, the folder holding it and /var.
    for (auto f = file; f != f.getParentDirectory(); f = f.getParentDirectory())
        if (!isWritableOnlyByOwner(f))
            return false;

    return true;
}

void importOldFile(juce::PropertiesFile& settings, const juce::File& oldFile,
                   const juce::StringArray& keysToSkip)
{
    if (!oldFile.existsAsFile())
        return;

    // False makes the keys case-sensitive, so two keys that differ only in case both arrive.
    juce::StringPairArray values(false);
    readPropertiesFile(oldFile, values);

    for (int i = 0; i < values.size(); ++i)
        if (!keysToSkip.contains(values.getAllKeys()[i]))
            settings.setValue(values.getAllKeys()[i], values.getAllValues()[i]);

    oldFile.deleteFile();
}

// An index past the end gives empty text in JUCE, so a version without a minor part, such as "1",
// can still be compared.
juce::String part(const juce::StringArray& parts, int index)
{
    return parts[index];
}

void stepVersion(juce::PropertiesFile& settings)
{
    const auto stored = settings.getValue("Version");

    if (stored.isNotEmpty())
    {
        const auto old = juce::StringArray::fromTokens(stored, ".", {});
        const auto now = juce::StringArray::fromTokens(product::versionText, ".", {});

        // Against "0.10.5", a stored "0.9.7" differs in the minor part and resets the preset,
        // while "0.10.2" does not. The parts are only tested for being unequal, so going back to a
        // lower version resets too. A preset outside "[Fact]" is kept.
        if (part(old, 0) != part(now, 0) || part(old, 1) != part(now, 1))
            if (getDefaultPreset(&settings).startsWith("[Fact]"))
                settings.setValue("DefaultPreset", juce::String());
    }

    settings.setValue("Version", product::versionText);
}

void moveRenamedKeys(juce::PropertiesFile& settings)
{
    const char* const renamed[][2] = {
        {"fullScreen", "FullScreen"}, {"windowX", "WindowX"}, {"windowY", "WindowY"}};

    // The value is read before its old key is removed, and it overwrites one already stored under
    // the new name. Later opens find no old key and change nothing.
    for (auto& [oldKey, newKey] : renamed)
    {
        if (settings.containsKey(oldKey))
        {
            const auto value = settings.getValue(oldKey);
            settings.removeValue(oldKey);
            settings.setValue(newKey, value);
        }
    }
}

juce::StringArray splitList(const juce::String& text)
{
    juce::StringArray result;

    // Trimming serves only the blank test: "Pad,, Pad,Pad" gives "Pad" and " Pad".
    for (auto& entry : juce::StringArray::fromTokens(text, ",", {}))
        if (entry.trim().isNotEmpty() && !result.contains(entry))
            result.add(entry);

    return result;
}

juce::String text(const juce::PropertySet* settings, const char* key)
{
    return settings != nullptr ? settings->getValue(key) : juce::String();
}

void setText(juce::PropertySet* settings, const char* key, const juce::String& value)
{
    if (settings != nullptr)
        settings->setValue(key, value);
}
} // namespace

Places Places::fromEnvironment()
{
    const auto base = BaseFolders::fromEnvironment();
    return {base.config, base.home, juce::File("/var")};
}

juce::File getSettingsFile(const Places& places)
{
    return fileIn(places.config);
}

bool reloadSettings(juce::PropertiesFile& settings)
{
    if (auto* own = dynamic_cast<SettingsFile*>(&settings))
        return own->reloadMerged();

    return settings.reload();
}

bool saveSettings(juce::PropertiesFile& settings)
{
    // Unchanged settings count as saved, so true does not mean that a write took place.
    if (auto* own = dynamic_cast<SettingsFile*>(&settings))
        return !own->needsToBeSaved() || own->saveMerged();

    return settings.saveIfNeeded();
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile()
{
    return openSettingsFile(Places::fromEnvironment());
}

std::unique_ptr<juce::PropertiesFile> openSettingsFile(const Places& places)
{
    const auto file = getSettingsFile(places);
    const bool isNew = !file.existsAsFile();
    auto settings = std::make_unique<SettingsFile>(file, optionsFor(file.getParentDirectory()));

    if (isNew)
    {
        importOldFile(*settings, fileIn(places.home), {});

        const auto sharedFile = fileIn(places.shared);

        // This import comes second, so its value wins where both old files hold a key.
        if (isTrustedSharedFile(sharedFile))
            importOldFile(*settings, sharedFile, {"LibraryRoot", "Plugins"});
    }

    // Runs after the imports, so that a "Version" carried over from an old file is compared before
    // it is overwritten.
    stepVersion(*settings);
    moveRenamedKeys(*settings);
    return settings;
}

juce::String getDefaultPreset(const juce::PropertySet* settings)
{
    if (settings == nullptr)
        return {};

    // Empty counts as missing, which lets stepVersion reset the preset by storing empty text.
    const auto value = settings->getValue("DefaultPreset");
    return value.isNotEmpty() ? value : juce::String("[Fact]/1");
}

void setDefaultPreset(juce::PropertySet* settings, const juce::String& location)
{
    setText(settings, "DefaultPreset", location);
}

std::unique_ptr<juce::XmlElement> getAudioSetup(const juce::PropertySet* settings)
{
    return settings != nullptr ? getXmlValue(*settings, "AudioSetup") : nullptr;
}

void setAudioSetup(juce::PropertySet* settings, const juce::XmlElement* state)
{
    // A null state stores an empty value and leaves the key in place.
    if (settings != nullptr)
        settings->setValue("AudioSetup", state);
}

bool hasWindowPosition(const juce::PropertySet* settings)
{
    return settings != nullptr && settings->containsKey("WindowX") && settings->containsKey("WindowY");
}

juce::Point<int> getWindowPosition(const juce::PropertySet* settings)
{
    if (settings == nullptr)
        return {};

    // A missing coordinate reads as 0, so ask hasWindowPosition first to tell that from a real
    // position of 0, 0.
    return {settings->getIntValue("WindowX", 0), settings->getIntValue("WindowY", 0)};
}

void setWindowPosition(juce::PropertySet* settings, juce::Point<int> position)
{
    if (settings == nullptr)
        return;

    settings->setValue("WindowX", position.x);
    settings->setValue("WindowY", position.y);
}

bool isFullScreen(const juce::PropertySet* settings)
{
    return settings != nullptr && settings->getBoolValue("FullScreen", false);
}

void setFullScreen(juce::PropertySet* settings, bool fullScreen)
{
    if (settings != nullptr)
        settings->setValue("FullScreen", fullScreen);
}

juce::String getAuthor(const juce::PropertySet* settings)
{
    return text(settings, "Author");
}
void setAuthor(juce::PropertySet* settings, const juce::String& author)
{
    setText(settings, "Author", author);
}

juce::StringArray getPresetCategories(const juce::PropertySet* settings)
{
    auto list = splitList(text(settings, "PresetCategories"));
    list.sort(true);
    return list;
}

void setPresetCategories(juce::PropertySet* settings, const juce::StringArray& categories)
{
    // Names must be free of commas: "A,B" would be read back as two categories.
    setText(settings, "PresetCategories", categories.joinIntoString(","));
}

URLs getDeletedFactoryPresets(const juce::PropertySet* settings)
{
    return URLs(text(settings, "DeletedFactoryPresets"));
}

void setDeletedFactoryPresets(juce::PropertySet* settings, const URLs& locations)
{
    setText(settings, "DeletedFactoryPresets", locations.toString());
}

URLs getFavourites(const juce::PropertySet* settings)
{
    return URLs(text(settings, "Favourites"));
}

void setFavourites(juce::PropertySet* settings, const URLs& locations)
{
    setText(settings, "Favourites", locations.toString());
}

juce::StringArray getDeletedFactoryPartsets(const juce::PropertySet* settings, const juce::String& kindName)
{
    if (settings == nullptr)
        return {};

    return splitList(settings->getValue("DeletedFactoryPartsets" + kindName));
}

void setDeletedFactoryPartsets(juce::PropertySet* settings, const juce::String& kindName,
                               const juce::StringArray& list)
{
    if (settings == nullptr)
        return;

    if (list.isEmpty())
        settings->removeValue("DeletedFactoryPartsets" + kindName);
    else
        settings->setValue("DeletedFactoryPartsets" + kindName, list.joinIntoString(","));
}

juce::String getLibraryRoot(const juce::PropertySet* settings)
{
    return text(settings, "LibraryRoot");
}

bool isGlobalCrashHandlerEnabled(const juce::PropertySet* settings)
{
    if (settings == nullptr)
        return false;

    // The wrapper type only supplies the default; a stored value decides in both cases, so 0 turns
    // the handler off in the standalone program too.
    const bool standalone =
        juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
    return settings->getIntValue("GlobalCrashHandler", standalone ? 1 : 0) != 0;
}

juce::String getRecentPresets(const juce::PropertySet* settings)
{
    return text(settings, "RecentPresets");
}
void setRecentPresets(juce::PropertySet* settings, const juce::String& recent)
{
    setText(settings, "RecentPresets", recent);
}

} // namespace settings
