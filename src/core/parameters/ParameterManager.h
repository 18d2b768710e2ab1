#pragma once

#include "foundation/parameters/ParameterReader.h"

#include <juce_core/juce_core.h>

#include <vector>

/**
    What operators and editors may change of the host parameters' set-up once
    the core has made them: group links and the target mapping. Message thread.
*/
class ParameterConfiguration
{
public:
    virtual ~ParameterConfiguration() = default;

    /** Marks the group's members linked; with the group's sync flag set, the
        first member's value is passed to the others first.
    */
    virtual void linkGroup(int group) = 0;

    /** Clears the linked flag of every member. */
    virtual void unlinkGroup(int group) = 0;

    /** Sets the target mapping, then applies the current value again at offset 0. */
    virtual void setTargetRangeAndApply(int index, int curve, float min, float max) = 0;
};

/**
    The processor core's bank of host parameters: for each slot a name, a
    normalised value 0..1 with its default, the mapping of the value onto the
    engine (target range) and the way it is shown and typed in (display range,
    decimals, units).

    Curves are given by code (Curve); a value is mapped onto a range (min, max)
    as min + (max - min) * f(v), and the enum curve gives the step
    min(N, trunc((N + 1) * v)) with N = max truncated. Two values count as
    equal when they differ by less than 1e-6.

    Indices are not checked by callers; an index outside the slots reads as a
    fresh slot and writes nothing. Configuration (count, names, ranges,
    groups, keys) runs on the message thread during set-up. setValue() may run
    on any thread, the audio thread included: it neither allocates nor locks.
*/
class ParameterManager : public ParameterConfiguration
{
public:
    /** Curve codes of target and display mappings. */
    enum Curve : int
    {
        nullCurve = 0,
        linearCurve = 1,
        squaredCurve = 2,
        squareRootCurve = 3,
        cubedCurve = 4,
        cubeRootCurve = 5,
        enumCurve = 6
    };

    /** How getText() makes the display text. */
    enum TextKind : int
    {
        formattedText = 0, // the display value with the slot's decimals and units
        integerText = 1,   // the core's integer text for the truncated display value
        providedText = 2   // the core's value text for the display value
    };

    static constexpr float equalityTolerance = 1.0e-6f;

    /** Replaces all slots by n fresh ones. */
    virtual void setCount(int count) = 0;
    virtual int getCount() const = 0;

    /** The name is the base text when number < 0, else the base followed by the decimal number. */
    virtual void setName(int index, const juce::String& base, int number) = 0;

    /** A second attribute name accepted when the document reads "Parameters". */
    virtual void setSecondName(int index, const juce::String& name) = 0;

    virtual void setTargetRange(int index, int curve, float min, float max) = 0;
    virtual void setDisplay(int index, int curve, float min, float max, int decimals,
                            const juce::String& units) = 0;
    virtual void setTextKind(int index, int kind) = 0;

    /** Always true. */
    virtual bool hasParameter(int index) const = 0;

    /** 0 or 1: the pass in which the document restores the parameter. */
    virtual int getRestorePass(int index) const = 0;
    virtual void setRestorePass(int index, int pass) = 0;

    /** Extra characters ignored when an enumerated value is typed in. */
    virtual void setTrimCharacters(int index, const juce::String& characters) = 0;

    /** Appends a group; every member's group becomes the new group's index. */
    virtual void addGroup(bool sync, const std::vector<int>& members) = 0;

    virtual juce::String getName(int index) const = 0;
    virtual juce::String getSecondName(int index) const = 0;

    /** The display text of the current value. */
    virtual juce::String getText(int index) const = 0;

    /** With an enum display trunc(display max - display min) + 1, otherwise 2147483647. */
    virtual int getNumSteps(int index) const = 0;

    /** Normalised 0..1; any thread. */
    virtual float getValue(int index) const = 0;
    virtual float getDefaultValue(int index) const = 0;

    /** The index stored under the key, or -1. */
    virtual int findByKey(const ParameterKey& key) const = 0;

    /** The first key (in key order) stored for the index, or (0, 0). */
    virtual ParameterKey getKey(int index) const = 0;

    virtual float getDisplayMin(int index) const = 0;
    virtual float getDisplayMax(int index) const = 0;

    /** The default mapped through the display range; 0 for a curve code outside 1 to 6. */
    virtual float getDefaultDisplayValue(int index) const = 0;
    virtual juce::String getUnits(int index) const = 0;

    /** "null", "linear", "squared", "squareroot", "cubed", "cuberoot", "enum"; empty for other codes. */
    virtual juce::String getCurveName(int index) const = 0;

    /** The current value mapped through the display range; 0 for a curve code outside 1 to 6. */
    virtual float getDisplayValue(int index) const = 0;

    /** Sets the value from a value in the display range (limited to it). */
    virtual void setDisplayValue(int offset, int index, float plainValue) = 0;

    virtual void setDefaultValue(int index, float value) = 0;

    /** default = step / target max. */
    virtual void setDefaultStep(int index, int step) = 0;

    /** Whether the current value equals the default. */
    virtual bool isAtDefault(int index) const = 0;

    /** The normalised value (0..1) that a typed text stands for: the current
        value when the text does not parse. Does not set it.
    */
    virtual float textToValue(int index, const juce::String& text) const = 0;

    /** Stores key -> index unless the key is stored already (then nothing changes). */
    virtual void setKey(int index, const ParameterKey& key) = 0;

    /** Changes nothing; true. */
    virtual bool listNames() = 0;

    /** Limits the value to 0..1 and, unless it does not change (or stays on
        the same step of an enum target), stores it and applies it: mapped onto
        the target range it goes to the core at that sample offset, the
        document is marked modified and the change broadcaster raised. A value
        that is not a number is ignored. Any thread; no allocation, no lock.
    */
    virtual void setValue(int offset, int index, float value) = 0;

    /** The display text that a value would have (getText() gives it for the
        current value); for hosts that ask about values not yet set.
    */
    virtual juce::String getTextForValue(int index, float value) const = 0;
};
