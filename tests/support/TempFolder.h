#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{

/**
    Creates a folder under the system's temporary folder whose name no other
    test process (ctest runs them side by side) can pick as well; fails the test
    and gives an empty File when none can be made.
*/
inline juce::File uniqueFolder(const juce::String& prefix)
{
    const auto temp = juce::File::getSpecialLocation(juce::File::tempDirectory);

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        auto folder =
            temp.getChildFile(prefix + "-" + juce::String((int)getpid()) + "-" +
                              juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));

        // mkdir fails when the name is taken, so the folder is ours alone.
        if (mkdir(folder.getFullPathName().toRawUTF8(), 0755) == 0)
            return folder;
    }

    ADD_FAILURE() << "no temporary folder can be made in " << temp.getFullPathName();
    return {};
}

/** A fresh folder under the system's temporary folder, removed with everything in it when the test ends. */
class TempFolder
{
public:
    explicit TempFolder(const juce::String& prefix = "tav-test") : folder(uniqueFolder(prefix)) {}
    ~TempFolder() { folder.deleteRecursively(); }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/(const juce::String& path) const { return folder.getChildFile(path); }

private:
    juce::File folder;
};

} // namespace testsupport
