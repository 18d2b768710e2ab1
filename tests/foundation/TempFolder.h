#pragma once

#include <juce_core/juce_core.h>

/** Creates a folder under the system's temporary folder whose name no other
    test process (ctest runs them side by side) can pick as well.
*/
juce::File uniqueFolder(const juce::String& prefix);

/** A fresh folder under the system's temporary folder, removed with
    everything in it when the test ends.
*/
class TempFolder
{
public:
    TempFolder() : folder(uniqueFolder("tav-foundation-test")) {}

    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/(const juce::String& path) const { return folder.getChildFile(path); }

private:
    juce::File folder;
};

/** Points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME of this test program at a
    temporary home, so that the process-wide log and resources never touch the
    real one. Done once, before any test runs.
*/
const juce::File& testHome();
