#pragma once

class Pattern;
class RtPatterns;
class SeqPositionCalc;

/**
    Which pattern of a step sequencer an edit from an inlet or a mapping goes
    to now: the pattern chosen through "write pattern index", else the one
    playing, else the one about to play, else the one open in the editor when
    the newest snapshot was made. Answered anew on every call.

    Audio thread only; no allocation.
*/
class PatternResolver
{
public:
    explicit PatternResolver(const SeqPositionCalc& positionCalc) noexcept : position(positionCalc) {}

    void setSnapshot(const RtPatterns* newest) noexcept { snapshot = newest; }
    void setPatternIndex(int index) noexcept { patternIndex = index; }
    int getPatternIndex() const noexcept { return patternIndex; }

    /** Null when there is no pattern at all. */
    Pattern* resolve() const noexcept;

private:
    const SeqPositionCalc& position;
    const RtPatterns* snapshot = nullptr;
    int patternIndex = -1;
};
