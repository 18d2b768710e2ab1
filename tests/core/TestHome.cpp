#include "TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
juce::File makeHome()
{
    auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                    .getChildFile("tav-core-tests-" + juce::String(juce::Time::currentTimeMillis()) + "-" +
                                  juce::String(juce::Random::getSystemRandom().nextInt()));
    home.createDirectory();
    for (auto [name, sub] : {std::pair{"HOME", ""}, std::pair{"XDG_CONFIG_HOME", ".config"},
                             std::pair{"XDG_DATA_HOME", ".local/share"}})
    {
        auto folder = home.getChildFile(sub);
        folder.createDirectory();
        setenv(name, folder.getFullPathName().toRawUTF8(), 1);
    }
    return home;
}

// Sets the home before any test reads the environment. Run from the test framework rather
// than by a static object: the folder's unique name reads JUCE's clock and random source,
// whose statics may not be initialised yet during static start-up.
class TestHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { getTestHome(); }
};

[[maybe_unused]] auto* const testHomeEnvironment = ::testing::AddGlobalTestEnvironment(new TestHomeEnvironment);
} // namespace

juce::File getTestHome()
{
    static const juce::File home = makeHome();
    return home;
}
