#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace settings
{
namespace detail
{
/** Holds the inter-process lock so that it exists before the properties file
    that points at it is constructed.
*/
struct SettingsLock
{
    SettingsLock(const juce::File& file, const juce::PropertiesFile::Options& options);
    juce::InterProcessLock processLock;
    juce::PropertiesFile::Options readOptions; // for re-reading the file only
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
    only. Callers holding it as a plain juce::PropertiesFile who call save()
    themselves bypass the merge; use saveMerged().
*/
class SettingsFile : private detail::SettingsLock, public juce::PropertiesFile
{
public:
    /** Reads the file when it exists. The options' saving delay and process
        lock are replaced by this class's own.
    */
    SettingsFile(const juce::File& file, juce::PropertiesFile::Options options);
    ~SettingsFile() override;

    /** Merges this object's changes into the file; false when the file could
        not be locked or written (the old file is then left as it was).
    */
    bool saveMerged();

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

    static juce::PropertiesFile::Options adjusted(juce::PropertiesFile::Options, juce::InterProcessLock&);

    juce::StringPairArray base;
    SaveTimer saveTimer{*this};

    JUCE_DECLARE_NON_COPYABLE(SettingsFile)
};

} // namespace settings
