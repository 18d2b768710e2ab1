/*
 * Typed access to the attributes of the step pattern kinds. Constructors create the attributes,
 * pass their ownership to the Pattern base and keep plain pointers, which the accessors return in
 * a mutable and a const form. Mono and poly share the pitch attributes through a common base, grid
 * has its own rows per part, and aux derives from Pattern directly, outside the note-playing
 * branch. Code that handles several kinds therefore has to reach the concrete class before it can
 * use an accessor that the common base lacks.
 */
#pragma once

#include "patterns/Pattern.h"

/** The common base of the note-playing kinds; adds nothing. */
class NoteStepSequencerPattern : public Pattern
{
protected:
    using Pattern::Pattern;
};

/** The pitch attributes of the mono and poly kinds; never made on its own. */
class PitchStepSequencerPattern : public NoteStepSequencerPattern
{
public:
    /* The accessors of this class return the stored pointer without a check. The attribute belongs
       to the pattern, so a caller must not delete it or use it after the pattern is gone. */
    RtStringAttr* scale() noexcept { return scaleAttr; }
    const RtStringAttr* scale() const noexcept { return scaleAttr; }
    AttrEnum* tonic() noexcept { return tonicAttr; }
    const AttrEnum* tonic() const noexcept { return tonicAttr; }
    CnAttrInt* transpose() noexcept { return transposeAttr; }
    const CnAttrInt* transpose() const noexcept { return transposeAttr; }
    CnAttrInt* octave() noexcept { return octaveAttr; }
    const CnAttrInt* octave() const noexcept { return octaveAttr; }
    RowAttr* velocityRow() noexcept { return velocityRowAttr; }
    const RowAttr* velocityRow() const noexcept { return velocityRowAttr; }
    RowAttr* octaveRow() noexcept { return octaveRowAttr; }
    const RowAttr* octaveRow() const noexcept { return octaveRowAttr; }
    RowAttr* gateRow() noexcept { return gateRowAttr; }
    const RowAttr* gateRow() const noexcept { return gateRowAttr; }
    RowAttr* probabilityRow() noexcept { return probabilityRowAttr; }
    const RowAttr* probabilityRow() const noexcept { return probabilityRowAttr; }
    ui::ViewTransform* verticalView() noexcept { return verticalViewAttr; }
    const ui::ViewTransform* verticalView() const noexcept { return verticalViewAttr; }

protected:
    /* Protected, so that only a derived kind can be built. verticalPosition is the starting
       position of the vertical view: 0.0 from the mono kind, 48.0 from the poly kind. */
    PitchStepSequencerPattern(int operatorId, int index, AsyncBroadcaster* changes, const PatternRanges& ranges,
                              double verticalPosition);

private:
    /* Not owning: the constructor body gives the objects away to the base and stores the addresses
       it gets back. Until then the pointers are null. */
    RtStringAttr* scaleAttr = nullptr;
    AttrEnum* tonicAttr = nullptr;
    CnAttrInt* transposeAttr = nullptr;
    CnAttrInt* octaveAttr = nullptr;
    RowAttr* velocityRowAttr = nullptr;
    RowAttr* octaveRowAttr = nullptr;
    RowAttr* gateRowAttr = nullptr;
    RowAttr* probabilityRowAttr = nullptr;
    ui::ViewTransform* verticalViewAttr = nullptr;
};

/** "MonoStep": one pitch and one trigger per step. */
class MonoStepSequencerPattern : public PitchStepSequencerPattern
{
public:
    MonoStepSequencerPattern(int operatorId, int index, AsyncBroadcaster* changes, const PatternRanges& ranges);

