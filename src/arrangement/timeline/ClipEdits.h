#pragma once

#include <cstdint>

class Body;
class StepSeqLaneComp;

/**
    The clip and curve edits of the timeline's lane area: each is one undoable
    compound performed through the action handler, and selects what it made.
    Message thread.
*/
namespace timeline
{
/** The clips and curve segments selected in the body go (segment 0 stays; later points keep their ticks). */
void deleteSelection(Body& body);

/** A new pattern of the sequencer with a clip of it at the position, when the room is free. */
void newPatternAt(Body& body, StepSeqLaneComp& lane, std::int64_t position);

/** A clip of the existing pattern at the position, when the pattern exists and the room is free. */
void insertClipAt(Body& body, StepSeqLaneComp& lane, int patternIndex, std::int64_t position);

/** The selected clips onto the core's clipboard as "ARRANGE//" and their cells, ordered by start. */
void copySelection(Body& body);

/** copySelection, then deleteSelection. */
void cutSelection(Body& body);

/**
    The clips of an "ARRANGE" clipboard, shifted so that the earliest starts at
    the position, into their sequencers' lanes as one undo step, selected.
    Payloads over 16 MiB or 65,536 cells, and cells of modules that are no
    sequencer lane of this document (a copy from another document) or of
    patterns they do not have, change nothing; a paste that would overlap
    clips is refused with a warning.
*/
void pasteAt(Body& body, std::int64_t position);

/** The wanted length as the sequencer's arrangement allows it at the position; 3840 without its lane. */
std::int64_t defaultClipLength(Body& body, int operatorId, std::int64_t position, std::int64_t wanted);
} // namespace timeline
