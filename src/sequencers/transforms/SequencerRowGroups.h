#pragma once

#include "sequencers/transforms/RowGroup.h"

/**
    The row-group tables of the sequencer kinds: which rows belong together
    for the edit scope, "Paste" and copy-and-paste matching. Each appends to
    the operator's table once, from its constructor.
*/
namespace seq
{

/** Groups 0 to 3 of every step sequencer: the timing rows, then one group per aux row with its trigger row.
 */
void addCommonRowGroups(transform::RowGroups& groups);

/** Group 4 of the mono sequencer: pitch, trigger, velocity, octave, gate, probability. */
void addMonoRowGroups(transform::RowGroups& groups);

/** Group 4 of the poly sequencer: the pitch grid, velocity, octave, gate, probability. */
void addPolyRowGroups(transform::RowGroups& groups);

/** Groups 4 to 11 of the grid sequencer, one movable group per part. */
void addGridRowGroups(transform::RowGroups& groups);

/** The arpeggiator's table: groups 0 to 3 as above, then its note rows as group 4. */
void addArpeggiatorRowGroups(transform::RowGroups& groups);

} // namespace seq
