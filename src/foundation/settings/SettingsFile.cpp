#include "foundation/settings/SettingsFile.h"

#include "foundation/settings/PropertiesXml.h"

namespace settings
{
namespace detail
{
SettingsLock::SettingsLock(const juce::File& file)
    : settingsFile(file),
      processLock("Tavrelion-settings-" + juce::String::toHexString(file.getFullPathName().hashCode64()))
{
}
} // namespace detail

juce::PropertiesFile::Options SettingsFile::adjusted(juce::PropertiesFile::Options options)
{
    // JUCE's save would write the whole set over the file where ours merges,
    // and would hand every value to its parser unchecked.
    options.millisecondsBeforeSaving = -1;
    options.processLock = nullptr;
    options.doNotSave = true;
    return options;
}

namespace
{
// JUCE's loader reads the file a juce::PropertiesFile is constructed with,
// at once and with its own parser, and no option stops it; that parser takes
// time in the square of a value's length when the value is dense with
// references. So the base is constructed without a file and told its file
// afterwards, for getFile(), through its private member: an explicit
// instantiation may name one (access is not checked there).
struct FileMemberKey
{
};

auto fileMember(FileMemberKey) noexcept;

template <auto member>
struct FileMemberAccess
{
    friend auto fileMember(FileMemberKey) noexcept { return member; }
};

template struct FileMemberAccess<&juce::PropertiesFile::file>;
} // namespace

SettingsFile::SettingsFile(const juce::File& file, juce::PropertiesFile::Options options)
    : detail::SettingsLock(file), juce::PropertiesFile(juce::File(), adjusted(options))
{
    this->*fileMember({}) = file;

    // A file that cannot be read or is refused leaves the settings empty.
    const juce::ScopedLock sl(getLock());
    readPropertiesFile(settingsFile, getAllProperties());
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
    readPropertiesFile(settingsFile, merged);

    for (auto& key : current.getAllKeys())
        if (!base.containsKey(key) || base[key] != current[key])
            merged.set(key, current[key]);

    for (auto& key : base.getAllKeys())
        if (!current.containsKey(key))
            merged.remove(juce::StringRef(key));

    getAllProperties() = merged;

    if (!writePropertiesFile(settingsFile, merged))
        return false;

    setNeedsToBeSaved(false);
    base = merged;
    return true;
}

bool SettingsFile::reloadMerged()
{
    const juce::InterProcessLock::ScopedLockType interProcess(processLock);

    if (!interProcess.isLocked())
        return false;

    const juce::ScopedLock sl(getLock());
    juce::StringPairArray onDisk(false);

    if (!readPropertiesFile(settingsFile, onDisk))
        return false;

    for (auto& key : onDisk.getAllKeys())
    {
        getAllProperties().set(key, onDisk[key]);
        base.set(key, onDisk[key]);
    }

    return true;
}

} // namespace settings
