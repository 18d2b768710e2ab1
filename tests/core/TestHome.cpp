#include "TestHome.h"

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

// Set while the program loads, before any test reads the environment.
const juce::File testHome = makeHome();
} // namespace

juce::File getTestHome()
{
    return testHome;
}
