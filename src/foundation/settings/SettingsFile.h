#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace settings
{
namespace detail
{
/** Holds the file and the inter-process lock, which exist before the
    properties set is constructed.
*/
struct SettingsLock
{
    explicit SettingsLock(const juce::File& file);
    const juce::File settingsFile;
    juce::InterProcessLock processLock;
};
} // namespace detail

/** The settings file object: a JUCE properties file that several instances,
    in one process or in several, may hold on the same file without losing
    each other's values.

    Saving writes only this object's own changes since it last read or wrote
    the file: under an inter-process lock it reads the file as it is now, puts
    the changed and removed keys over it, adopts the result and writes it to a
    temporary file that then replaces the old one. It saves 3000 ms after the
    last change (when a message loop runs) and when destroyed. Message thread
    only.

    Every read goes through settings::readPropertiesFile (checked and parsed
    by xml::parseOutsideDocument) and every write through
    settings::writePropertiesFile: the juce::PropertiesFile base never reads
    the file nor saves, so its save(), saveIfNeeded() and reload() are not to
    be used: use saveMerged() and reloadMerged() (or settings::saveSettings
    and reloadSettings, which take a plain juce::PropertiesFile).
*/
class SettingsFile : private detail::SettingsLock, public juce::PropertiesFile
{
public:
    /** Reads the file when it exists; one that cannot be read or is refused
        gives empty settings. Of the options only the key case is used.
    */
    SettingsFile(const juce::File& file, juce::PropertiesFile::Options options);
    ~SettingsFile() override;

    /** Merges this object's changes into the file; false when the file could
        not be locked or written (the old file is then left as it was).
    */
    bool saveMerged();

    /** Reads the file again under the inter-process lock and takes every
        value it holds (another instance may have written some); keys it
        lacks stay as they are. False when it could not be locked or read.
    */
    bool reloadMerged();

    static constexpr int saveDelayMs = 3000;

protected:
    void propertyChanged() override;

private:
    struct SaveTimer : juce::Timer
    {
        explicit SaveTimer(SettingsFile& o) : owner(o) {}
        void timerCallback() override;
        SettingsFile& owner;
    };

    static juce::PropertiesFile::Options adjusted(juce::PropertiesFile::Options);

    juce::StringPairArray base;
    SaveTimer saveTimer{*this};

    JUCE_DECLARE_NON_COPYABLE(SettingsFile)
};

} // namespace settings
