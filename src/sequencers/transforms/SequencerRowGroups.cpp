/*
 * Builds the tables that say which sequencer rows are edited, moved and matched together. Each
 * function appends groups to the caller's table and clears nothing, so a second call would add the
 * same groups again. Numbers 0 to 3 go to the timing and aux rows, and the kind-specific functions
 * start at 4. The category strings link the tables: paste pairs rows by them, so equal spelling
 * across functions matters.
 */
#include "sequencers/transforms/SequencerRowGroups.h"

#include "sequencers/RowIds.h"

namespace seq
{

using transform::RowGroup;
using transform::RowRef;

void addCommonRowGroups(transform::RowGroups& groups)
{
    RowGroup timing(0);
    timing.addRef(RowRef::valueRow(rowids::multiplyRow, "multiply"));
    timing.addRef(RowRef::valueRow(rowids::divideRow, "divide"));
    timing.addRef(RowRef::valueRow(rowids::countRow, "count"));
    timing.addRef(RowRef::valueRow(rowids::speedRow, "speed"));
    groups.push_back(timing);

    // One group per aux row, numbered after timing: i = 0 gives group 1 and i = 2 gives group 3,
    // which leaves 4 as the next number.
    for (int i = 0; i < 3; ++i)
    {
        RowGroup aux(1 + i);
        aux.addRef(RowRef::valueRow(rowids::auxRow[i], "aux"));
        aux.addRef(RowRef::valueRow(rowids::auxTriggerRow[i], "trigger"));
        groups.push_back(aux);
    }
}

void addMonoRowGroups(transform::RowGroups& groups)
{
    RowGroup notes(4);
    notes.addRef(RowRef::valueRow(rowids::pitchRow, "pitch"));
    notes.addRef(RowRef::valueRow(rowids::triggerRow, "trigger"));
    notes.addRef(RowRef::valueRow(rowids::velocityRow, "velocity"));
    notes.addRef(RowRef::valueRow(rowids::octaveRow, "octave"));
    notes.addRef(RowRef::valueRow(rowids::gateRow, "gate"));
    notes.addRef(RowRef::valueRow(rowids::probabilityRow, "probability"));
    groups.push_back(notes);
}

void addPolyRowGroups(transform::RowGroups& groups)
{
    RowGroup notes(4);
    // "pitches" differs from the mono table's "pitch", so the grid and the single pitch row don't
    // match by category, while velocity, octave, gate and probability do.
    notes.addRef(RowRef::grid(rowids::pitches, "pitches", 128));
    notes.addRef(RowRef::valueRow(rowids::velocityRow, "velocity"));
    notes.addRef(RowRef::valueRow(rowids::octaveRow, "octave"));
    notes.addRef(RowRef::valueRow(rowids::gateRow, "gate"));
    notes.addRef(RowRef::valueRow(rowids::probabilityRow, "probability"));
    groups.push_back(notes);
}

void addGridRowGroups(transform::RowGroups& groups)
{
    for (int part = 0; part < 8; ++part)
    {
        // Part 0 becomes group 4 and part 7 group 11; movableIndex keeps the bare part number, 0
        // to 7.
        RowGroup group(4 + part);
        group.movable = true;
        group.movableIndex = part;
        // All eight parts share the one onCells grid, each taking the sub-row equal to its part
        // number, whereas the value rows below are separate per part.
        group.addRef(RowRef::gridSubRow(rowids::onCells, "cells", part));
        group.addRef(RowRef::valueRow(rowids::partVelocityRow[part], "velocity"));
        group.addRef(RowRef::valueRow(rowids::partGateRow[part], "gate"));
        group.addRef(RowRef::valueRow(rowids::partProbabilityRow[part], "probability"));
        groups.push_back(group);
    }
}

void addArpeggiatorRowGroups(transform::RowGroups& groups)
{
    // Adds groups 0 to 3 itself, so a caller must not also call addCommonRowGroups on the same
    // table.
    addCommonRowGroups(groups);

    RowGroup notes(4);
    notes.addRef(RowRef::valueRow(rowids::pitchRow, "pitch"));
    notes.addRef(RowRef::valueRow(rowids::octaveRow, "octave"));
    notes.addRef(RowRef::valueRow(rowids::triggerRow, "trigger"));
    notes.addRef(RowRef::valueRow(rowids::gateRow, "gate"));
    notes.addRef(RowRef::valueRow(rowids::velocityRow, "velocity"));
    notes.addRef(RowRef::valueRow(rowids::velocityOverrideRow, "velocity override"));
    notes.addRef(RowRef::valueRow(rowids::velocityModRow, "+velocity"));
    notes.addRef(RowRef::valueRow(rowids::sourceNoteRow, "source note"));
    notes.addRef(RowRef::valueRow(rowids::probabilityRow, "probability"));
    groups.push_back(notes);
}

} // namespace seq
