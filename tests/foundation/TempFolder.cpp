#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

const juce::File& testHome()
{
    static const juce::File home = []
    {
        auto folder = uniqueFolder("tav-foundation-home");
        folder.getChildFile(".config").createDirectory();
        folder.getChildFile(".local/share").createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", folder.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
        setenv("XDG_DATA_HOME", folder.getChildFile(".local/share").getFullPathName().toRawUTF8(), 1);
        return folder;
    }();

    return home;
}

namespace
{
// Made at start-up, so the environment is set before any test runs; removes
// the temporary home when the program ends.
struct TestHomeCleanup
{
    TestHomeCleanup() { testHome(); }
    ~TestHomeCleanup() { testHome().deleteRecursively(); }
} cleanup;
} // namespace
