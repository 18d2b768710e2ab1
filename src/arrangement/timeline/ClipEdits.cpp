/*
 * Builds the clip and curve edits of the lane area out of small undoable actions. Each edit checks
 * its conditions first and leaves the document alone when they fail; otherwise it wraps the
 * changes to each arrangement, curve or pattern container in a notifying action and hands the
 * whole to the action handler in one call. New clips are selected only after that call succeeds,
 * because their blocks are looked up from clips that the action creates. Copy and paste exchange
 * cells as JSON text, in which a cell names its sequencer by operator id.
 */
#include "arrangement/timeline/ClipEdits.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/AutomationCurves.h"
#include "arrangement/CurveActions.h"
#include "arrangement/timeline/Body.h"
#include "arrangement/timeline/StepSeqLaneComp.h"
#include "editor/window/UIEditor.h"
#include "foundation/files/ClipboardText.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "patch/clips/Arrangement.h"
#include "patch/clips/ClipActions.h"
#include "patch/operators/Operator.h"
#include "patterns/ClipSet.h"
#include "patterns/Pattern.h"
#include "patterns/PatternAccessors.h"
#include "patterns/PatternActions.h"
#include "patterns/PatternThumbnail.h"
#include "patterns/PatternThumbnails.h"
#include "patterns/Patterns.h"
#include "sequencers/SequencerAccessors.h"
#include "sequencers/StepSequencerOperator.h"
#include "widgets/popup/ShowAlertMessage.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace timeline
{
namespace
{
constexpr std::int64_t newPatternLength = 7680; // two 4/4 bars
constexpr std::int64_t laneLessLength = 3840;
constexpr const char* clipboardKind = "ARRANGE";
constexpr size_t maxPayloadBytes = 16 * 1024 * 1024;
constexpr size_t maxPastedCells = 65536;

// The accessor is built from the patch and an operator id, so the actions that hold it keep no
// pointer to a lane component.
std::shared_ptr<ArrangementAccessor> arrangementOf(Body& body, int operatorId)
{
    return std::make_shared<ArrangementAccessor>(body.getEditor().getPatch(), operatorId);
}

/** Makes the pattern the one open for editing, then selects the clip made at the position. */
void selectMade(Body& body, StepSeqLaneComp& lane, int patternIndex, std::int64_t position)
{
    auto* patterns = lane.getSequencer().getPatterns();
    if (patterns->setSelectedIndex(patternIndex))
        patterns->broadcast();

    // Must run after the action was performed. A clip without a block is passed over, and the
    // first one that has a block becomes the selection.
    for (auto* clip : lane.getArrangement().clipsStartingAt(position))
        if (auto* block = lane.findBlock(clip))
        {
            body.getObjectSelection().selectClips({block});
            return;
        }
}

// A length of zero or less counts as no room, so callers can pass on the result of
// defaultClipLength unchecked.
bool roomAt(StepSeqLaneComp& lane, std::int64_t position, std::int64_t length)
{
    return length > 0 && !lane.getArrangement().hasClipIn(position, length);
}
} // namespace

void copySelection(Body& body)
{
    std::vector<ClipBlock*> blocks;
    for (auto* selected : body.getObjectSelection().getClips())
        blocks.push_back(static_cast<ClipBlock*>(selected));
    // Clips of all lanes are sorted together, as each cell carries its own operator id. Clips with
    // equal starts may come out in any order, since std::sort is not stable.
    std::sort(blocks.begin(), blocks.end(),
              [](ClipBlock* a, ClipBlock* b) { return a->getClip().getStart() < b->getClip().getStart(); });

    pattern::ClipSet set;
    for (auto* block : blocks)
    {
        pattern::CellUpdate cell;
        cell.module = block->getLane()->getId();
        cell.type = pattern::CellUpdate::clip;
        cell.pattern = block->getClip().getPatternId();
        cell.startTick = block->getClip().getStart();
        cell.tickLength = block->getClip().getLength();
        // Type and content of the pattern travel with the cell when the pattern exists. pasteAt
        // does not read them: it finds the pattern by its index in the target sequencer.
        if (auto* pattern = block->getPattern())
        {
            cell.patternType = pattern->getTypeName();
            cell.patternData = pattern->toStateText();
        }
        set.cells.push_back(std::move(cell));
    }

    // With no clip selected the clipboard keeps its previous text.
    if (!set.isEmpty())
        clipboard::makeText(body.getEditor().getClipboard(), clipboardKind, pattern::cellsToJson(set));
}

void cutSelection(Body& body)
{
    // Copying has to come first, because it reads the very blocks whose clips the deletion
    // removes.
    copySelection(body);
    deleteSelection(body);
}

void pasteAt(Body& body, std::int64_t position)
{
    auto& editor = body.getEditor();
    const auto& text = editor.getClipboard();

    // Kind and byte size are tested before parsing, so an oversized text never reaches the JSON
    // reader. The number of cells can be tested only once it is parsed.
    if (!clipboard::hasKind(text, juce::String(clipboardKind) + "//") ||
        text.getNumBytesAsUTF8() > maxPayloadBytes)
        return;

    const auto set = pattern::cellsFromJson(clipboard::getPayload(text));
    if (set.cells.size() > maxPastedCells)
        return;

    struct Placed
    {
        StepSeqLaneComp* lane;
        arrange::ClipData clip;
    };
    std::vector<Placed> placed;
    std::map<int, std::int64_t> runningOffset;

    // Turns each cell into a lane component and clip data. A cell that fails a step is skipped and
    // the others continue; the document is not changed in this loop.
    for (const auto& cell : set.cells)
    {
        if (cell.type != pattern::CellUpdate::clip)
            continue;

        auto* lane = body.getLanes().findSequencerLane(cell.module);
        auto* comp = lane != nullptr ? body.getLaneComponent(lane) : nullptr;
        auto* sequencerLane = comp != nullptr ? comp->asStepSeqLaneComp() : nullptr;
        auto* pattern = sequencerLane != nullptr
                            ? sequencerLane->getSequencer().getPatterns()->find(cell.pattern)
                            : nullptr;
        if (pattern == nullptr)
            continue; // no lane of this document's sequencer, or no such pattern

        // A cell without a length of its own takes that of the pattern found here.
        const auto length =
            cell.tickLength.has_value() ? *cell.tickLength : (std::int64_t)pattern->lengthInTicks();
        if (length <= 0)
            continue;

        // Cells without an offset are laid end to end per sequencer: two of 1920 ticks get the
        // offsets 0 and 1920. The value is copied before the running offset advances, otherwise
        // the first would begin at 1920. A start tick takes precedence over either offset.
        auto& offset = runningOffset[cell.module];
        const auto cellOffset = cell.tickOffset.has_value() ? *cell.tickOffset : offset;
        if (!cell.tickOffset.has_value())
            offset += length;
        const auto start = cell.startTick.has_value() ? *cell.startTick : cellOffset;
        placed.push_back(
            {sequencerLane, arrange::ClipData{cell.pattern, std::max<std::int64_t>(0, start), length}});
    }

    if (placed.empty())
        return;

    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    for (const auto& p : placed)
        earliest = std::min(earliest, p.clip.start);

    // Lists each lane once, in order of first appearance, so that all clips added to one
    // arrangement share a single notifying action.
    std::vector<StepSeqLaneComp*> order;
    for (auto& p : placed)
    {
        // One shift applies to all lanes, which preserves the spacing between clips: starts of
        // 3840 and 5760 pasted at 960 become 960 and 2880.
        p.clip.start = std::max<std::int64_t>(0, p.clip.start - earliest + position);
        // The whole set is tested before an action is built, so one collision refuses the paste
        // even for lanes that have room.
        if (p.lane->getArrangement().hasClipIn(p.clip.start, p.clip.length))
        {
            showAlertMessage(2, "Clips cannot be pasted here because it would overlap existing clips.",
                             nullptr, nullptr);
            return;
        }
        if (std::find(order.begin(), order.end(), p.lane) == order.end())
            order.push_back(p.lane);
    }

    auto compound = std::make_shared<CompoundAction>();
    for (auto* lane : order)
    {
        auto adds = std::make_shared<CompoundAction>();
        auto access = arrangementOf(body, lane->getSequencer().getId());
        for (const auto& p : placed)
            if (p.lane == lane)
                adds->add(arrange::makeAddClipsAction(p.clip, access));
        compound->add(arrange::makeBroadcastArrangementChangeAction(access, adds));
    }

    if (!editor.getActionHandler().performAction(compound, false))
        return;

    // The start ticks lead from the pasted data to the clips now in the arrangements. Without
    // success above, the old selection stays.
    arrange::ArrObjectSelection::ClipBlocks made;
    for (const auto& p : placed)
        for (auto* clip : p.lane->getArrangement().clipsStartingAt(p.clip.start))
            if (auto* block = p.lane->findBlock(clip))
                made.insert(block);
    body.getObjectSelection().setSelection({}, made);
}

void deleteSelection(Body& body)
{
    auto& curves = body.getEditor().getAutomationCurves();
    auto& selection = body.getObjectSelection();
    auto all = std::make_shared<CompoundAction>();

    // Only the two ends of the selected indices are kept for each curve, so 2 and 4 stand for 2, 3
    // and 4.
    std::map<int, std::pair<int, int>> spans; // curve id -> smallest and largest selected index
    for (const auto& element : selection.getCurveElements())
    {
        auto [it, added] = spans.emplace(element.curveId, std::pair{element.index, element.index});
        if (!added)
            it->second = {std::min(it->second.first, element.index),
                          std::max(it->second.second, element.index)};
    }

    for (const auto& [curveId, span] : spans)
    {
        auto* curve = curves.find(curveId);
        if (curve == nullptr)
            continue;

        // Starting at 1 guarantees a segment at first - 1 to take over the removed length. A
        // selection of segment 0 alone gives first 1 and last 0 and is skipped.
        const int first = std::max(1, span.first);
        const int last = std::min(span.second, curve->getNumSegments() - 1);
        if (first > last)
            continue;

        auto edits = std::make_shared<CompoundAction>();
        std::int64_t removed = 0;

        // Runs from high to low, so that removing a segment does not shift the indices still to be
        // removed. The actions are only collected here, hence getSegment still reads the unedited
        // curve.
        for (int i = last; i >= first; --i)
        {
            removed += curve->getSegment(i).length;
            edits->add(arrange::makeRemoveSegmentAction(curves, curveId, i));
        }

        // The segment before the gap absorbs the removed lengths. With lengths 100, 200, 300 and
        // 400, removing segments 1 and 2 makes segment 0 600 long, and the last one stays where it
        // was. If the range reaches the end of the curve, no later point needs holding and the
        // length becomes 0.
        const auto previous = curve->getSegment(first - 1);
        auto edited = previous;
        if (last == curve->getNumSegments() - 1)
            edited.length = 0;
        else if (removed > 0)
            edited.length = previous.length + removed;

        // Index first - 1 lies below the removed range, so it names the same segment after the
        // removals.
        if (edited != previous)
            edits->add(arrange::makeEditSegmentAction(curves, curveId, previous, edited, first - 1));

        all->add(arrange::makeCurveNotifyAction(curves, curveId, edits));
    }

    // Removal goes by start tick, so the starts are collected per operator id before the action
    // runs, giving each arrangement one removal.
    std::map<int, std::set<std::int64_t>> clipStarts;
    for (auto* selected : selection.getClips())
    {
        auto* block = static_cast<ClipBlock*>(selected);
        clipStarts[block->getLane()->getId()].insert(block->getClip().getStart());
    }

    for (const auto& [operatorId, starts] : clipStarts)
    {
        auto access = arrangementOf(body, operatorId);
        all->add(arrange::makeBroadcastArrangementChangeAction(
            access, arrange::makeRemoveClipsAction(starts, access)));
    }

    // With nothing to remove the action handler is not called.
    if (all->size() > 0)
        body.getEditor().getActionHandler().performAction(all, false);
}

std::int64_t defaultClipLength(Body& body, int operatorId, std::int64_t position, std::int64_t wanted)
{
    auto* lane = body.getLanes().findSequencerLane(operatorId);
    auto* comp = lane != nullptr ? body.getLaneComponent(lane) : nullptr;
    auto* sequencerLane = comp != nullptr ? comp->asStepSeqLaneComp() : nullptr;

    if (sequencerLane == nullptr)
        return laneLessLength;

    // The arrangement may shorten the wanted length; callers still have to check the result with
    // roomAt.
    return sequencerLane->getArrangement().limitLength(wanted, position);
}

void newPatternAt(Body& body, StepSeqLaneComp& lane, std::int64_t position)
{
    const int operatorId = lane.getSequencer().getId();
    const auto length = defaultClipLength(body, operatorId, position, newPatternLength);
    if (!roomAt(lane, position, length))
        return;

    auto* patterns = lane.getSequencer().getPatterns();
    // An index outside 0 to maxPatternIndex ends the edit before an action has been built.
    const int index = patterns->firstFreeIndex();
    if (index < 0 || index > Patterns::maxPatternIndex)
        return;

    auto container = std::make_shared<PatternsAccessor>(body.getEditor().getPatch(), operatorId);
    auto access = arrangementOf(body, operatorId);
    // The pattern goes in ahead of the clip that refers to it by index. Sharing one compound makes
    // a single undo take back both.
    auto compound = std::make_shared<CompoundAction>();
    compound->add(makePatternsBroadcastAction(container, makeAddPatternAction(container, index, nullptr)));
    compound->add(arrange::makeBroadcastArrangementChangeAction(
        access, arrange::makeAddClipsAction(arrange::ClipData{index, position, length}, access)));

    if (body.getEditor().getActionHandler().performAction(compound, false))
        selectMade(body, lane, index, position);
}

void insertClipAt(Body& body, StepSeqLaneComp& lane, int patternIndex, std::int64_t position)
{
    auto* pattern = lane.getSequencer().getPatterns()->find(patternIndex);
    if (pattern == nullptr)
        return;

    auto& editor = body.getEditor();
    auto* thumbnail = editor.getPatternThumbnails().getThumbnail(pattern, editor.getAttributeSubscriptions(),
                                                                 editor.getAsyncButler());
    // Without a thumbnail the wanted length is 0; roomAt then refuses if the limited length is
    // still not positive.
    const auto patternLength = thumbnail != nullptr ? thumbnail->getLength() : 0;
    const int operatorId = lane.getSequencer().getId();
    const auto length = defaultClipLength(body, operatorId, position, patternLength);
    if (!roomAt(lane, position, length))
        return;

    auto access = arrangementOf(body, operatorId);
    if (editor.getActionHandler().performAction(
            arrange::makeBroadcastArrangementChangeAction(
                access,
                arrange::makeAddClipsAction(arrange::ClipData{patternIndex, position, length}, access)),
            false))
        selectMade(body, lane, patternIndex, position);
}
} // namespace timeline
