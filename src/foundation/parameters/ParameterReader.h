#pragma once

#include <juce_core/juce_core.h>

/** A key of two integers under which a host parameter can be found; ordered by
    the first integer, then the second.
*/
struct ParameterKey
{
    int first = 0;
    int second = 0;

    bool operator==(const ParameterKey& other) const noexcept
    {
        return first == other.first && second == other.second;
    }
    bool operator!=(const ParameterKey& other) const noexcept { return !operator==(other); }
    bool operator<(const ParameterKey& other) const noexcept
    {
        return first != other.first ? first < other.first : second < other.second;
    }
};

/**
    How the rest of the program reads the host parameters: implemented by the
    processor core over its parameter manager. Indices run from 0 to
    getNumParameters() - 1. The values are readable from any thread; names and
    texts belong to the message thread.
*/
class ParameterReader
{
public:
    virtual ~ParameterReader() = default;

    virtual int getNumParameters() const = 0;
    virtual juce::String getParameterName(int index) const = 0;

    /** The normalised value (0..1) that the typed text stands for; the current
        value when the text means nothing. Does not set it.
    */
    virtual float getParameterValueForText(int index, const juce::String& text) const = 0;

    /** The index stored under the key, or -1. */
    virtual int findParameterForKey(const ParameterKey& key) const = 0;

    /** The first key of the parameter, or (0, 0). */
    virtual ParameterKey getParameterKey(int index) const = 0;

    /** Normalised 0..1; any thread. */
    virtual float getParameterValue(int index) const = 0;
    virtual float getParameterDefaultValue(int index) const = 0;

    /** The display text of the current value. */
    virtual juce::String getParameterText(int index) const = 0;

    /** 0x7FFFFFFF for a continuous parameter. */
    virtual int getParameterNumSteps(int index) const = 0;

    virtual juce::String getParameterExtraText(int index, int variant) const = 0;
    virtual juce::String getParameterTextForValue(int index, float value) const = 0;
    virtual juce::String getParameterFullText(int index, int variant) const = 0;
};
