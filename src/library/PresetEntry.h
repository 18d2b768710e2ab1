#pragma once

#include <juce_core/juce_core.h>

namespace presetfinder
{

/** One preset found in the library, named by a tagged path the preset loader opens. */
struct PresetEntry
{
    enum Kind
    {
        hostBankProgram = 0, ///< "[BkCk]/N"
        factoryProgram = 1,  ///< "[Fact]/N"
        userPreset = 2,      ///< "[User]/…/file"
        userBankProgram = 3, ///< "[UsBk]/…/file/N"
        fxbBankProgram = 4,  ///< "[UsFb]/…/file/N"
        fxProgram = 5        ///< "[UsFb]/…/file/0" or "[UsFp]/…/file"
    };

    juce::String path;
    juce::String place; ///< "[Fact]", "[BkCk]" or the tagged user folder that was listed
    juce::String name;
    juce::String tags;
    juce::String author;
    juce::String notes;
    int kind = userPreset;
    bool inBank = false;
    bool isUser = false;
    juce::int64 modified = 0; ///< milliseconds since 1970 for user presets
};

} // namespace presetfinder
