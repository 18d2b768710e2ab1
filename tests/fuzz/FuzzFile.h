#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

/** A file of this process in memory-backed temporary storage, for readers
    that take a path: each input replaces its content.
*/
inline const juce::File& fuzzFile(const char* extension)
{
    static const juce::File folder = juce::File("/dev/shm").isDirectory()
                                         ? juce::File("/dev/shm")
                                         : juce::File::getSpecialLocation(juce::File::tempDirectory);
    static const juce::File file =
        folder.getChildFile("tav-fuzz-" + juce::String(getpid())).withFileExtension(extension);
    return file;
}

inline const juce::File& writeFuzzFile(const char* extension, const uint8_t* data, size_t size)
{
    const auto& file = fuzzFile(extension);
    file.replaceWithData(data, size);
    return file;
}
