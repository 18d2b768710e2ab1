#pragma once

#include <juce_core/juce_core.h>

/**
    The host parameters in their own display range, for hosts that show a
    parameter's real minimum, maximum, units and curve. An index that names no
    parameter reads as a fresh one and a change of it is ignored. Message
    thread, except setParameterValueInRange, which any thread may call.
*/
class AUExtensions
{
public:
    virtual ~AUExtensions() = default;

    virtual float getParameterMinimum(int index) const = 0;
    virtual float getParameterMaximum(int index) const = 0;
    virtual float getParameterDefaultInRange(int index) const = 0;
    /** The units shown after the value. */
    virtual juce::String getParameterLabel(int index) const = 0;
    /** "null", "linear", "squared", "squareroot", "cubed", "cuberoot" or "enum". */
    virtual juce::String getParameterCurveName(int index) const = 0;
    virtual juce::String getParameterExtraText(int index, int variant) const = 0;
    virtual float getParameterValueInRange(int index) const = 0;
    /** Clamped into the display range like every other change; NaN is ignored. */
    virtual void setParameterValueInRange(int index, float value) = 0;
};
