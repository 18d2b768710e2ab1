#include "foundation/settings/SettingsFile.h"

namespace settings
{
namespace detail
{
SettingsLock::SettingsLock(const juce::File& file, const juce::PropertiesFile::Options& options)
    : processLock("Tavrelion-settings-" + juce::String::toHexString(file.getFullPathName().hashCode64())),
      readOptions(options)
{
    readOptions.doNotSave = true;
    readOptions.processLock = nullptr; // the reader runs while the lock is held
    readOptions.millisecondsBeforeSaving = -1;
}
} // namespace detail

juce::PropertiesFile::Options SettingsFile::adjusted(juce::PropertiesFile::Options options,
                                                     juce::InterProcessLock& lock)
{
    // JUCE's own delayed save would write the whole set over the file; ours
    // merges, so the base class never saves by itself.
    options.millisecondsBeforeSaving = -1;
    options.processLock = &lock;
    return options;
}

SettingsFile::SettingsFile(const juce::File& file, juce::PropertiesFile::Options options)
    : detail::SettingsLock(file, options), juce::PropertiesFile(file, adjusted(options, processLock))
{
    const juce::ScopedLock sl(getLock());
    base = getAllProperties();
}

SettingsFile::~SettingsFile()
{
    saveTimer.stopTimer();

    if (needsToBeSaved())
        saveMerged();
}

void SettingsFile::propertyChanged()
{
    juce::PropertiesFile::propertyChanged();
    saveTimer.startTimer(saveDelayMs);
}

void SettingsFile::SaveTimer::timerCallback()
{
    stopTimer();
    owner.saveMerged();
}

bool SettingsFile::saveMerged()
{
    const juce::InterProcessLock::ScopedLockType interProcess(processLock);

    if (!interProcess.isLocked())
        return false;

    const juce::ScopedLock sl(getLock());
    const auto current = getAllProperties();

    juce::StringPairArray merged(false);

    {
        juce::PropertiesFile onDisk(getFile(), readOptions);
        merged = onDisk.getAllProperties();
    }

    for (auto& key : current.getAllKeys())
        if (!base.containsKey(key) || base[key] != current[key])
            merged.set(key, current[key]);

    for (auto& key : base.getAllKeys())
        if (!current.containsKey(key))
            merged.remove(juce::StringRef(key));

    getAllProperties() = merged;

    if (!save())
        return false;

    base = merged;
    return true;
}

} // namespace settings
