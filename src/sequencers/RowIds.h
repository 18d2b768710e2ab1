#pragma once

#include "timing/steps/RowId.h"

#include <cstdint>

/**
    The keys of every row a step sequencer's patterns or the arpeggiator
    have, fixed at compile time. Each is the key rowIdOf() gives the row's
    name (the code points of a name hashed as h = 31 h + c in unsigned 32
    bits); the names here are plain ASCII, so the two always agree.
*/
namespace rowids
{

constexpr RowId keyOf(const char* name) noexcept
{
    std::uint32_t h = 0;
    for (; *name != 0; ++name)
        h = 31u * h + static_cast<unsigned char>(*name);
    return static_cast<RowId>(h);
}

// Every step-sequencer pattern.
inline constexpr RowId multiplyRow = keyOf("multiplyRow");
inline constexpr RowId divideRow = keyOf("divideRow");
inline constexpr RowId countRow = keyOf("countRow");
inline constexpr RowId speedRow = keyOf("speedRow");
inline constexpr RowId auxRow[3] = {keyOf("aux1Row"), keyOf("aux2Row"), keyOf("aux3Row")};
inline constexpr RowId auxTriggerRow[3] = {keyOf("aux1TriggerRow"), keyOf("aux2TriggerRow"),
                                           keyOf("aux3TriggerRow")};

// Aux, mono and poly patterns.
inline constexpr RowId probabilityRow = keyOf("probabilityRow");
inline constexpr RowId octaveRow = keyOf("octaveRow");
inline constexpr RowId velocityRow = keyOf("velocityRow");
inline constexpr RowId gateRow = keyOf("gateRow");

// Mono patterns.
inline constexpr RowId triggerRow = keyOf("triggerRow");
inline constexpr RowId pitchRow = keyOf("pitchRow");

// Poly patterns: the grid of 128 pitches.
inline constexpr RowId pitches = keyOf("pitches");

// Grid patterns: the grid of eight parts and each part's rows.
inline constexpr RowId onCells = keyOf("onCells");
inline constexpr RowId partVelocityRow[8] = {keyOf("velocity0Row"), keyOf("velocity1Row"), keyOf("velocity2Row"),
                                             keyOf("velocity3Row"), keyOf("velocity4Row"), keyOf("velocity5Row"),
                                             keyOf("velocity6Row"), keyOf("velocity7Row")};
inline constexpr RowId partGateRow[8] = {keyOf("gate0Row"), keyOf("gate1Row"), keyOf("gate2Row"),
                                         keyOf("gate3Row"), keyOf("gate4Row"), keyOf("gate5Row"),
                                         keyOf("gate6Row"), keyOf("gate7Row")};
inline constexpr RowId partProbabilityRow[8] = {
    keyOf("probability0Row"), keyOf("probability1Row"), keyOf("probability2Row"), keyOf("probability3Row"),
    keyOf("probability4Row"), keyOf("probability5Row"), keyOf("probability6Row"), keyOf("probability7Row")};

// The arpeggiator's own rows besides those named above.
inline constexpr RowId sourceNoteRow = keyOf("sourceNoteRow");
inline constexpr RowId velocityOverrideRow = keyOf("velocityOverrideRow");
inline constexpr RowId velocityModRow = keyOf("velocityModRow");

/** The 19 rows of the arpeggiator, in its order. */
inline constexpr RowId arpeggiatorRows[19] = {
    triggerRow,       pitchRow,         octaveRow,         sourceNoteRow,     velocityRow,
    velocityOverrideRow, velocityModRow, gateRow,          multiplyRow,       divideRow,
    countRow,         speedRow,         probabilityRow,    auxRow[0],         auxRow[1],
    auxRow[2],        auxTriggerRow[0], auxTriggerRow[1],  auxTriggerRow[2]};

} // namespace rowids