    AttrEnum* range() noexcept { return rangeAttr; }
    const AttrEnum* range() const noexcept { return rangeAttr; }
    /* Shares its name in storage, "pitchRow", with the poly kind's grid, but has another type; see
       pitches() there. */
    RowAttr* pitchRow() noexcept { return pitchRowAttr; }
    const RowAttr* pitchRow() const noexcept { return pitchRowAttr; }
    /* Kept apart from the pitch row, so switching a step's trigger off leaves its pitch value as
       it was. */
    RowAttr* triggerRow() noexcept { return triggerRowAttr; }
    const RowAttr* triggerRow() const noexcept { return triggerRowAttr; }

private:
    AttrEnum* rangeAttr = nullptr;
    RowAttr* pitchRowAttr = nullptr;
    RowAttr* triggerRowAttr = nullptr;
};

/** "PolyStep": a grid of 128 notes by 1024 steps, persisted as "pitchRow". */
class PolyStepSequencerPattern : public PitchStepSequencerPattern
{
public:
    PolyStepSequencerPattern(int operatorId, int index, AsyncBroadcaster* changes, const PatternRanges& ranges);

    /* Stands in for both the pitch and the trigger row of the mono kind: a cell that is on is a
       note at that step, so one step can hold several notes. */
    GridAttr* pitches() noexcept { return pitchesAttr; }
    const GridAttr* pitches() const noexcept { return pitchesAttr; }

private:
    GridAttr* pitchesAttr = nullptr;
};

/** "GridStep": eight parts, each with its on cells and velocity, gate and probability rows. */
class GridStepSequencerPattern : public NoteStepSequencerPattern
{
public:
    /* Sizes the three arrays, sets the number of grid rows and bounds the constructor's loop.
       Changing it also changes which row names are registered. */
    static constexpr int numParts = 8;

    GridStepSequencerPattern(int operatorId, int index, AsyncBroadcaster* changes, const PatternRanges& ranges);

    /* One grid serves the eight parts, a row for each, while velocity, gate and probability are
       separate row objects. */
    GridAttr* onCells() noexcept { return onCellsAttr; }
    const GridAttr* onCells() const noexcept { return onCellsAttr; }
    /** Parts 0 .. 7, unchecked. */
    RowAttr* velocityRow(int part) noexcept { return velocityRows[part]; }
    const RowAttr* velocityRow(int part) const noexcept { return velocityRows[part]; }
    /* The same limits hold as for velocityRow: the part goes straight into the array, so the
       caller keeps it below numParts. */
    RowAttr* gateRow(int part) noexcept { return gateRows[part]; }
    const RowAttr* gateRow(int part) const noexcept { return gateRows[part]; }
    RowAttr* probabilityRow(int part) noexcept { return probabilityRows[part]; }
    const RowAttr* probabilityRow(int part) const noexcept { return probabilityRows[part]; }

private:
    GridAttr* onCellsAttr = nullptr;
    /* Position n holds the row registered under the name built for part n. The braces make the
       entries null until the constructor's loop fills them. */
    RowAttr* velocityRows[numParts] = {};
    RowAttr* gateRows[numParts] = {};
    RowAttr* probabilityRows[numParts] = {};
};

/** "AuxStep": the common rows plus a probability row. */
class AuxStepSequencerPattern : public Pattern
{
public:
    AuxStepSequencerPattern(int operatorId, int index, AsyncBroadcaster* changes, const PatternRanges& ranges);

    /* Declared apart from the accessor of the same name in PitchStepSequencerPattern; the two
       classes share only Pattern, so one cannot be used through the other. */
    RowAttr* probabilityRow() noexcept { return probabilityRowAttr; }
    const RowAttr* probabilityRow() const noexcept { return probabilityRowAttr; }

private:
    RowAttr* probabilityRowAttr = nullptr;
};

/** "velocity", "gate" or "probability", the part number and "Row": "velocity0Row". */
juce::String velocityRowName(int part);
/* Parts count from 0 with no leading zero, so the last one is "gate7Row". The constructor
   registers the row under this very text, and a lookup by name has to build it the same way. */
juce::String gateRowName(int part);
juce::String probabilityRowName(int part);
