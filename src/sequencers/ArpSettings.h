#pragma once

#include <cstdint>

namespace arp
{

/**
    The flat record the arpeggiator's engine plays from: the operator's
    attributes and their modulations, summed and clamped once per tick, and
    read-only views of the per-step rows.

    Each row view covers steps 0 to numSteps - 1 in the row's raw storage: bit
    rows hold step s in bit s mod 8 of byte s / 8, the others one byte a step,
    signed where the type says so. The views are refreshed lazily: the first
    row read after the owner marks them stale copies what changed since the last
    copy, so the engine's many reads during a step are plain memory reads.

    Audio thread only; nothing here allocates or blocks.
*/
class Settings
{
public:
    virtual ~Settings() = default;

    virtual const std::uint8_t* triggerRow() = 0;
    virtual const std::uint8_t* multiplyRow() = 0;
    virtual const std::uint8_t* divideRow() = 0;
    virtual const std::uint8_t* countRow() = 0;
    virtual const std::int8_t* octaveRow() = 0;
    virtual const std::int8_t* pitchRow() = 0;
    virtual const std::uint8_t* sourceNoteRow() = 0;
    virtual const std::uint8_t* velocityRow() = 0;
    virtual const std::uint8_t* velocityOverrideRow() = 0;
    virtual const std::int8_t* velocityModRow() = 0;
    virtual const std::uint8_t* gateRow() = 0;
    virtual const std::uint8_t* speedRow() = 0;
    virtual const std::uint8_t* probabilityRow() = 0;

    /** Bit `step` of a bit row's storage. */
    static bool bitAt(const std::uint8_t* bits, int step) noexcept
    {
        return ((bits[step >> 3] >> (step & 7)) & 1) != 0;
    }

    bool retrigger = false;
    std::int32_t channel = 1;
    std::int32_t numSteps = 16;
    std::int32_t begin = 0; ///< within 0 .. numSteps - 1
    std::int32_t end = 15;  ///< within 0 .. numSteps - 1
    double duration = 12;   ///< index into the step-length table
    std::int32_t octaveRangeLow = -48;
    std::int32_t octaveRangeHigh = 48;
    std::int32_t triggerMode = 0; ///< "None", "Always On", "Always Off", "Invert"
    std::int32_t release = 0;     ///< "Immediately", "After Note"
    double transpose = 0;         ///< semitones, octaves included
    double gateModulation = 0;
    double velocityModulation = 0;
    std::int32_t sourceNoteModulation = 0;
    std::int32_t multiply = 1;
    std::int32_t divide = 1;
    std::int32_t countModulation = 0;
    std::int32_t probabilityModulation = 0;
    double speed = 100;
    bool rowsStale = true;
};

} // namespace arp
