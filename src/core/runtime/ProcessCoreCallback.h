#pragma once

#include <juce_core/juce_core.h>

/** What the editor's meters and about box read of the processor core. Any thread. */
class ProcessCoreCallback
{
public:
    virtual ~ProcessCoreCallback() = default;

    /** The unit-generator engine's version, as "major.minor.patch". */
    virtual juce::String getEngineVersion() const = 0;

    /** The voices the unit-generator engine plays now. */
    virtual int getNumActiveVoices() const = 0;
};
