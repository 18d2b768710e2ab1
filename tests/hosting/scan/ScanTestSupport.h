#pragma once

#include "support/TempFolder.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace scantest
{

/** Points HOME at a fresh folder for the test's life, so the plug-in cache and pedal file land there. */
class ScopedHome
{
public:
    ScopedHome()
    {
        if (const char* old = std::getenv("HOME"))
            previous = old;
        setenv("HOME", folder.get().getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (previous.isEmpty())
            unsetenv("HOME");
        else
            setenv("HOME", previous.toRawUTF8(), 1);
    }

    const juce::File& get() const noexcept { return folder.get(); }
    juce::File cacheFile() const { return folder / "Sorvix/Tavrelion/Tavrelion.plugin-cache-i386"; }

private:
    testsupport::TempFolder folder{"tav-scan-home"};
    juce::String previous;
};

/** Adds options to ASAN_OPTIONS for the servers the test starts (this process has read its own already);
    outside the AddressSanitizer build nobody reads them. */
class ScopedServerSanitizerOptions
{
public:
    explicit ScopedServerSanitizerOptions(const char* options)
    {
        const char* old = std::getenv("ASAN_OPTIONS");
        hadOld = old != nullptr;
        if (hadOld)
            previous = old;
        const auto combined = previous.isEmpty() ? juce::String(options) : previous + ":" + options;
        setenv("ASAN_OPTIONS", combined.toRawUTF8(), 1);
    }

    ~ScopedServerSanitizerOptions()
    {
        if (hadOld)
            setenv("ASAN_OPTIONS", previous.toRawUTF8(), 1);
        else
            unsetenv("ASAN_OPTIONS");
    }

private:
    bool hadOld = false;
    juce::String previous;
};

} // namespace scantest
