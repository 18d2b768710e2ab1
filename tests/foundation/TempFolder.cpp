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
// Sets the temporary home before any test runs and removes it when they are done. Run from
// the test framework rather than by a static object: making the folder's unique name reads
// JUCE's clock, whose statics may not be initialised yet during static start-up.
class TestHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { testHome(); }
    void TearDown() override { testHome().deleteRecursively(); }
};

[[maybe_unused]] auto* const testHomeEnvironment = ::testing::AddGlobalTestEnvironment(new TestHomeEnvironment);
} // namespace
