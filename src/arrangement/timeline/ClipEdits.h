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

/** The wanted length as the sequencer's arrangement allows it at the position; 3840 without its lane. */
std::int64_t defaultClipLength(Body& body, int operatorId, std::int64_t position, std::int64_t wanted);
} // namespace timeline
