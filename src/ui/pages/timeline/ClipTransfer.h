#pragma once

#include "arrangement/ArrObjectSelection.h"
#include "patterns/ClipSet.h"

#include <cstdint>
#include <vector>

class Body;
class CompoundAction;
class Patch;

/**
    The clips and curve stretches that copy, cut, duplicate, paste and drag and
    drop hand between the timeline and the other views, as launch-grid cells
    and curve extracts. Message thread.
*/
namespace timeline
{
using ArrangeCells = pattern::ClipSet;
using Cells = std::vector<pattern::CellUpdate>;

/** Most cells one paste or drop takes; a larger payload changes nothing. */
constexpr size_t maxTransferCells = 65536;
/** The last tick a pasted or dropped clip or curve may reach; data beyond it changes nothing. */
constexpr std::int64_t maxTransferTick = std::int64_t(1) << 48;

/**
    The selected clips, grouped by sequencer and ordered by start, and one
    extract per curve with selected elements: every segment from its first to
    its last selected element, selected or not.
*/
ArrangeCells selectionToCells(Body& body);

/** The drag description of the selected clips: their cells, ordered by start, as cell JSON; "" for none. */
juce::String clipDragDescription(Body& body);

/** The drag image's text: the pattern's name of a single selected clip, else the number of clips. */
juce::String clipDragBadgeText(Body& body);

/** "ARRANGE//" and the selection's cells onto the core's clipboard; an empty selection leaves it alone. */
void copySelection(Body& body);

/** The selection pasted again right after its own end, as one undo step. */
void duplicateSelection(Body& body);

/**
    The clip cells of sequencers that have a lane component here, each given a
    length (its pattern's when missing), an offset (end to end per sequencer
    when missing) and a start (the offset when missing). Cells of other kinds,
    of modules without a lane component or of patterns the sequencer lacks
    are left out.
*/
Cells completeDroppedCells(Body& body, const Cells& cells);

/** Per sequencer, in order of first appearance, the adds of its cells' clips, broadcasting its arrangement.
 */
void addClipsFromCells(Body& body, Patch& patch, CompoundAction& compound, const Cells& cells);

/** Selects the clips starting where the cells start, and the curve elements; nothing found keeps the
 * selection.
 */
void selectPlacedClips(Body& body, const Cells& cells,
                       const arrange::ArrObjectSelection::CurveElements& elements);

/**
    The cells' clips and the curve extracts into the document as one undo
    step, selecting what was made. A single extract goes into the curve of
    the automation lane under the pointer when intoHoveredLane is set; every
    other one into its own curve. Refused with a warning, nothing changed,
    when a clip would overlap a clip or a curve stretch would cover a node;
    refused silently beyond the document's limits (cells, curves, segments
    of a curve, ticks). Returns whether anything was made.
*/
bool pasteArrangeData(Body& body, ArrangeCells data, bool intoHoveredLane);
} // namespace timeline
