/*
 * Works out the home, configuration and data folders from environment variables, with a default
 * for each. Home is settled first, because relative paths for the other two are resolved against
 * it.
 */
#include "foundation/settings/BaseFolders.h"

#include <cstdlib>

namespace
{
juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable becomes an empty string, so callers treat unset and empty alike.
    return value != nullptr ? juce::String::fromUTF8(value) : juce::String();
}

juce::File fromHome(const juce::File& home, const juce::String& path)
{
    // With home /home/u, "conf" gives /home/u/conf, while "/etc/conf" is used as it stands.
    return juce::File::isAbsolutePath(path) ? juce::File(path) : home.getChildFile(path);
}
} // namespace

BaseFolders BaseFolders::fromEnvironment()
{
    BaseFolders folders;
    const auto home = environment("HOME");
    // juce::File expects an absolute path, so an empty or relative HOME falls back to the system's
    // folder.
    folders.home = juce::File::isAbsolutePath(home)
                       ? juce::File(home)
                       : juce::File::getSpecialLocation(juce::File::userHomeDirectory);

    const auto config = environment("XDG_CONFIG_HOME");
    folders.config = fromHome(folders.home, config.isNotEmpty() ? config : juce::String(".config"));

    const auto data = environment("XDG_DATA_HOME");
    folders.data = fromHome(folders.home, data.isNotEmpty() ? data : juce::String(".local/share"));
    return folders;
}
