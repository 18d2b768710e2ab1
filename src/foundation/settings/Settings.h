#pragma once

#include "foundation/files/URLs.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>

/** The per-user settings file and the accessors of the keys this layer owns.

    The file is <configuration folder>/Sorvix/Tavrelion.xml, a JUCE
    properties file in XML form with case-sensitive keys. Every accessor takes
    the settings as a juce::PropertySet pointer: with null, getters return an
    empty value (empty text, empty list, no element, false, 0) and setters do
    nothing. Message thread only, except that the URLs lists carry their own
    lock.
*/
namespace settings
{
/** Where the settings file and the files of older releases are looked for. */
struct Places
{
    juce::File config; // the configuration folder
    juce::File home;   // older releases kept ~/Sorvix/Tavrelion.xml
    juce::File shared; // and the all-users /var/Sorvix/Tavrelion.xml

    /** From XDG_CONFIG_HOME and HOME; shared is /var. */
    static Places fromEnvironment();
};

/** The settings file of the given places. */
juce::File getSettingsFile(const Places& places);

/** Opens the settings file (the caller owns the object), carries over the
    files of older releases when there is none yet, resets a factory default
    preset when the stored version's major or minor part differs, records the
    version "0.10.5" and moves the values of renamed keys. Never fails: a
    missing or unreadable file gives empty settings.

    The all-users file is imported only when neither it nor its folders can be
    written by other users, and never its "LibraryRoot" or "Plugins" values:
    those choose paths and code.
*/
std::unique_ptr<juce::PropertiesFile> openSettingsFile();
std::unique_ptr<juce::PropertiesFile> openSettingsFile(const Places& places);

/** Reads the file of settings opened here again, taking the values it holds
    (another instance may have written some); false when it could not be read.
    In place of juce::PropertiesFile::reload, which parses the file unchecked.
*/
bool reloadSettings(juce::PropertiesFile& settings);

/** Writes the changes of settings opened here now, when there are any; false
    when that failed. In place of juce::PropertiesFile::saveIfNeeded.
*/
bool saveSettings(juce::PropertiesFile& settings);

/** "DefaultPreset"; "[Fact]/1" when missing or empty. */
juce::String getDefaultPreset(const juce::PropertySet* settings);
void setDefaultPreset(juce::PropertySet* settings, const juce::String& location);

/** "AudioSetup", owned by the caller; null when missing. */
std::unique_ptr<juce::XmlElement> getAudioSetup(const juce::PropertySet* settings);
void setAudioSetup(juce::PropertySet* settings, const juce::XmlElement* state);

/** True only when both "WindowX" and "WindowY" exist. */
bool hasWindowPosition(const juce::PropertySet* settings);
juce::Point<int> getWindowPosition(const juce::PropertySet* settings);
void setWindowPosition(juce::PropertySet* settings, juce::Point<int> position);

bool isFullScreen(const juce::PropertySet* settings);
void setFullScreen(juce::PropertySet* settings, bool fullScreen);

juce::String getAuthor(const juce::PropertySet* settings);
void setAuthor(juce::PropertySet* settings, const juce::String& author);

/** Split at ",", duplicates (case-sensitive) and blank entries dropped,
    sorted ignoring case; entries are not trimmed.
*/
juce::StringArray getPresetCategories(const juce::PropertySet* settings);
void setPresetCategories(juce::PropertySet* settings, const juce::StringArray& categories);

URLs getDeletedFactoryPresets(const juce::PropertySet* settings);
void setDeletedFactoryPresets(juce::PropertySet* settings, const URLs& locations);
URLs getFavourites(const juce::PropertySet* settings);
void setFavourites(juce::PropertySet* settings, const URLs& locations);

/** "DeletedFactoryPartsets" + kind: split at ",", duplicates (case-sensitive)
    and blank entries dropped. Writing an empty list removes the key.
*/
juce::StringArray getDeletedFactoryPartsets(const juce::PropertySet* settings, const juce::String& kindName);
void setDeletedFactoryPartsets(juce::PropertySet* settings, const juce::String& kindName,
                               const juce::StringArray& list);

juce::String getLibraryRoot(const juce::PropertySet* settings);

/** "GlobalCrashHandler" as an integer, non-zero meaning on; missing, it is on
    in the standalone program and off in the plug-in. Which of the two is
    running is read from JUCE's program-wide wrapper type
    (juce::PluginHostType::jucePlugInClientCurrentWrapperType), which the
    processor core records when it is constructed.
*/
bool isGlobalCrashHandlerEnabled(const juce::PropertySet* settings);

juce::String getRecentPresets(const juce::PropertySet* settings);
void setRecentPresets(juce::PropertySet* settings, const juce::String& text);

} // namespace settings
