/*
 * Keeps one process-wide wrapper number in an atomic and translates between that number, JUCE's
 * enum and short names. The setter stores what it is given, so a JUCE value must pass through
 * toProgramWrapperType first; otherwise isStandaloneWrapper, which compares with 7, would test the
 * wrong numbering.
 */
#include "core/WrapperType.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace
{
std::atomic<int> programWrapperType{0};
}

int getProgramWrapperType() noexcept
{
    return programWrapperType.load(std::memory_order_acquire);
}

bool isStandaloneWrapper() noexcept
{
    return getProgramWrapperType() == 7;
}

void setProgramWrapperType(int wrapperType) noexcept
{
    // Pairs with the acquire load in getProgramWrapperType: a thread that reads this number also
    // sees what the writer stored before it.
    programWrapperType.store(wrapperType, std::memory_order_release);
}

const char* getWrapperTypeName(int wrapperType) noexcept
{
    switch (wrapperType)
    {
    case 1:
        return "vst";
    case 2:
        return "vst3";
    case 3:
        return "au";
    case 4:
        return "au3";
    case 5:
        return "rtas";
    case 6:
        return "aax";
    case 7:
        return "standalone";
    default:
        return "undefined";
    }
}

int toProgramWrapperType(int juceWrapperType) noexcept
{
    switch ((juce::AudioProcessor::WrapperType)juceWrapperType)
    {
    case juce::AudioProcessor::wrapperType_VST:
        return 1;
    case juce::AudioProcessor::wrapperType_VST3:
        return 2;
    case juce::AudioProcessor::wrapperType_AudioUnit:
        return 3;
    case juce::AudioProcessor::wrapperType_AudioUnitv3:
        return 4;
    case juce::AudioProcessor::wrapperType_AAX:
        return 6;
    case juce::AudioProcessor::wrapperType_Standalone:
        return 7;
    // No case yields 5, so "rtas" is never reached from a JUCE type.
    default:
        return 0;
    }
}

bool isDefaultPresetEnabled(int) noexcept
{
    return false;
}
