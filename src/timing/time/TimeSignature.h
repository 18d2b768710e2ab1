#pragma once

#include <cstdint>

namespace metre
{

/** Ticks in one quarter note; every position in the system counts these from the song start. */
constexpr int ticksPerQuarter = 960;

/**
    Beats per bar and the note value of one beat. A plain value.

    The document accepts numerators 1 to 127 and denominators 1, 2, 4, 8, 16 and
    32; editors pass what the user typed through clampNumerator and
    roundDenominator before making an edit.
*/
struct TimeSignature
{
    TimeSignature() = default;
    TimeSignature(int num, int denom) noexcept : numerator(num), denominator(denom) {}

    std::int32_t numerator = 4;
    std::int32_t denominator = 4;

    int getNumerator() const noexcept { return numerator; }
    double barLengthQuarters() const noexcept { return numerator * (4.0 / denominator); }
    double beatLengthQuarters() const noexcept { return 4.0 / denominator; }
    std::int32_t barTicks() const noexcept { return static_cast<std::int32_t>(barLengthQuarters() * 960.0); }
    std::int32_t beatTicks() const noexcept
    {
        return static_cast<std::int32_t>(beatLengthQuarters() * 960.0);
    }

    bool operator==(const TimeSignature& other) const noexcept
    {
        return numerator == other.numerator && denominator == other.denominator;
    }
    bool operator!=(const TimeSignature& other) const noexcept { return !(*this == other); }
};

/** A tempo in quarter notes per minute; equal only as numbers (NaN equals nothing). */
struct Tempo
{
    explicit Tempo(double beatsPerMinute) noexcept : bpm(beatsPerMinute) {}

    double bpm;

    bool operator==(const Tempo& other) const noexcept { return bpm == other.bpm; }
    bool operator!=(const Tempo& other) const noexcept { return !(bpm == other.bpm); }
};

/** The range of tempos that the editors offer and that a loaded document is clamped into. */
constexpr double minTempo = 1.0;
constexpr double maxTempo = 999.0;

/** Highest 0-based bar index that a document may name; keeps every tick of a bar far inside 64 bits. */
constexpr std::int32_t maxBarIndex = 999999;

/** 1 for n <= 0, 127 above 127, else n. */
int clampNumerator(int n) noexcept;

/** The accepted denominator at or above d: 1, 2, 4, 8, 16, else 32. */
int roundDenominator(int d) noexcept;

/** The tempo moved into minTempo..maxTempo; NaN becomes minTempo. */
double clampTempo(double bpm) noexcept;

/** True for numerator 1 to 127 and a denominator of 1, 2, 4, 8, 16 or 32. */
bool isAcceptedSignature(const TimeSignature& signature) noexcept;

} // namespace metre
