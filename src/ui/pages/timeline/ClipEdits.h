#pragma once

#include <cstdint>
#include <set>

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

/** copySelection (ClipTransfer.h), then deleteSelection. */
void cutSelection(Body& body);

/**
    The clips and curve stretches of an "ARRANGE" clipboard, shifted so that
    the earliest starts at the position, pasted as pasteArrangeData does
    (ClipTransfer.h), a single stretch into the hovered automation lane.
    Payloads over 16 MiB or 65,536 cells change nothing; cells of modules
    that are no sequencer lane of this document (a copy from another
    document) or of patterns they do not have are left out.
*/
void pasteAt(Body& body, std::int64_t position);

/** The wanted length as the sequencer's arrangement allows it at the position; 3840 without its lane. */
std::int64_t defaultClipLength(Body& body, int operatorId, std::int64_t position, std::int64_t wanted);
/**
    Every selected clip of a shared pattern gets its own copy of that pattern:
    one copy per pattern and sequencer, at the free indices from 0 upward, so
    the clips left unselected keep the original. Selects the converted clips
    and opens the copy of each sequencer's lowest pattern for editing.
*/
void convertAliasesToNewPatterns(Body& body);

/** The lane's selected clips play the pattern, which is then open for editing. */
void replacePattern(Body& body, StepSeqLaneComp& lane, int patternIndex);

/** A new pattern at the first free index, played by the lane's selected clips and open for editing. */
void replaceWithNewPattern(Body& body, StepSeqLaneComp& lane);

/** Selects exactly the lane's clips that start at the ticks. */
void selectClipsAt(Body& body, StepSeqLaneComp& lane, const std::set<std::int64_t>& starts);
} // namespace timeline
